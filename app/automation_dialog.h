// Preferences > "Aliases and Triggers...": a dialog that is not modal,
// listing the character's aliases and triggers with add, change, delete
// and on/off, a field to try a pattern on a sample line, and the command
// separator. Every change goes through the automation and is saved at once.
#pragma once

#include <wx/dialog.h>

class pelk_automation_controller;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class pelk_automation_dialog : public wxDialog {
 public:
  pelk_automation_dialog(wxWindow* parent, pelk_automation_controller& controller);

  // The lists and the separator again, from the automation.
  void refresh_lists();
  // The keyboard goes to the alias name field (where a new alias starts).
  void focus_alias_name();

 private:
  void add_alias(wxCommandEvent&);
  void change_alias(wxCommandEvent&);
  void delete_alias(wxCommandEvent&);
  void toggle_alias(wxCommandEvent&);
  void add_trigger(wxCommandEvent&);
  void change_trigger(wxCommandEvent&);
  void delete_trigger(wxCommandEvent&);
  void toggle_trigger(wxCommandEvent&);
  void test_pattern(wxCommandEvent&);
  void set_separator(wxCommandEvent&);
  void alias_selected(wxListEvent&);
  void trigger_selected(wxListEvent&);
  // After a change: saved, lists redrawn, the outcome shown.
  void changed(const std::string& why, const wxString& done);
  long selected(wxListCtrl* list) const;

  pelk_automation_controller& controller_;
  wxListCtrl* aliases_ = nullptr;
  wxTextCtrl* alias_name_ = nullptr;
  wxTextCtrl* alias_expansion_ = nullptr;
  wxListCtrl* triggers_ = nullptr;
  wxTextCtrl* pattern_ = nullptr;
  wxTextCtrl* action_ = nullptr;
  wxTextCtrl* sample_ = nullptr;
  wxStaticText* test_result_ = nullptr;
  wxTextCtrl* separator_ = nullptr;
  wxStaticText* status_ = nullptr;
};
