// The main frame as host of the protocol, the input line and the settings,
// and its layout.
#include <wx/wx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core/command_line.h"
#include "app/core/layout.h"
#include "app/core/random.h"
#include "app/main_display.h"
#include "app/main_frame.h"
#include "config/kx_config.h"
#include "config/system_config.h"
#include "config/wx_fonts.h"
#include "input/input_window.h"
#include "panels/automap_renderer.h"
#include "panels/font.h"
#include "panels/group_display.h"
#include "panels/popup_window.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "support/config_directory.h"
#include "support/debug_log.h"
#include "support/strings.h"

// --- settings and identity ----------------------------------------------------------

int pelk_mw::get_setting(kx_setting which) { return kx_config().get_setting(which); }
void pelk_mw::set_setting(kx_setting which, int value) { kx_config().set_setting(which, value); }
int pelk_mw::system_audio_enabled() { return kx_config().get_system_audio(); }

// The identifier is made on first use: an empty string means no configuration supplied one, so a
// default is created and then read back from the same place. Later calls find it filled in and
// return it without creating another.
const char* pelk_mw::client_identifier() {
  // Loaded with the system configuration; a default one is made when
  // there was none.
  if (!kx_system().uuid()[0]) kx_system().create_default_uuid();
  return kx_system().uuid();
}

const char* pelk_mw::launcher_version() { return get_launcher_version(); }
const char* pelk_mw::config_directory() { return get_config_directory(); }

// --- input line -------------------------------------------------------------------------

void pelk_mw::set_password_mode(int on) {
  if (on) input_->line_edit().set_password_mode();
  else input_->line_edit().set_normal_mode();
}

int pelk_mw::is_password_mode() { return input_->line_edit().is_password_mode(); }
void pelk_mw::select_history_set(int set) { input_->line_edit().select_history_set(set); }
void pelk_mw::list_history() { input_->line_edit().show_history(); }

// Text of the client itself goes through the session, as the menu handlers' messages do.
// start_client_message comes before the text and the refresh after it, so that the display is
// refreshed with the text already in it.
void pelk_mw::show_client_text(const char* text) {
  session_->start_client_message();
  session_->show_text(text);
  main_target_.refresh();
}

// --- application ------------------------------------------------------------------------

void pelk_mw::beep() { wxBell(); }

// A null title becomes an empty one, because FromUTF8 must not be handed a null pointer. The bytes
// are read as UTF-8; a title that is not valid UTF-8 comes out empty.
void pelk_mw::set_title(const char* title) { SetTitle(wxString::FromUTF8(title ? title : "")); }

void pelk_mw::relayout() {
  layout_windows();
  Refresh(false);
}

void pelk_mw::debug_fill() {
  if (main_target_.display()) main_target_.display()->debug_fill();
}

// First half of the work at the end of a connection: the automap is brought up to date, the status
// panels are reset and the function keys go inactive. The map's contents, the direction pad,
// hints, popups and channel text are left to on_connection_ended_cleanup.
void pelk_mw::on_connection_ended_panels() {
  show_automap();
  reset_status_panels();
  buttons_connection_ended();
}

// Second half: this empties what still shows the old game. The map is cleared here, and
// buttons_disconnected darkens the direction pad, puts the offline hints back, destroys the popups
// and clears the channel text.
void pelk_mw::on_connection_ended_cleanup() {
  if (automap_display_) automap_display_->clear_map();
  buttons_disconnected();
}

// The character's settings have to be switched in first. Both steps after it read the
// configuration, so in another order the check marks and the palette would still be those of the
// previous character.
void pelk_mw::on_login_character(const char* player_name) {
  kx_config().switch_character(player_name);
  sync_check_marks();
  select_palette_from_setting();
}

void pelk_mw::on_login_panels() {
  show_automap();
  login_status_panels();
  buttons_login();
}

void pelk_mw::status_report_pending() {
  if (session_) session_->set_status_report_pending();
}

