// The protocol's calls, each handed to the controller it is about.
#include "app/session_router.h"

#include <wx/wx.h>

#include "app/automap_controller.h"
#include "app/button_panels.h"
#include "app/core/command_line.h"
#include "app/display_target.h"
#include "app/frame_host.h"
#include "app/main_display.h"
#include "app/popup_panels.h"
#include "app/status_panels.h"
#include "config/kx_config.h"
#include "config/system_config.h"
#include "input/input_window.h"
#include "support/config_directory.h"

// Calls nothing on the controllers it is given; they are first used when the protocol makes a
// call.
pelk_session_router::pelk_session_router(KxConfig& config, kx_system_config& system,
                                         pelk_frame_host& host, const pelk_frame_windows& windows,
                                         pelk_display_target& main_target,
                                         pelk_status_panels& status, pelk_button_panels& buttons,
                                         pelk_popup_panels& popups,
                                         pelk_automap_controller& automap)
    : config_(config),
      system_(system),
      host_(host),
      windows_(windows),
      main_target_(main_target),
      status_(status),
      buttons_(buttons),
      popups_(popups),
      automap_(automap) {}

void pelk_session_router::automap_toggle(int value) { automap_.server_automap_toggle(value); }

// --- settings and identity ----------------------------------------------------------

pelk_text_target& pelk_session_router::main_display() { return main_target_; }

int pelk_session_router::get_setting(kx_setting which) { return config_.get_setting(which); }
// Goes through the configuration's own entry for values from the server, so a change of how those
// are treated belongs there and not here.
void pelk_session_router::set_setting(kx_setting which, int value) {
  config_.set_setting_from_server(which, value);
}
int pelk_session_router::system_audio_enabled() { return config_.get_system_audio(); }
// Read from the system configuration, which on_login_character() does not switch. The audio
// setting above comes from config_ in spite of its name, so it may change with the character.
int pelk_session_router::voting_reminders() { return system_.voting_reminders(); }

const char* pelk_session_router::client_identifier() {
  // Loaded with the system configuration; a default one is made when
  // there was none.
  if (!system_.uuid()[0]) system_.create_default_uuid();
  // Read again after a default was made, so the caller gets the new identifier. The pointer leads
  // into system_'s data, not to a copy made here.
  return system_.uuid();
}

const char* pelk_session_router::launcher_version() { return get_launcher_version(); }
const char* pelk_session_router::config_directory() { return get_config_directory(); }

// --- input line -------------------------------------------------------------------------

void pelk_session_router::set_password_mode(int on) {
  // The input window is used without a test here and in the other input line calls, so it must
  // exist before the protocol makes them.
  if (on) windows_.input->line_edit().set_password_mode();
  else windows_.input->line_edit().set_normal_mode();
}

int pelk_session_router::is_password_mode() {
  return windows_.input->line_edit().is_password_mode();
}
void pelk_session_router::select_history_set(int set) {
  windows_.input->line_edit().select_history_set(set);
}
void pelk_session_router::list_history() { windows_.input->line_edit().show_history(); }

// --- application ------------------------------------------------------------------------

void pelk_session_router::beep() { wxBell(); }
void pelk_session_router::system_shutdown() { host_.system_shutdown_handler(); }
void pelk_session_router::set_title(const char* title) { host_.set_frame_title(title); }

void pelk_session_router::relayout() {
  // The layout comes first, so that the refresh draws the windows at their new places.
  host_.layout_windows();
  host_.refresh_frame();
}

// The result is passed on unchanged. The command classes derived from pelk_program_command return
// 1 for a text they took and 0 for one that is not theirs.
int pelk_session_router::run_program_command(const char* text) { return commands_.run(text); }

void pelk_session_router::debug_fill() {
  // The target may have no display, in which case the request is dropped.
  if (main_target_.display()) main_target_.display()->debug_fill();
}

// --- popups and the channel window -------------------------------------------------------

pelk_text_target* pelk_session_router::find_popup_display(const char* name) {
  return popups_.find_popup_display(name);
}

