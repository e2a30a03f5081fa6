// The command input line: a multi-line text control that keeps the three
// command histories, walks with the keypad, runs the keyboard shortcuts,
// sends F-key aliases, pastes by itself and hides passwords.
#pragma once

#include <wx/textctrl.h>

#include <string>

#include "input/history.h"
#include "input/input_host.h"
#include "input/key_logic.h"

class pelk_line_edit : public wxTextCtrl, private pelk_edit_view {
 public:
  static constexpr int max_line = 4999;

  pelk_line_edit(wxWindow* parent, pelk_input_host* host, const wxString& name);

  void select_history_set(int set) { history_.select_set(set); }
  int current_history_set() const { return history_.current_set(); }
  void set_password_mode();
  void set_normal_mode();
  int is_password_mode() const { return history_.disabled() ? 1 : 0; }
  // Lists recent commands on the main display.
  void show_history();
  void set_input_font(const wxFont& font);
  void history_store(const std::string& text) { history_.store(text); }
  void history_up() { history_.up(*this); }
  void history_down() { history_.down(*this); }
  void manual_clipboard_paste();
  // A middle click: the primary selection goes in at the cursor.
  void primary_selection_paste();
  // Takes the line, stores it and passes it on (Enter).
  void submit_line();

  const pelk_history_sets& history() const { return history_; }
  // The line in the program's character set (at most max_line characters).
  std::string program_text() const;

 private:
  // pelk_edit_view
  std::string get_text() const override { return program_text(); }
  long get_cursor() const override { return GetInsertionPoint(); }
  long get_length() const override { return GetLastPosition(); }
  void set_text_cursor_end(const std::string& text) override;
  void set_cursor(long position) override { SetInsertionPoint(position); }
  void clear_text() override { Clear(); }

  void apply_style(bool password);
  void run_decision(const pelk_key_decision& decision, wxKeyEvent& event);
  void copy_or_break();
  void on_key_down(wxKeyEvent& event);
  void on_key_up(wxKeyEvent& event);
  void on_mouse_wheel(wxMouseEvent& event);
  void on_paste(wxClipboardTextEvent& event);
  void on_middle_down(wxMouseEvent& event);
  // Puts text from a clipboard in place of the selection, or at the cursor.
  void paste_text(const std::string& raw);

  pelk_input_host* host_;
  pelk_history_sets history_;
  pelk_key_repeat repeat_;
  int wheel_total_ = 0;
  wxFont font_;

  wxDECLARE_EVENT_TABLE();
};

// Toolkit key code to the input rules' key (see key_logic.h).
int pelk_key_from_wx(int wx_key_code);