// --- main display for the input line ----------------------------------------------------

bool pelk_mw::input_connected() { return session_ && session_->is_connected(); }
bool pelk_mw::setting_keypad_walking() { return kx_config().get_keypad_walking() != 0; }
bool pelk_mw::setting_cmd_pushthrough() { return kx_config().get_cmd_pushthrough() != 0; }
bool pelk_mw::setting_locking_scrollback() { return kx_config().get_locking_scrollback_enable() != 0; }

// With no display there is nothing to lag behind, so the answer is true; channel_following answers
// the same way when its window does not exist.
bool pelk_mw::main_following() {
  pelk_ansi_display_core* d = main_target_.display();
  return !d || d->is_following();
}

// Puts the main display back to following its output. Size, font and scrollbar changes end or pass
// through here, as does the return of focus from a panel button, so a player who had scrolled back
// is following new text again after them.
void pelk_mw::main_follow_output() {
  if (pelk_ansi_display_core* d = main_target_.display()) d->follow_output();
}

void pelk_mw::main_stop_following() {
  if (pelk_ansi_display_core* d = main_target_.display()) d->stop_following();
}

void pelk_mw::main_page_back() {
  if (pelk_ansi_display_core* d = main_target_.display()) d->page_back();
}

void pelk_mw::main_page_forward() {
  if (pelk_ansi_display_core* d = main_target_.display()) d->page_forward();
}

void pelk_mw::main_scroll_back_lines(int lines) {
  if (pelk_ansi_display_core* d = main_target_.display()) d->scroll_back_lines(lines);
}

void pelk_mw::main_scroll_forward_lines(int lines) {
  if (pelk_ansi_display_core* d = main_target_.display()) d->scroll_forward_lines(lines);
}

// Both the display and its text may be missing, and either case counts as no selection.
// main_clear_selection makes the same two checks and then does nothing.
bool pelk_mw::main_has_selection() {
  pelk_ansi_display_core* d = main_target_.display();
  return d && d->text() && d->text()->has_selection();
}

void pelk_mw::main_clear_selection() {
  pelk_ansi_display_core* d = main_target_.display();
  if (d && d->text()) d->text()->clear_selection();
}

bool pelk_mw::get_clipboard_text(std::string* text) { return pelk_main_display_get_clipboard(text); }

bool pelk_mw::set_clipboard_text(const std::string& text) {
  return pelk_main_display_set_clipboard(text);
}

// The setting itself is not stored here; this only shows or hides the bar on the window. The
// display is then set to follow its output again.
void pelk_mw::set_main_scrollbar(bool shown) {
  pelk_main_display_set_scrollbar_shown(main_window_, shown);
  main_follow_output();
}

// --- keyboard shortcuts ---------------------------------------------------------------------

