// The input line's host: the main display for its scrolling keys, the
// clipboard, and the keyboard shortcuts.
#include "app/input_controller.h"

#include <algorithm>

#include "app/automap_controller.h"
#include "app/automation_controller.h"
#include "app/display_target.h"
#include "app/fonts_themes.h"
#include "app/frame_host.h"
#include "app/main_display.h"
#include "app/popup_panels.h"
#include "app/speech_controller.h"
#include "config/kx_config.h"
#include "protocol/game_session.h"

namespace {

// Inside what loading a character file accepts (input 24..800): a height
// past it would be reset at the next start.
constexpr int max_input_height = 800;

}  // namespace

// Keeps references only, so every object passed in must outlive the controller. The speech and
// automation controllers are not among them: they arrive later through set_speech and
// set_automation, and the code below tests both pointers for null.
pelk_input_controller::pelk_input_controller(KxConfig& config, pelk_game_session& session,
                                             pelk_frame_host& host,
                                             pelk_display_target& main_target,
                                             pelk_fonts_themes& fonts,
                                             pelk_automap_controller& automap,
                                             pelk_popup_panels& popups)
    : config_(config),
      session_(session),
      host_(host),
      main_target_(main_target),
      fonts_(fonts),
      automap_(automap),
      popups_(popups) {}

// One entry point for what the player enters. The line takes exactly one of two routes, so it is
// not processed twice.
void pelk_input_controller::input_command(const char* text, int echo) {
  // A line, keypad step or function key while connected: this character
  // is really played.
  if (session_.is_connected()) config_.mark_played();
  // Once attached, automation gets the line first and the direct call below is skipped. Before
  // that the session handles the line itself.
  if (automation_) {
    automation_->typed_line(text, echo);
    return;
  }
  session_.process_command_line(text, echo);
}

// These answers are read from the session and the settings at each call, with nothing cached here,
// so a changed setting counts from the next key on.
bool pelk_input_controller::input_connected() { return session_.is_connected(); }
bool pelk_input_controller::setting_keypad_walking() { return config_.get_keypad_walking() != 0; }
bool pelk_input_controller::setting_cmd_pushthrough() { return config_.get_cmd_pushthrough() != 0; }
bool pelk_input_controller::setting_locking_scrollback() {
  return config_.get_locking_scrollback_enable() != 0;
}

// The client message is opened before its text is shown, and the display is refreshed last so that
// the new text is painted.
void pelk_input_controller::show_client_text(const char* text) {
  session_.start_client_message();
  session_.show_text(text);
  main_target_.refresh();
}

// --- the main display ---------------------------------------------------------------

bool pelk_input_controller::main_following() { return main_target_.following(); }

void pelk_input_controller::main_follow_output() { main_target_.follow_output(); }

// The display core is attached while the frame is being built and detached again in its
// destructor. Outside that span display() gives null, and this call and the scrolling calls below
// do nothing.
void pelk_input_controller::main_stop_following() {
  if (pelk_ansi_display_core* d = main_target_.display()) d->stop_following();
}

void pelk_input_controller::main_page_back() {
  if (pelk_ansi_display_core* d = main_target_.display()) d->page_back();
}

void pelk_input_controller::main_page_forward() {
  if (pelk_ansi_display_core* d = main_target_.display()) d->page_forward();
}

void pelk_input_controller::main_scroll_back_lines(int lines) {
  if (pelk_ansi_display_core* d = main_target_.display()) d->scroll_back_lines(lines);
}

void pelk_input_controller::main_scroll_forward_lines(int lines) {
  if (pelk_ansi_display_core* d = main_target_.display()) d->scroll_forward_lines(lines);
}

// A missing display or a display without text counts as having no selection.
bool pelk_input_controller::main_has_selection() {
  pelk_ansi_display_core* d = main_target_.display();
  return d && d->text() && d->text()->has_selection();
}

void pelk_input_controller::main_clear_selection() {
  pelk_ansi_display_core* d = main_target_.display();
  if (d && d->text()) d->text()->clear_selection();
}

bool pelk_input_controller::channel_following() { return popups_.channel_following(); }
void pelk_input_controller::channel_follow_output() { popups_.channel_follow_output(); }
void pelk_input_controller::channel_clear_selection() { popups_.channel_clear_selection(); }

bool pelk_input_controller::get_clipboard_text(std::string* text) {
  return pelk_main_display_get_clipboard(text);
}

bool pelk_input_controller::get_primary_selection_text(std::string* text) {
  return pelk_main_display_get_primary_selection(text);
}

bool pelk_input_controller::set_clipboard_text(const std::string& text) {
  return pelk_main_display_set_clipboard(text);
}

// --- keyboard shortcuts ---------------------------------------------------------------------

