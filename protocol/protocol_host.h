// What the game protocol needs from the windows around it.
//
// The protocol layer (connection, stream parser, tag dispatch, client
// commands) knows no toolkit. It reaches the main display, the popup
// displays, the input line and the panels only through these two
// interfaces, which the main window implements with thin adapters. Every
// call is made on the main thread.
//
// Most hooks have an empty default so that a host can grow with its panels;
// the ones every host must answer are pure.
#pragma once

#include <cstdint>

#include "config/char_settings.h"

// One display that server text can be sent to: the main scrollback or a
// popup window's display.
class pelk_text_target {
 public:
  virtual ~pelk_text_target() = default;

  // Server text, ANSI escapes included; the display interprets them and
  // sets its received-text flag.
  virtual void display_ansi_text(const char* text, int length) = 0;
  // Client text in the current style (no ANSI interpretation needed).
  virtual void add_text(const char* text) = 0;
  // attribute: 0 normal, 1 bright; color: ANSI code 0x30..0x37.
  virtual void set_text_style(int attribute, int color) = 0;
  virtual void reset_colors() = 0;
  virtual void refresh() = 0;
  virtual void follow_output() {}
  virtual void clear() {}

  // Received-text flag: cleared before each received chunk, tested after.
  virtual int got_data() const { return 0; }
  virtual void clear_got_data() {}

  // Redirection support for popup displays.
  virtual void scroll_to_end() {}
  virtual int get_thumb_position() { return 0; }
  virtual void restore_position(int position) { (void)position; }
  virtual void suspend_updates() {}
  virtual void resume_updates() {}
  virtual void parse_colorflash(const char* arguments) { (void)arguments; }
};

// Panels a server display command can make flash.
enum pelk_flash_target {
  PELK_FLASH_AUTOMAP,
  PELK_FLASH_HINT_BUTTONS,
  PELK_FLASH_VITALS,
  PELK_FLASH_POPUP_BUTTONS,
  PELK_FLASH_MAIN_DISPLAY,
  PELK_FLASH_INPUT_WINDOW,
};

class pelk_protocol_host {
 public:
  virtual ~pelk_protocol_host() = default;

  // --- must be answered ---------------------------------------------------
  // The main scrollback; lives as long as the host.
  virtual pelk_text_target& main_display() = 0;
  // A character setting's current value (flags are 0/1, enumerations their
  // number).
  virtual int get_setting(kx_setting which) = 0;
  // The identifier sent in the greeting (at most 33 characters).
  virtual const char* client_identifier() = 0;

  // --- settings -------------------------------------------------------------
  // Changes a character setting as the player's menu would, so menus,
  // layout and status report follow.
  // Only the server's display commands call it: a change the game asked for.
  virtual void set_setting(kx_setting which, int value) {
    (void)which;
    (void)value;
  }
  // The two values of the status report that are no character settings:
  // the sound flag of the system file and the voting reminders.
  virtual int system_audio_enabled() { return 0; }
  virtual int voting_reminders() { return 0; }
  // Switches the automap on (1) or off (0) with its menu items, showing it
  // docked or in its own frame, and the layout.
  virtual void automap_toggle(int value) { (void)value; }

  // --- input line ----------------------------------------------------------
  virtual void set_password_mode(int on) { (void)on; }
  virtual int is_password_mode() { return 0; }
  // 0 disconnected, 1 connected, 2 logged in.
  virtual void select_history_set(int set) { (void)set; }
  // "//history": the input line lists its recent commands on the main display.
  virtual void list_history() {}

  // --- application ---------------------------------------------------------
  virtual void beep() {}
  // Orderly shutdown request (the exit countdown).
  virtual void system_shutdown() {}
  virtual void set_title(const char* title) { (void)title; }
  // Lays the main window out again and repaints it.
  virtual void relayout() {}
  // Shown by the version text; empty when started without a launcher.
  virtual const char* launcher_version() { return ""; }
  // The configuration directory, or null when there is none.
  virtual const char* config_directory() { return nullptr; }
  // "//debugfill": the main display's fill test.
  virtual void debug_fill() {}
  // A line no command of the session took: the program's own commands get
  // it next. 1 when it was one (it is then never sent).
  virtual int run_program_command(const char* text) {
    (void)text;
    return 0;
  }

  // --- popup displays --------------------------------------------------------
  // The display of the popup window with this name, or null. The host calls
  // pelk_game_session::text_target_closed() before destroying one.
  virtual pelk_text_target* find_popup_display(const char* name) {
    (void)name;
    return nullptr;
  }

  // --- channel window -------------------------------------------------------
  virtual void channel_divert(const char* name) { (void)name; }
  virtual void channel_clear_divert() {}
  // Server text while a channel divert is on.
  virtual void channel_display_socket_data(const char* text, int length) {
    (void)text;
    (void)length;
  }
  // Around each received chunk: clear the channel displays' received-text
  // flags, and afterwards repaint those that got text.
  virtual void channel_begin_chunk() {}
  virtual void channel_flush_displays() {}
  virtual void channel_clear_channels() {}

  // --- panels ------------------------------------------------------------------
  // A connect starts: all twelve hint buttons cleared.
  virtual void on_connect_started() {}
  // The connection ended, before the message block (the title was set to
  // "Vornhold" already): automap shown or hidden by its settings, function-key buttons disabled,
  // status bar, vitals and group display reset.
  virtual void on_connection_ended_panels() {}
  // After the message block: direction buttons hidden, hint buttons given
  // the disconnected set ("Connect"/"connect", "Quit"/"quit"), automap
  // cleared, popup windows saved and closed.
  virtual void on_connection_ended_cleanup() {}
  // Login with a non-empty player name (the title was set already): the
  // character configuration switched to that player and applied.
  virtual void on_login_character(const char* player_name) { (void)player_name; }
  // Login: automap, function keys, status bar, sky display and vitals shown
  // by their settings.
  virtual void on_login_panels() {}
  // "dirs": direction buttons enabled or disabled; exits as ten bits.
  virtual void set_direction_buttons_enabled(int on) { (void)on; }
  virtual void set_exits(int exits) { (void)exits; }
  // "event" kxpong: the status bar shows the round trip and repaints.
  virtual void show_ping(int64_t milliseconds) { (void)milliseconds; }
  // The vitals display: "hp", "enemyhp" (also an empty one after
  // "ncombat") and "xpp" payloads.
  virtual void update_vitals(const char* payload) { (void)payload; }
  virtual void update_enemy(const char* payload) { (void)payload; }
  virtual void update_experience(const char* payload) { (void)payload; }
  // The group display: a "group" payload.
  virtual void update_group(const char* payload) { (void)payload; }
  // The status bar: "skystate" and "icons" payloads.
  virtual void update_sky(const char* payload) { (void)payload; }
  virtual void set_icons(const char* payload) { (void)payload; }
  // "combat" / "ncombat": the automap's combat flag (then repaint).
  virtual void set_automap_combat(int on) { (void)on; }
  // A server display command asks a panel to flash (16 toggles of 200 ms).
  virtual void start_flash(pelk_flash_target which) { (void)which; }
};
