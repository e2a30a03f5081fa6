// The five confirmation dialogs: not modal, created hidden by the main
// window and shown with pelk_show_dialog. Each button runs its handler from
// app/core/dialog_actions and hides its dialog; Cancel and Escape only hide.
#pragma once

#include <wx/dialog.h>

#include "app/core/dialog_actions.h"

class pelk_confirm_dialog : public wxDialog {
 public:
  pelk_confirm_dialog(wxWindow* parent, pelk_dialog_kind kind, pelk_dialog_host& host);
  pelk_dialog_kind kind() const { return kind_; }

 private:
  void on_button(wxCommandEvent& event);

  pelk_dialog_kind kind_;
  pelk_dialog_host& host_;
};

// The classes by their names in the main window.
class pelk_newbie_quit_dialog : public pelk_confirm_dialog {
 public:
  pelk_newbie_quit_dialog(wxWindow* parent, pelk_dialog_host& host)
      : pelk_confirm_dialog(parent, PELK_DIALOG_NEWBIE_QUIT, host) {}
};
class pelk_save_quit_dialog : public pelk_confirm_dialog {
 public:
  pelk_save_quit_dialog(wxWindow* parent, pelk_dialog_host& host)
      : pelk_confirm_dialog(parent, PELK_DIALOG_SAVE_QUIT, host) {}
};
class pelk_pgm_exit_dialog : public pelk_confirm_dialog {
 public:
  pelk_pgm_exit_dialog(wxWindow* parent, pelk_dialog_host& host)
      : pelk_confirm_dialog(parent, PELK_DIALOG_PGM_EXIT, host) {}
};
class pelk_newbie_disconnect_dialog : public pelk_confirm_dialog {
 public:
  pelk_newbie_disconnect_dialog(wxWindow* parent, pelk_dialog_host& host)
      : pelk_confirm_dialog(parent, PELK_DIALOG_NEWBIE_DISCONNECT, host) {}
};
class pelk_disconnect_dialog : public pelk_confirm_dialog {
 public:
  pelk_disconnect_dialog(wxWindow* parent, pelk_dialog_host& host)
      : pelk_confirm_dialog(parent, PELK_DIALOG_DISCONNECT, host) {}
};

// Centred over owner (integer halves); a dialog already shown is hidden
// first, so showing it again brings it to the front.
void pelk_show_dialog(wxWindow* owner, wxDialog* dialog);
