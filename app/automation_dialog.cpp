/*
 * Edits the live alias and trigger tables directly, with no copy and no cancel step. Selecting a
 * row copies it into the text fields, and the buttons apply those fields to the tables. Each edit
 * ends in changed(), which either shows the reason for a refusal or announces the change, rebuilds
 * the lists and shows a success text. Rows are filled in table order, so a row number serves as
 * the index into the table; any sorting or filtering of the lists would break this.
 */
#include "app/automation_dialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "app/automation_controller.h"

namespace {

// Reads the field as it stands, without trimming, so spaces the player typed reach the tables.
std::string text_of(const wxTextCtrl* field) { return field->GetValue().ToStdString(); }

// The new button belongs to parent and row only positions it. It is returned so that the caller
// can bind its handler in the same statement.
wxButton* button(wxWindow* parent, wxSizer* row, const char* label) {
  wxButton* b = new wxButton(parent, wxID_ANY, label);
  row->Add(b, 0, wxRIGHT, 6);
  return b;
}

}  // namespace

pelk_automation_dialog::pelk_automation_dialog(wxWindow* parent,
                                               pelk_automation_controller& controller)
    : wxDialog(parent, wxID_ANY, "Aliases and Triggers", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "automation dialog"),
      controller_(controller) {
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  // No bottom border: each block brings its own 10 pixel gap above, and only the last ones add one
  // below, so gaps are not doubled.
  const int border = wxLEFT | wxRIGHT | wxTOP;

  // Aliases: the list, the two fields, the buttons.
  sizer->Add(new wxStaticText(this, wxID_ANY, "Aliases"), 0, border, 10);
  // Single selection, because the handlers act on the one row that selected() returns. The columns
  // take 120 + 430 + 50 = 600 of the 620 pixels.
  aliases_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(620, 130),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
  aliases_->AppendColumn("Name", wxLIST_FORMAT_LEFT, 120);
  aliases_->AppendColumn("Expansion", wxLIST_FORMAT_LEFT, 430);
  aliases_->AppendColumn("On", wxLIST_FORMAT_LEFT, 50);
  // Both lists have proportion 1, so they share extra height equally when the dialog is resized,
  // while the other rows keep theirs.
  sizer->Add(aliases_, 1, border | wxEXPAND, 10);
  wxBoxSizer* alias_fields = new wxBoxSizer(wxHORIZONTAL);
  // Each label is created just before its field, since creation order is also the tab order. The
  // letters marked with & (N, X, A, L, P, C, R, G, M, T, E, S, O) are each used once in this
  // dialog, so a new label needs a free one.
  alias_fields->Add(new wxStaticText(this, wxID_ANY, "&Name:"), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  alias_name_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(120, -1));
  alias_fields->Add(alias_name_, 0, wxRIGHT, 8);
  alias_fields->Add(new wxStaticText(this, wxID_ANY, "E&xpansion:"), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  alias_expansion_ = new wxTextCtrl(this, wxID_ANY);
  alias_fields->Add(alias_expansion_, 1);
  sizer->Add(alias_fields, 0, border | wxEXPAND, 10);
  wxBoxSizer* alias_buttons = new wxBoxSizer(wxHORIZONTAL);
  button(this, alias_buttons, "&Add Alias")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::add_alias, this);
  button(this, alias_buttons, "Change A&lias")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::change_alias, this);
  button(this, alias_buttons, "Delete Alias")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::delete_alias, this);
  button(this, alias_buttons, "Alias On/Off")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::toggle_alias, this);
  sizer->Add(alias_buttons, 0, border, 10);

  // Triggers.
  sizer->Add(new wxStaticText(this, wxID_ANY, "Triggers"), 0, border, 10);
  triggers_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(620, 130),
                             wxLC_REPORT | wxLC_SINGLE_SEL);
  // Shows the trigger's position counted from 1, the number that the status texts use as well.
  triggers_->AppendColumn("#", wxLIST_FORMAT_LEFT, 40);
  triggers_->AppendColumn("Pattern", wxLIST_FORMAT_LEFT, 280);
  triggers_->AppendColumn("Action", wxLIST_FORMAT_LEFT, 250);
  triggers_->AppendColumn("On", wxLIST_FORMAT_LEFT, 50);
  sizer->Add(triggers_, 1, border | wxEXPAND, 10);
  wxBoxSizer* trigger_fields = new wxBoxSizer(wxHORIZONTAL);
  trigger_fields->Add(new wxStaticText(this, wxID_ANY, "&Pattern:"), 0,
                      wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  pattern_ = new wxTextCtrl(this, wxID_ANY);
  trigger_fields->Add(pattern_, 1, wxRIGHT, 8);
  trigger_fields->Add(new wxStaticText(this, wxID_ANY, "A&ction:"), 0,
                      wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  action_ = new wxTextCtrl(this, wxID_ANY);
  trigger_fields->Add(action_, 1);
  sizer->Add(trigger_fields, 0, border | wxEXPAND, 10);
  wxBoxSizer* trigger_buttons = new wxBoxSizer(wxHORIZONTAL);
  button(this, trigger_buttons, "Add T&rigger")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::add_trigger, this);
  button(this, trigger_buttons, "Change Tri&gger")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::change_trigger, this);
  button(this, trigger_buttons, "Delete Trigger")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::delete_trigger, this);
  button(this, trigger_buttons, "Trigger On/Off")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::toggle_trigger, this);
  sizer->Add(trigger_buttons, 0, border, 10);

  // The pattern above against a sample line.
  wxBoxSizer* test = new wxBoxSizer(wxHORIZONTAL);
  test->Add(new wxStaticText(this, wxID_ANY, "Sa&mple line:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
            4);
  sample_ = new wxTextCtrl(this, wxID_ANY);
  test->Add(sample_, 1, wxRIGHT, 8);
  button(this, test, "&Test Pattern")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::test_pattern, this);
  sizer->Add(test, 0, border | wxEXPAND, 10);
  test_result_ = new wxStaticText(this, wxID_ANY, "");
  sizer->Add(test_result_, 0, border | wxEXPAND, 10);

  // The separator, the outcome of the last change, and Close.
  wxBoxSizer* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(new wxStaticText(this, wxID_ANY, "Command s&eparator:"), 0,
              wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  separator_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(80, -1));
  bottom->Add(separator_, 0, wxRIGHT, 6);
  button(this, bottom, "&Set Separator")
      ->Bind(wxEVT_BUTTON, &pelk_automation_dialog::set_separator, this);
  bottom->AddStretchSpacer();
  wxButton* close = new wxButton(this, wxID_CLOSE, "Cl&ose");
  // Hides instead of destroying, because the controller keeps its pointer and shows the same
  // dialog again, with the fields as they were left.
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); });
  bottom->Add(close, 0);
  sizer->Add(bottom, 0, wxALL | wxEXPAND, 10);
  status_ = new wxStaticText(this, wxID_ANY, "");
  sizer->Add(status_, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
  // Makes Escape act as the Close button, so it hides the dialog too.
  SetEscapeId(wxID_CLOSE);

  aliases_->Bind(wxEVT_LIST_ITEM_SELECTED, &pelk_automation_dialog::alias_selected, this);
  triggers_->Bind(wxEVT_LIST_ITEM_SELECTED, &pelk_automation_dialog::trigger_selected, this);
  SetSizerAndFit(sizer);
  // Has to come last: it fills both lists and the separator field, which must exist by now.
  refresh_lists();
}

