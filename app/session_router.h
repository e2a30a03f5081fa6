// The main frame's answer to the game protocol (pelk_protocol_host): every
// call goes to the controller of the panel it is about, the input line or
// the frame itself; the router keeps no state of its own.
#pragma once

#include "app/core/command_chain.h"
#include "protocol/protocol_host.h"

class KxConfig;
class kx_system_config;
class pelk_automap_controller;
class pelk_button_panels;
class pelk_display_target;
class pelk_frame_host;
class pelk_popup_panels;
class pelk_status_panels;
struct pelk_frame_windows;

// Everything but commands_ is held by reference, so the frame's controllers, the configuration
// objects and the window table must all outlive the router. The reference members also rule out
// assigning one router to another. The overrides answer pelk_protocol_host, which lets the
// protocol side work without including any of the panel classes declared above.
class pelk_session_router : public pelk_protocol_host {
 public:
  pelk_session_router(KxConfig& config, kx_system_config& system, pelk_frame_host& host,
                      const pelk_frame_windows& windows, pelk_display_target& main_target,
                      pelk_status_panels& status, pelk_button_panels& buttons,
                      pelk_popup_panels& popups, pelk_automap_controller& automap);

  // --- must be answered ------------------------------------------------------------
  pelk_text_target& main_display() override;
  // Settings travel as plain int in both directions, on/off ones included, so one pair of calls
  // serves every kx_setting.
  int get_setting(kx_setting which) override;
  void set_setting(kx_setting which, int value) override;
  int system_audio_enabled() override;
  int voting_reminders() override;
  // The server's "automap" display commands.
  void automap_toggle(int value) override;
  const char* client_identifier() override;

  // --- input line ------------------------------------------------------------------
  void set_password_mode(int on) override;
  int is_password_mode() override;
  void select_history_set(int set) override;
  void list_history() override;

  // --- application -----------------------------------------------------------------
  void beep() override;
  void system_shutdown() override;
  void set_title(const char* title) override;
  void relayout() override;
  const char* launcher_version() override;
  const char* config_directory() override;
  void debug_fill() override;
  // Handlers that join through commands() can be modelled on
  // pelk_speech_controller::run_command(), which returns 0 for text that is not its command and 1
  // once it has answered.
  int run_program_command(const char* text) override;
  // Where each feature with "//" commands of its own adds its handler.
  pelk_program_commands& commands() { return commands_; }

  // --- popups and the channel window -------------------------------------------------
  pelk_text_target* find_popup_display(const char* name) override;
  // The divert is state that outlasts the call: it is set by name here and ended by the separate
  // channel_clear_divert().
  void channel_divert(const char* name) override;
  void channel_clear_divert() override;
  void channel_display_socket_data(const char* text, int length) override;
  void channel_flush_displays() override;
  void channel_clear_channels() override;

  // --- panels ----------------------------------------------------------------------
  void on_connect_started() override;
  void on_connection_ended_panels() override;
  void on_connection_ended_cleanup() override;
  void on_login_character(const char* player_name) override;
  void on_login_panels() override;
  void set_direction_buttons_enabled(int on) override;
  void set_exits(int exits) override;
  // For this and the record calls below, the pelk_status_panels methods of the same name do
  // nothing while their panel does not exist. A record that arrives before create() is dropped,
  // not kept for later.
  void show_ping(int64_t milliseconds) override;
  void update_vitals(const char* payload) override;
  void update_enemy(const char* payload) override;
  void update_experience(const char* payload) override;
  void update_group(const char* payload) override;
  void update_sky(const char* payload) override;
  void set_icons(const char* payload) override;
  void set_automap_combat(int on) override;
  void start_flash(pelk_flash_target which) override;

 private:
  KxConfig& config_;
  kx_system_config& system_;
  pelk_frame_host& host_;
  // A reference to the frame's own table, not a copy, so windows entered in it after the router is
  // built are seen here too.
  const pelk_frame_windows& windows_;
  pelk_display_target& main_target_;
  pelk_status_panels& status_;
  pelk_button_panels& buttons_;
  pelk_popup_panels& popups_;
  pelk_automap_controller& automap_;
  // The one member held by value. Handlers are added through the reference that commands()
  // returns, which is valid only as long as the router lives.
  pelk_program_commands commands_;
};
