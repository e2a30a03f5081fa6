// What the input line reaches (pelk_input_host): the command processor, the
// main display's scrolling and selection, the channel display's following,
// the clipboard, and the keyboard shortcuts with the size operations they
// share with the menus (font, map, input line and channel window).
#pragma once

#include <functional>

#include "input/input_host.h"

class KxConfig;
class pelk_automation_controller;
class pelk_automap_controller;
class pelk_display_target;
class pelk_fonts_themes;
class pelk_frame_host;
class pelk_game_session;
class pelk_popup_panels;
class pelk_speech_controller;

class pelk_input_controller : public pelk_input_host {
 public:
  pelk_input_controller(KxConfig& config, pelk_game_session& session, pelk_frame_host& host,
                        pelk_display_target& main_target, pelk_fonts_themes& fonts,
                        pelk_automap_controller& automap, pelk_popup_panels& popups);

  // Typed lines go through the player's aliases and separator from now on.
  void set_automation(pelk_automation_controller* automation) { automation_ = automation; }

  // Size operations of the keyboard shortcuts, and break and abort.
  void input_bigger();
  void input_smaller();
  void channel_bigger();
  void channel_smaller();
  void send_break();
  void send_abort();
  // Where the speech keys go (none: they do nothing).
  void set_speech(pelk_speech_controller* speech) { speech_ = speech; }

  // --- pelk_input_host -------------------------------------------------------------
  void input_command(const char* text, int echo) override;
  bool input_connected() override;
  bool setting_keypad_walking() override;
  bool setting_cmd_pushthrough() override;
  bool setting_locking_scrollback() override;
  bool main_following() override;
  void main_follow_output() override;
  void main_stop_following() override;
  void main_page_back() override;
  void main_page_forward() override;
  void main_scroll_back_lines(int lines) override;
  void main_scroll_forward_lines(int lines) override;
  bool main_has_selection() override;
  void main_clear_selection() override;
  bool channel_following() override;
  void channel_follow_output() override;
  void channel_clear_selection() override;
  void run_shortcut(const pelk_ctrl_shortcut& shortcut) override;
  bool take_escape() override { return escape_taker_ && escape_taker_(); }
  // What gets Escape first (the frame's reconnect wait).
  void set_escape_taker(std::function<bool()> taker) { escape_taker_ = std::move(taker); }
  bool get_clipboard_text(std::string* text) override;
  bool set_clipboard_text(const std::string& text) override;
  bool get_primary_selection_text(std::string* text) override;
  void show_client_text(const char* text) override;

 private:
  KxConfig& config_;
  pelk_game_session& session_;
  pelk_frame_host& host_;
  pelk_display_target& main_target_;
  pelk_fonts_themes& fonts_;
  pelk_automap_controller& automap_;
  pelk_popup_panels& popups_;
  std::function<bool()> escape_taker_;
  pelk_speech_controller* speech_ = nullptr;
  pelk_automation_controller* automation_ = nullptr;
};
