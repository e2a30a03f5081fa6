#include "app/dialogs.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The client width a title bar needs to show title whole: the title in
// bold (window managers draw titles bold, at most the dialog's own font
// size) and room for the window menu icon and three title buttons.
int title_bar_width(wxWindow& window, const wxString& title) {
  wxFont font = window.GetFont().IsOk() ? window.GetFont()
                                        : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.MakeBold();
  wxClientDC dc(&window);
  dc.SetFont(font);
  const int text = dc.GetTextExtent(title).GetWidth();
  const int decorations = 4 * dc.GetCharHeight() + 24;
  return text + decorations;
}

}  // namespace

pelk_confirm_dialog::pelk_confirm_dialog(wxWindow* parent, pelk_dialog_kind kind,
                                         pelk_dialog_host& host)
    : wxDialog(parent, wxID_ANY, pelk_dialog_texts(kind).title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      kind_(kind),
      host_(host) {
  const pelk_dialog_text& t = pelk_dialog_texts(kind);
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  wxStaticText* text = new wxStaticText(this, wxID_ANY, t.text, wxDefaultPosition, wxDefaultSize,
                                        wxALIGN_CENTRE_HORIZONTAL, "staticText");
  sizer->Add(text, 0, wxALL | wxALIGN_CENTER, 10);

  wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer();
  buttons->SetAffirmativeButton(new wxButton(this, wxID_OK, t.affirmative, wxDefaultPosition,
                                             wxDefaultSize, 0, wxDefaultValidator, "button"));
  if (t.negative)
    buttons->SetNegativeButton(new wxButton(this, wxID_NO, t.negative, wxDefaultPosition,
                                            wxDefaultSize, 0, wxDefaultValidator, "button"));
  buttons->SetCancelButton(new wxButton(this, wxID_CANCEL, t.cancel, wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "button"));
  buttons->Realize();
  sizer->Add(buttons, 0, t.button_border ? wxALL | wxEXPAND : wxEXPAND, t.button_border);
  // Wide enough that a window manager need not cut the title.
  sizer->SetMinSize(wxSize(title_bar_width(*this, t.title), -1));
  SetSizerAndFit(sizer);

  Bind(wxEVT_BUTTON, &pelk_confirm_dialog::on_button, this, wxID_OK);
  Bind(wxEVT_BUTTON, &pelk_confirm_dialog::on_button, this, wxID_NO);
  // wxID_CANCEL and Escape keep the toolkit's behaviour: a modeless
  // dialog just hides.
}

void pelk_confirm_dialog::on_button(wxCommandEvent& event) {
  // Hidden first: a handler may start the shutdown, which destroys us.
  Hide();
  pelk_run_dialog_button(
      kind_, event.GetId() == wxID_OK ? PELK_BUTTON_AFFIRMATIVE : PELK_BUTTON_NEGATIVE, host_);
}

void pelk_show_dialog(wxWindow* owner, wxDialog* dialog) {
  if (!owner || !dialog) return;
  const wxRect frame = owner->GetRect();
  const wxSize size = dialog->GetSize();
  dialog->Move(frame.x + (frame.width - size.GetWidth()) / 2,
               frame.y + (frame.height - size.GetHeight()) / 2);
  if (dialog->IsShown()) dialog->Hide();
  dialog->Show();
  dialog->Raise();
}
