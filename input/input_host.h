// What the input line needs from the main window: the command processor,
// the scrolling of the main and channel displays, the keyboard shortcuts'
// operations, the settings it reads and the clipboard. The main window
// implements it; the input line holds no other pointer to its owner.
#pragma once

#include <string>

#include "input/key_logic.h"

class pelk_input_host {
 public:
  virtual ~pelk_input_host() = default;

  // The single entry for command lines (echo 1: typed by the player).
  virtual void input_command(const char* text, int echo) = 0;
  virtual bool input_connected() = 0;

  // Character settings read by the keys.
  virtual bool setting_keypad_walking() = 0;
  virtual bool setting_cmd_pushthrough() = 0;
  virtual bool setting_locking_scrollback() = 0;

  // Main display.
  virtual bool main_following() = 0;
  virtual void main_follow_output() = 0;
  virtual void main_stop_following() = 0;
  virtual void main_page_back() = 0;
  virtual void main_page_forward() = 0;
  virtual void main_scroll_back_lines(int lines) = 0;
  virtual void main_scroll_forward_lines(int lines) = 0;
  virtual bool main_has_selection() = 0;
  virtual void main_clear_selection() = 0;

  // The current channel display; no channel window means always following.
  virtual bool channel_following() { return true; }
  virtual void channel_follow_output() {}
  virtual void channel_clear_selection() {}

  // Ctrl and Ctrl+Shift operations that reach beyond the line: font, map,
  // input and channel sizes, setting toggles, popups, break and abort.
  virtual void run_shortcut(const pelk_ctrl_shortcut& shortcut) = 0;
  // Escape, before its own meaning: true when something running took it
  // (a reconnect wait stops).
  virtual bool take_escape() { return false; }

  // Clipboard text (already in the program's character set on the way in).
  virtual bool get_clipboard_text(std::string* text) = 0;
  virtual bool set_clipboard_text(const std::string& text) = 0;
  // The X11 primary selection (what a middle click pastes); none by default.
  virtual bool get_primary_selection_text(std::string* text) {
    (void)text;
    return false;
  }

  // Show text on the main display as a client message (the history list).
  virtual void show_client_text(const char* text) = 0;
};
