/*
 * Fills a face list and a size field from a font given to preset, and turns them back into a font
 * in chosen. Call preset before showing the dialog, as it stores the base font and the callback
 * that OK uses. OK only hides the window, so one dialog can be preset and shown again.
 */
#include "app/font_dialog.h"

#include <wx/button.h>
#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

pelk_font_dialog::pelk_font_dialog(wxWindow* parent, const wxString& title, bool fixed_pitch_only)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog") {
  wxArrayString names = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, fixed_pitch_only);
  names.Sort();
  faces_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(260, 220), names, wxLB_SINGLE);
  size_ = new wxSpinCtrl(this, wxID_ANY, "9", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                         min_point_size, max_point_size, 9);

  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(faces_, 1, wxALL | wxEXPAND, 10);
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "&Size:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(size_, 0);
  sizer->Add(row, 0, wxLEFT | wxRIGHT, 10);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
  SetSizerAndFit(sizer);
  Bind(wxEVT_BUTTON, &pelk_font_dialog::on_ok, this, wxID_OK);
}

void pelk_font_dialog::preset(const wxFont& font, std::function<void(const wxFont&)> on_ok) {
  base_ = font;
  on_ok_ = std::move(on_ok);
  int index = faces_->FindString(font.GetFaceName());
  if (index != wxNOT_FOUND) {
    faces_->SetSelection(index);
    faces_->EnsureVisible(index);
  }
  size_->SetValue(font.GetPointSize());
}

// Starts from the preset font, so its weight and slant survive and only face and size are
// replaced. With no face selected, the base font's own face stays.
wxFont pelk_font_dialog::chosen() const {
  wxFont font = base_.IsOk() ? base_ : *wxNORMAL_FONT;
  const int index = faces_->GetSelection();
  if (index != wxNOT_FOUND) font.SetFaceName(faces_->GetString(index));
  // The spin control keeps the size inside what a settings file accepts.
  font.SetPointSize(size_->GetValue());
  return font;
}

// The event is not skipped, so the toolkit's own OK handling does not run and the dialog must be
// hidden here. Calling an empty std::function would throw, hence the check.
void pelk_font_dialog::on_ok(wxCommandEvent&) {
  Hide();
  if (on_ok_) on_ok_(chosen());
}