// The router keeps no record of a divert. popups_ gets the start, the text and the end as separate
// calls, so their order is the caller's to keep.
void pelk_session_router::channel_divert(const char* name) { popups_.channel_divert(name); }
void pelk_session_router::channel_clear_divert() { popups_.channel_clear_divert(); }

void pelk_session_router::channel_display_socket_data(const char* text, int length) {
  // The length goes along with the text and is not measured here, so the caller must give the
  // right one.
  popups_.channel_display_socket_data(text, length);
}

void pelk_session_router::channel_flush_displays() { popups_.channel_flush_displays(); }
void pelk_session_router::channel_clear_channels() { popups_.channel_clear_channels(); }

// --- panels -------------------------------------------------------------------------------

void pelk_session_router::on_connect_started() { buttons_.connect_started(); }

void pelk_session_router::on_connection_ended_panels() {
  // First of two steps at the end of a connection: the panels are reset here, while the map's
  // contents stay until on_connection_ended_cleanup().
  automap_.show();
  status_.reset();
  buttons_.connection_ended();
}

void pelk_session_router::on_connection_ended_cleanup() {
  // The second step drops what the connection left behind. The buttons are told in both steps, by
  // different calls, so the two methods cannot be swapped or merged without checking what each
  // call does.
  automap_.clear_map();
  buttons_.disconnected();
  popups_.disconnected();
}

void pelk_session_router::on_login_character(const char* player_name) {
  // The configuration switches before the host is told, so that settings the host reads in
  // character_switched() are already those of the new character.
  config_.switch_character(player_name);
  host_.character_switched();
}

void pelk_session_router::on_login_panels() {
  // Meets the same three controllers as on_connection_ended_panels(). The map is shown at both
  // moments; the status panels and buttons get a login call here in place of a reset.
  automap_.show();
  status_.login();
  buttons_.login();
}

void pelk_session_router::set_direction_buttons_enabled(int on) {
  buttons_.set_direction_buttons_enabled(on);
}

// The room's exits light the direction pad and the map's hover arrows.
void pelk_session_router::set_exits(int exits) {
  // Both get the same value in one call, so the pad and the map cannot disagree about the exits.
  buttons_.set_exits(exits);
  automap_.set_exits(exits);
}

void pelk_session_router::show_ping(int64_t milliseconds) { status_.show_ping(milliseconds); }
// Payloads are passed on unread, here and in the calls below. Their format, and what happens with
// a malformed one, is a matter for status_.
void pelk_session_router::update_vitals(const char* payload) { status_.update_vitals(payload); }
void pelk_session_router::update_enemy(const char* payload) { status_.update_enemy(payload); }
void pelk_session_router::update_experience(const char* payload) {
  status_.update_experience(payload);
}
void pelk_session_router::update_group(const char* payload) { status_.update_group(payload); }
void pelk_session_router::update_sky(const char* payload) { status_.update_sky(payload); }
void pelk_session_router::set_icons(const char* payload) { status_.set_icons(payload); }
void pelk_session_router::set_automap_combat(int on) { automap_.set_combat(on); }

// There is no default case: a target that is not listed does nothing, so a new one needs its own
// line here.
void pelk_session_router::start_flash(pelk_flash_target which) {
  switch (which) {
    case PELK_FLASH_VITALS: status_.flash_vitals(); break;
    // The main display flashes through a free function that takes its window; the other targets
    // have a method on their controller or window.
    case PELK_FLASH_MAIN_DISPLAY: pelk_main_display_flash_frame(windows_.main_display); break;
    case PELK_FLASH_INPUT_WINDOW: windows_.input->start_flash_frame(); break;
    case PELK_FLASH_HINT_BUTTONS: buttons_.flash_hints(); break;
    case PELK_FLASH_POPUP_BUTTONS: popups_.flash_buttons(); break;
    case PELK_FLASH_AUTOMAP: automap_.start_flash(); break;
  }
}