void pelk_input_controller::run_shortcut(const pelk_ctrl_shortcut& s) {
  KxConfig& c = config_;
  // The action decides what s.argument means: a popup index, a value for reread, or one of the TS_
  // settings. Actions without a case do nothing.
  switch (s.action) {
    case CA_FONT_BIGGER: fonts_.font_bigger(); break;
    case CA_FONT_SMALLER: fonts_.font_smaller(); break;
    case CA_INPUT_BIGGER: input_bigger(); break;
    case CA_INPUT_SMALLER: input_smaller(); break;
    case CA_CHANNEL_BIGGER: channel_bigger(); break;
    case CA_CHANNEL_SMALLER: channel_smaller(); break;
    case CA_BREAK: send_break(); break;
    case CA_ABORT: send_abort(); break;
    case CA_MAP_SMALLER: automap_.map_smaller(); break;
    // Goes straight to the session with echo 0, not through input_command, so automation does not
    // see it and the character is not marked as played by it.
    case CA_RECONNECT: session_.process_command_line("//reconnect", 0); break;
    case CA_MAP_BIGGER: automap_.map_bigger(); break;
    case CA_TOGGLE_POPUP: popups_.toggle_popup_by_index(s.argument); break;
    case CA_TOGGLE_AUTOMAP: automap_.toggle(); break;
    case CA_SPEECH_STOP:
      // The pointer is null until set_speech is called, and again once the frame's destructor
      // clears it.
      if (speech_) speech_->stop();
      break;
    case CA_SPEECH_REREAD:
      if (speech_) speech_->reread(s.argument);
      break;
    case CA_FIND: host_.find_in_scrollback(); break;
    case CA_TOGGLE_SETTING:
      // Each toggle treats every nonzero value as on: 0 becomes 1, while 1 or 2 becomes 0. Unlike
      // the size operations, no layout is asked for here.
      switch (s.argument) {
        case TS_GROUP_STATUS_DISPLAY:
          c.set_group_status_display(c.get_group_status_display() == 0 ? 1 : 0);
          break;
        case TS_HPBAR_ENABLE: c.set_hpbar_enable(c.get_hpbar_enable() == 0 ? 1 : 0); break;
        case TS_ENEMY_HPBAR_ENABLE:
          c.set_enemy_hpbar_enable(c.get_enemy_hpbar_enable() == 0 ? 1 : 0);
          break;
        case TS_EXP_DISPLAY: c.set_exp_display(c.get_exp_display() == 0 ? 1 : 0); break;
        case TS_FKEY_BUTTON_DISPLAY:
          c.set_fkey_button_display(c.get_fkey_button_display() == 0 ? 1 : 0);
          break;
        case TS_POPUP_DISPLAY: c.set_popup_display(c.get_popup_display() == 0 ? 1 : 0); break;
        case TS_MW_SCROLLBAR_ENABLE:
          c.set_mw_scrollbar_enable(c.get_mw_scrollbar_enable() == 0 ? 1 : 0);
          break;
        default: break;
      }
      break;
    default: break;
  }
}

void pelk_input_controller::input_smaller() {
  KxConfig& c = config_;
  // Steps down by 12 but not below 24: 40 gives 28, and 28 gives 24 rather than 16.
  c.set_input_height(std::max(c.get_input_height() - 12, 24));
  // The layout reads the height back from the settings, so the new value has to be stored before
  // this call.
  host_.layout_windows();
  host_.refresh_frame();
}

void pelk_input_controller::input_bigger() {
  KxConfig& c = config_;
  // Steps up by 12 and stops at the limit: 780 gives 792, and 792 gives 800 rather than 804.
  c.set_input_height(std::min(c.get_input_height() + 12, max_input_height));
  host_.layout_windows();
  host_.refresh_frame();
}

void pelk_input_controller::channel_bigger() {
  KxConfig& c = config_;
  // Steps up by 5 and stops at 80: 78 gives 80 rather than 83.
  c.set_channel_window_height(std::min(c.get_channel_window_height() + 5, 80));
  host_.layout_windows();
}

void pelk_input_controller::channel_smaller() {
  KxConfig& c = config_;
  const int h = c.get_channel_window_height();
  // Steps down by 5 with 10 as the floor: 15 gives 10, and so does 14. A stored height already
  // under 10 is raised to 10.
  c.set_channel_window_height(h >= 15 ? h - 5 : 10);
  host_.layout_windows();
}

// Sends the control byte as a line of its own directly to the session, past automation and the
// command processor, then returns the main display to the newest output so the reply is in view.
void pelk_input_controller::send_break() {
  session_.send_line("\x03");
  main_target_.follow_output();
}

// Works like send_break with a different control byte.
void pelk_input_controller::send_abort() {
  session_.send_line("\x1a");
  main_target_.follow_output();
}