// Rebuilds everything from the tables, which also drops the selection. After a change the player
// must therefore select a row again before the next change, delete or on/off, though the text
// fields keep their contents.
void pelk_automation_dialog::refresh_lists() {
  pelk_automation& a = controller_.automation();
  aliases_->DeleteAllItems();
  long row = 0;
  for (const pelk_alias& al : a.aliases().list()) {
    // InsertItem creates the row and fills column 0; SetItem can only fill the other columns of a
    // row that exists.
    aliases_->InsertItem(row, wxString(al.name));
    aliases_->SetItem(row, 1, wxString(al.expansion));
    aliases_->SetItem(row, 2, al.enabled ? "on" : "off");
    ++row;
  }
  triggers_->DeleteAllItems();
  row = 0;
  for (const pelk_trigger& t : a.triggers().list()) {
    triggers_->InsertItem(row, wxString::Format("%ld", row + 1));
    triggers_->SetItem(row, 1, wxString(t.pattern));
    triggers_->SetItem(row, 2, wxString(t.action));
    triggers_->SetItem(row, 3, t.enabled ? "on" : "off");
    ++row;
  }
  // The field is left alone while it has the focus, so a refresh caused by something else, such as
  // a typed command, does not wipe out a half-typed separator. ChangeValue sets the text without
  // sending a text event.
  if (!separator_->HasFocus()) separator_->ChangeValue(wxString(a.separator()));
}

void pelk_automation_dialog::focus_alias_name() { alias_name_->SetFocus(); }