void pelk_mw::run_shortcut(const pelk_ctrl_shortcut& s) {
  // Each shortcut carries an action and one argument. The argument matters in two cases: it is the
  // popup's index for CA_TOGGLE_POPUP and the setting to flip for CA_TOGGLE_SETTING. An unknown
  // action or setting falls through to a default and changes nothing.
  KxConfig& c = kx_config();
  switch (s.action) {
    case CA_FONT_BIGGER: font_bigger(); break;
    case CA_FONT_SMALLER: font_smaller(); break;
    case CA_INPUT_BIGGER: input_bigger(); break;
    case CA_INPUT_SMALLER: input_smaller(); break;
    case CA_CHANNEL_BIGGER: channel_bigger(); break;
    case CA_CHANNEL_SMALLER: channel_smaller(); break;
    case CA_BREAK: send_break(); break;
    case CA_ABORT: send_abort(); break;
    case CA_MAP_SMALLER: map_smaller(); break;
    case CA_MAP_BIGGER: map_bigger(); break;
    // Popups are toggled only during a connection; offline the key does nothing, even if the popup
    // manager exists.
    case CA_TOGGLE_POPUP:
      if (popup_manager_ && input_connected()) popup_manager_->toggle_popup_by_index(s.argument);
      break;
    case CA_TOGGLE_AUTOMAP: toggle_automap(); break;
    case CA_TOGGLE_SETTING:
      switch (s.argument) {
        case TS_GROUP_STATUS_DISPLAY:
          // The group display has three values, but the shortcut knows only off and on: anything
          // other than 0 becomes 0, and 0 becomes 1. From horizontal (2) the first press gives off
          // (0) and the next gives vertical (1), not horizontal again.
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

// Sizes stay inside what loading a character file accepts (font 2..150,
// input 24..800): a size past it would be reset at the next start.
constexpr int max_font_size = 150;
constexpr int max_input_height = 800;

// The new size is tested before anything is stored, so at 150 the step to 151 returns with the
// setting and the font untouched. Otherwise the setting changes first, then the shared font
// object, and apply_text_font hands that object to everything that shows text.
void pelk_mw::font_bigger() {
  KxConfig& c = kx_config();
  const int size = c.get_font_size() + 1;
  if (size > max_font_size) return;
  c.set_font_size(size);
  if (pelk_main_font) pelk_main_font->set_point_size(size);
  main_follow_output();
  apply_text_font();
}

void pelk_mw::font_smaller() {
  KxConfig& c = kx_config();
  int size = c.get_font_size() - 1;
  // Going down stops at 3, so a step from 3 to 2 is refused. This is also the smallest size that
  // apply_fonts accepts.
  if (size < 3) return;
  c.set_font_size(size);
  if (pelk_main_font) pelk_main_font->set_point_size(size);
  main_follow_output();
  apply_text_font();
}

void pelk_mw::input_smaller() {
  KxConfig& c = kx_config();
  // Steps of 12 pixels, held at 24: from 48 the height goes to 36, then 24, and stays there.
  // input_bigger is the mirror image and stops at 800, so 795 becomes 800 and not 807.
  c.set_input_height(std::max(c.get_input_height() - 12, 24));
  layout_windows();
  Refresh(false);
}

void pelk_mw::input_bigger() {
  KxConfig& c = kx_config();
  c.set_input_height(std::min(c.get_input_height() + 12, max_input_height));
  layout_windows();
  Refresh(false);
}

void pelk_mw::channel_bigger() {
  KxConfig& c = kx_config();
  // The channel window's height moves in steps of 5 between 10 and 80. Here 78 becomes 80.
  c.set_channel_window_height(std::min(c.get_channel_window_height() + 5, 80));
  layout_windows();
}

void pelk_mw::channel_smaller() {
  KxConfig& c = kx_config();
  const int h = c.get_channel_window_height();
  // From 15 upwards 5 is taken off, so 15 gives 10; anything lower is set to 10 outright, so 12
  // also gives 10 and not 7.
  c.set_channel_window_height(h >= 15 ? h - 5 : 10);
  layout_windows();
}

// The control byte is sent as a line of its own straight through the session, without passing
// process_command_line, so the client's command handling does not see it. send_abort works the
// same way with another byte.
void pelk_mw::send_break() {
  session_->send_line("\x03");
  main_follow_output();
}

void pelk_mw::send_abort() {
  session_->send_line("\x1a");
  main_follow_output();
}

// Takes the text font and the button font together. A size below 3 leaves the font concerned as it
// is, and a null or empty name means that only the size is compared. The font objects are changed
// in place, so the panels must be told afterwards to draw with them again.
void pelk_mw::apply_fonts(const char* font, int font_size, const char* button_font,
                          int button_font_size) {
  // Handing out the main font rewraps the whole scrollback, so it happens
  // only when the font really changes (a login usually keeps it).
  wxFont chosen;
  bool main_changed = false;
  if (pelk_main_font && font_size >= 3) {
    // For example, with the font at 12 points and an empty name, a request for 12 is the same font
    // and is skipped, while a request for 13 is a change. A given name must also equal the current
    // font's description.
    const bool same = pelk_main_font->GetPointSize() == font_size &&
                      (!font || !*font || kx_font_description(*pelk_main_font) == font);
    if (!same) {
      // If no font can be made from the description, the current face stays and only the size is
      // taken over, so an unknown font name still leaves readable text.
      if (font && kx_font_from_description(font, font_size, chosen)) pelk_main_font->assign_font(chosen);
      else pelk_main_font->set_point_size(font_size);
      main_changed = true;
    }
  }
  if (button_font_size >= 3 && pelk_small_font && pelk_button_font) {
    const bool same = pelk_small_font->GetPointSize() == button_font_size &&
                      (!button_font || !*button_font || kx_font_description(*pelk_small_font) == button_font);
    if (!same) {
      // The button font is the small label font two points bigger.
      if (button_font && kx_font_from_description(button_font, button_font_size, chosen)) {
        // The same chosen font serves twice, so the order counts: the small font takes it at the
        // requested size, and only then is it enlarged for the buttons. A size of 9 gives labels
        // of 9 points and buttons of 11.
        pelk_small_font->assign_font(chosen);
        chosen.SetPointSize(button_font_size + 2);
        pelk_button_font->assign_font(chosen);
      } else {
        pelk_small_font->set_point_size(button_font_size);
        pelk_button_font->set_point_size(button_font_size + 2);
      }
    }
  }
  // Only the costly step depends on a change. The status panels, the map and the buttons are
  // redrawn or rebuilt on every call, whether or not a font changed.
  if (main_changed) apply_text_font();
  redraw_status_panels();
  if (automap_display_) automap_display_->request_repaint();  // its title uses the button font
  rebuild_panel_buttons();
}

// Passes the shared main font to all its users: the map, the main display, the input line, and the
// channel window and popups through apply_panel_text_font. It does not change the font; callers do
// that first.
void pelk_mw::apply_text_font() {
  if (!pelk_main_font) return;
  if (automap_display_) automap_display_->set_fonts(pelk_main_font, pelk_button_font);
  pelk_main_display_set_font(main_window_, *pelk_main_font);
  input_->line_edit().set_input_font(*pelk_main_font);
  apply_panel_text_font();
}

void pelk_mw::apply_button_font() {
  // The small label font and the button font: the status panels redraw
  // with them, the button rows and the channel window rebuild their
  // buttons, the automap's title band uses the button font.
  redraw_status_panels();
  rebuild_panel_buttons();
  if (automap_display_) automap_display_->request_repaint();
  layout_windows();
  Refresh(false);
}

// The themes are switched before anything is rebuilt or repainted, since otherwise the buttons and
// panels would be drawn again in the old colours. With force_background the background is rebuilt
// at once with true; layout_windows later makes its own call with false in either case.
void pelk_mw::apply_themes(bool force_background) {
  switch_themes();
  if (force_background) rebuild_background(true);
  rebuild_panel_buttons();
  if (automap_display_) automap_display_->request_repaint();
  redraw_status_panels();
  layout_windows();
  Refresh(false);
}

// The map and the group display are put in their places before the layout is computed, because
// layout_windows asks both for their preferred sizes.
void pelk_mw::apply_layout_mode() {
  place_automap();
  place_group_display();
  rebuild_background(false);
  layout_windows();
  Refresh(false);
}

// --- layout ---------------------------------------------------------------------------------

void pelk_mw::on_resize(wxSizeEvent& event) {
  (void)event;
  if (!pelk_mw_constructed) {
    if (debug_level >= 2)
      debug_log("pelk_mw::OnResize() - windows bug triggered, constructor not yet finished.  Ignoring.\n");
    return;
  }
  const wxSize size = GetClientSize();
  if (size.GetWidth() == last_width_ && size.GetHeight() == last_height_) {
    if (debug_level >= 2) debug_log("pelk_mw::OnResize() - ignoring double resize.\n");
    return;
  }
  // A minimised window can report a size of zero, which is not remembered, so the last real size
  // survives for layout_windows. After 1000x700 and then 0x0, the layout is still made for
  // 1000x700, and a return to 1000x700 is ignored as a double resize.
  if (size.GetWidth() != 0 && size.GetHeight() != 0) {
    last_width_ = size.GetWidth();
    last_height_ = size.GetHeight();
  }
  layout_windows();
  Refresh(false);
}

// Gathers the window size, the settings and the panels' own sizes into one input, has the layout
// computed from it, and applies the result. Until both the input line and the main window exist it
// does nothing, so it may be called early while the frame is being built.
void pelk_mw::layout_windows() {
  if (!input_ || !main_window_) return;
  rebuild_background(false);
  KxConfig& c = kx_config();
  wxSize size = GetClientSize();
  int W = size.GetWidth();
  int H = size.GetHeight();
  if (W == 0 || H == 0) {
    W = last_width_;
    H = last_height_;
  }
  // A panel that does not exist yet takes no room: its settings count only
  // once the frame has created it.
  pelk_layout_input in;
  in.width = W;
  in.height = H;
  in.current_layout = c.get_current_layout();
  in.direction_button_enable = direction_buttons_ ? c.get_direction_button_enable() : 0;
  in.hint_button_enable = hint_buttons_ ? c.get_hint_button_enable() : 0;
  in.automap_display = automap_display_ ? c.get_automap_display() : 0;
  in.automap_docked = c.get_automap_docked();
  in.group_status_display = group_display_ ? c.get_group_status_display() : 0;
  in.fkey_button_display = fkey_manager_ ? c.get_fkey_button_display() : 0;
  in.popup_display = popup_manager_ ? c.get_popup_display() : 0;
  in.status_bar = status_bar_ ? c.get_status_bar() : 0;
  // A height below 1 counts as unset and is laid out as 48; the setting itself is not changed.
  in.input_height = c.get_input_height() < 1 ? 48 : c.get_input_height();
  in.hpbar_enable = status_display_ ? c.get_hpbar_enable() : 0;
  in.exp_display = status_display_ ? c.get_exp_display() : 0;
  in.enemy_hpbar_enable = status_display_ ? c.get_enemy_hpbar_enable() : 0;
  // Only LOGIN_PLAYING counts as logged in. A player who is still creating a character gets the
  // layout of one who is not.
  in.logged_in = login_state() == pelk_game_session::LOGIN_PLAYING;
  in.channel_window_enable = channel_window_ ? c.get_channel_window_enable() : 0;
  in.channel_window_height = c.get_channel_window_height();
  // The panels that size themselves fill in their sizes here as they are
  // built.
  if (automap_display_) {
    // The map's size is asked for only when the map exists. Without it automap_display was already
    // set to 0 above, so the size is not needed.
    const wxSize map_size = automap_display_->preferred_size();
    in.automap_width = map_size.GetWidth();
    in.automap_height = map_size.GetHeight();
  }
  in.group_height = group_display_ ? group_display_->preferred_height() : 0;
  const pelk_layout l = pelk_compute_layout(in);
  apply_layout(l);
}

void pelk_mw::apply_layout(const pelk_layout& l) {
  // Panels take their rectangles here as they are built: direction and hint
  // buttons, function keys, popup bar and the channel window.
  apply_automap_layout(l);
  // The panels take their places before the input line and the main display. The display comes
  // last and is then set to follow its output, so the newest text stays in view after its size has
  // changed.
  apply_status_layout(l);
  apply_button_layout(l);
  input_->set_dimensions(l.input.x, l.input.y, l.input.width, l.input.height);
  pelk_main_display_set_dimensions(main_window_, l.main.x, l.main.y, l.main.width, l.main.height);
  main_follow_output();
}