long pelk_automation_dialog::selected(wxListCtrl* list) const {
  // Searching from -1 includes row 0; the result is -1 when nothing is selected, which callers
  // test before using it as an index.
  return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// The common end of every edit. A non-empty why means that the edit was refused: only the status
// line changes, and the lists keep their selection so the player can correct the fields. An empty
// why means the table has already been altered, and the automation is told so.
void pelk_automation_dialog::changed(const std::string& why, const wxString& done) {
  if (!why.empty()) {
    status_->SetLabel(wxString(why));
    return;
  }
  controller_.automation().changed();
  refresh_lists();
  status_->SetLabel(done);
}

void pelk_automation_dialog::alias_selected(wxListEvent& event) {
  const std::vector<pelk_alias>& list = controller_.automation().aliases().list();
  const long i = event.GetIndex();
  // Guards the table access in case an event carries a row that the table does not have.
  if (i < 0 || i >= (long)list.size()) return;
  alias_name_->ChangeValue(wxString(list[(size_t)i].name));
  alias_expansion_->ChangeValue(wxString(list[(size_t)i].expansion));
}

void pelk_automation_dialog::trigger_selected(wxListEvent& event) {
  const std::vector<pelk_trigger>& list = controller_.automation().triggers().list();
  const long i = event.GetIndex();
  if (i < 0 || i >= (long)list.size()) return;
  pattern_->ChangeValue(wxString(list[(size_t)i].pattern));
  action_->ChangeValue(wxString(list[(size_t)i].action));
}

// Looks for the name first because set() on an existing name would replace that alias; replacing
// is left to the change button. The comparison is exact, including case.
void pelk_automation_dialog::add_alias(wxCommandEvent&) {
  pelk_alias_table& t = controller_.automation().aliases();
  const std::string name = text_of(alias_name_);
  for (const pelk_alias& a : t.list())
    if (a.name == name) {
      changed("There is an alias \"" + name + "\" already: change it instead.", "");
      return;
    }
  changed(t.set(name, text_of(alias_expansion_)), "Alias \"" + wxString(name) + "\" added.");
}

void pelk_automation_dialog::change_alias(wxCommandEvent&) {
  pelk_alias_table& t = controller_.automation().aliases();
  const long i = selected(aliases_);
  if (i < 0) {
    changed("Select an alias first.", "");
    return;
  }
  // A copy, not a reference, because set() and remove() may move or erase the entry while its name
  // and on/off state are still needed.
  const pelk_alias old = t.list()[(size_t)i];
  const std::string name = text_of(alias_name_);
  std::string why = t.set(name, text_of(alias_expansion_), old.enabled);
  // A new name replaces the old entry.
  if (why.empty() && name != old.name) t.remove(old.name);
  changed(why, "Alias \"" + wxString(name) + "\" changed.");
}

void pelk_automation_dialog::delete_alias(wxCommandEvent&) {
  pelk_alias_table& t = controller_.automation().aliases();
  const long i = selected(aliases_);
  if (i < 0) {
    changed("Select an alias first.", "");
    return;
  }
  // The name is copied before the removal because the success text still needs it afterwards.
  const std::string name = t.list()[(size_t)i].name;
  t.remove(name);
  changed("", "Alias \"" + wxString(name) + "\" deleted.");
}

void pelk_automation_dialog::toggle_alias(wxCommandEvent&) {
  pelk_alias_table& t = controller_.automation().aliases();
  const long i = selected(aliases_);
  if (i < 0) {
    changed("Select an alias first.", "");
    return;
  }
  // Reads the state from the table rather than from the "on" or "off" text in the list, and flips
  // it.
  const bool on = !t.list()[(size_t)i].enabled;
  t.set_enabled((size_t)i, on);
  changed("", on ? "Alias on." : "Alias off.");
}

void pelk_automation_dialog::add_trigger(wxCommandEvent&) {
  pelk_automation& a = controller_.automation();
  changed(a.add_trigger(text_of(pattern_), text_of(action_)),
          wxString::Format("Trigger %zu added.", a.triggers().list().size()));
}

void pelk_automation_dialog::change_trigger(wxCommandEvent&) {
  pelk_automation& a = controller_.automation();
  const long i = selected(triggers_);
  if (i < 0) {
    changed("Select a trigger first.", "");
    return;
  }
  // The on/off state is carried over, so editing a trigger that is off does not turn it on.
  const bool on = a.triggers().list()[(size_t)i].enabled;
  // Replaces the trigger in place, so its number stays the same; row index 2 is reported as
  // trigger 3.
  changed(a.replace_trigger((size_t)i, text_of(pattern_), text_of(action_), on),
          wxString::Format("Trigger %ld changed.", i + 1));
}

void pelk_automation_dialog::delete_trigger(wxCommandEvent&) {
  pelk_automation& a = controller_.automation();
  const long i = selected(triggers_);
  if (i < 0) {
    changed("Select a trigger first.", "");
    return;
  }
  // Later triggers move up by one: after deleting number 2, the former number 3 is listed as 2.
  a.triggers().remove((size_t)i);
  changed("", wxString::Format("Trigger %ld deleted.", i + 1));
}

void pelk_automation_dialog::toggle_trigger(wxCommandEvent&) {
  pelk_automation& a = controller_.automation();
  const long i = selected(triggers_);
  if (i < 0) {
    changed("Select a trigger first.", "");
    return;
  }
  const bool on = !a.triggers().list()[(size_t)i].enabled;
  a.triggers().set_enabled((size_t)i, on);
  changed("", on ? "Trigger on." : "Trigger off.");
}

void pelk_automation_dialog::test_pattern(wxCommandEvent&) {
  // Works only on the text in the two fields. The stored triggers are neither used nor changed, so
  // a pattern can be tried before it is added.
  test_result_->SetLabel(
      wxString(pelk_trigger_set::describe_match(text_of(pattern_), text_of(sample_))));
}

void pelk_automation_dialog::set_separator(wxCommandEvent&) {
  const std::string sep = text_of(separator_);
  // An empty field is a valid choice that turns splitting off. A separator that is refused comes
  // back as a reason, and changed() then shows that instead of the success text.
  changed(controller_.automation().set_separator(sep),
          sep.empty() ? wxString("Command separator off.") : "Command separator: " + wxString(sep));
}
