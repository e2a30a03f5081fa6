// pelk_mw, the main frame: owns the input line, the main display, the game
// session (connection, parser, commands) and the three timers, lays the
// panels out, and answers the protocol, the input line and the settings
// through their host interfaces.
#pragma once

#include <wx/font.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/automap_controller.h"
#include "app/background_logo.h"
#include "app/button_panels.h"
#include "app/core/dialog_actions.h"
#include "app/display_target.h"
#include "app/frame_host.h"
#include "app/logfile_urls.h"
#include "app/metered_link.h"
#include "app/popup_panels.h"
#include "app/status_panels.h"
#include "config/config_listener.h"
#include "input/input_host.h"
#include "panels/bar_host.h"
#include "panels/popup_window.h"
#include "protocol/protocol_host.h"

class pelk_input_window;
class pelk_game_session;
class wxMenuBar;
struct pelk_layout;

// The panels the frame owns besides the input line and the main display.
class pelk_direction_buttons;
class pelk_hint_buttons;
class pelk_fkey_manager;
class pelk_popup_manager;
class pelk_channel_window;
class pelk_group_display;
class pelk_status_display;
class pelk_status_bar;
class pelk_automap_display;
class pelk_automap_frame;
class pelk_automap_host;
class pelk_confirm_dialog;
class pelk_font_dialog;

// Timer ids of the main frame.
enum {
  PELK_TIMER_MAIN = 112,
  PELK_TIMER_PING = 113,
  PELK_TIMER_SAVE = 114,
};

class pelk_mw : public pelk_frame,
                public pelk_frame_host,
                public pelk_protocol_host,
                public pelk_input_host,
                public kx_config_listener,
                public pelk_dialog_host {
 public:
  static constexpr int main_tick_ms = 20;
  static constexpr int ping_interval_ms = 15000;
  static constexpr int save_interval_ms = 300000;
  static constexpr int exit_countdown_ticks = 10;

  // The delayed initialisation: builds the panels, menus and timers.
  pelk_mw(const wxString& title, const wxPoint& position, const wxSize& size);
  ~pelk_mw() override;

  // --- services used across the program --------------------------------------
  void process_command_line(const char* text, int echo);

  // --- pelk_frame_host ------------------------------------------------------------
  void layout_windows() override;
  void refresh_frame() override { Refresh(false); }
  // Focus rule: a window of the frame hands the keyboard back to the input
  // line. 1 when the focus moved, 0 otherwise.
  int transfer_focus_main(wxWindow* window) override;
  void set_frame_title(const char* title) override;
  void character_switched() override;
  void system_shutdown_handler() override;

  // Confirmation flows of the File menu and the close button.
  void verify_program_exit();
  void verify_disconnect();
  void menu_file_save_and_quit();
  // Centred over the frame; a visible one is brought to the front.
  void show_dialog(pelk_confirm_dialog* dialog);
  pelk_confirm_dialog* dialog(pelk_dialog_kind kind) const { return dialogs_[kind]; }
  // Run a menu command as if chosen (tests, keyboard forwarders).
  void run_menu_command(int menu_id);

  pelk_game_session& session() { return *session_; }
  pelk_input_window* input_window() { return windows_.input; }
  pelk_display_target& main_target() { return main_target_; }
  int exit_countdown() const { return exit_countdown_; }
  int login_state() const;

  // --- the controllers -----------------------------------------------------------
  pelk_logfile_urls& links() { return links_; }
  pelk_background_logo& background_logo() { return background_logo_; }
  pelk_status_panels& status_panels() { return status_panels_; }
  pelk_button_panels& button_panels() { return button_panels_; }
  pelk_popup_panels& popup_panels() { return popup_panels_; }
  pelk_automap_controller& automap() { return automap_; }

  // --- pelk_protocol_host ------------------------------------------------------
  pelk_text_target& main_display() override { return main_target_; }
  int get_setting(pelk_protocol_setting which) override;
  const char* client_identifier() override;
  void set_password_mode(int on) override;
  int is_password_mode() override;
  void select_history_set(int set) override;
  void list_history() override;
  void beep() override;
  void system_shutdown() override { system_shutdown_handler(); }
  void set_title(const char* title) override { set_frame_title(title); }
  void relayout() override;
  void set_exits(int exits) override;
  void set_automap_combat(int on) override { automap_.set_combat(on); }
  const char* launcher_version() override;
  const char* config_directory() override;
  void debug_fill() override;
  void on_connection_ended_panels() override;
  void on_connection_ended_cleanup() override;
  void on_login_character(const char* player_name) override;
  void on_login_panels() override;

  // --- vitals, group display and status bar ---------------------------------------
  void show_ping(int64_t milliseconds) override { status_panels_.show_ping(milliseconds); }
  void update_vitals(const char* payload) override { status_panels_.update_vitals(payload); }
  void update_enemy(const char* payload) override { status_panels_.update_enemy(payload); }
  void update_experience(const char* payload) override { status_panels_.update_experience(payload); }
  void update_group(const char* payload) override { status_panels_.update_group(payload); }
  void update_sky(const char* payload) override { status_panels_.update_sky(payload); }
  void set_icons(const char* payload) override { status_panels_.set_icons(payload); }
  void start_flash(pelk_flash_target which) override;
  void show_status_bar(bool shown) override { status_panels_.show_status_bar(shown); }
  void show_sky_bar(bool shown) override { status_panels_.show_sky_bar(shown); }
  void set_vitals_bars(bool hp, bool exp, bool enemy) override { status_panels_.set_vitals_bars(hp, exp, enemy); }
  void show_vitals_display(bool shown) override { status_panels_.show_vitals_display(shown); }
  void hide_group_display() override { status_panels_.hide_group_display(); }

  // --- pelk_input_host ----------------------------------------------------------
  void input_command(const char* text, int echo) override { process_command_line(text, echo); }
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
  void run_shortcut(const pelk_ctrl_shortcut& shortcut) override;
  bool get_clipboard_text(std::string* text) override;
  bool set_clipboard_text(const std::string& text) override;
  void show_client_text(const char* text) override;

  // --- kx_config_listener -------------------------------------------------------
  void set_menu_check(int menu_id, bool checked) override;
  void enable_menu(int menu_id, bool enabled) override;
  void repaint() override { Refresh(false); }
  void status_report_pending() override;
  void apply_layout_mode() override;
  void apply_themes(bool force_background) override;
  void apply_text_font() override;
  void apply_button_font() override;
  bool is_connected() override { return input_connected(); }
  void set_main_scrollbar(bool shown) override;
  void apply_fonts(const char* font, int font_size, const char* button_font,
                   int button_font_size) override;
  void set_automap_size(int size) override;
  void show_automap(bool displayed, bool docked) override;
  // The sound card (audio/audio_output.h).
  int start_audio() override;
  void stop_audio() override;

  // --- button bars, channel window, popups ------------------------------------------
  pelk_text_target* find_popup_display(const char* name) override { return popup_panels_.find_popup_display(name); }
  void channel_divert(const char* name) override { popup_panels_.channel_divert(name); }
  void channel_clear_divert() override { popup_panels_.channel_clear_divert(); }
  void channel_display_socket_data(const char* text, int length) override {
    popup_panels_.channel_display_socket_data(text, length);
  }
  void channel_flush_displays() override { popup_panels_.channel_flush_displays(); }
  void channel_clear_channels() override { popup_panels_.channel_clear_channels(); }
  void on_connect_started() override { button_panels_.connect_started(); }
  void set_direction_buttons_enabled(int on) override { button_panels_.set_direction_buttons_enabled(on); }
  bool channel_following() override { return popup_panels_.channel_following(); }
  void channel_follow_output() override { popup_panels_.channel_follow_output(); }
  void channel_clear_selection() override { popup_panels_.channel_clear_selection(); }

  // Size operations of the keyboard shortcuts and the Themes menu.
  void font_bigger();
  void font_smaller();
  void input_bigger();
  void input_smaller();
  void send_break();
  void send_abort();
  void channel_bigger();
  void channel_smaller();

  // --- pelk_dialog_host ---------------------------------------------------------
  bool dialog_connected() override { return input_connected(); }
  void dialog_command_line(const char* text, int echo) override { process_command_line(text, echo); }
  void dialog_shutdown() override { system_shutdown_handler(); }

 private:
  friend class pelk_gui_app;

  void build_menus();
  void show_rule_line();
  void sync_check_marks();
  void on_timer(wxTimerEvent& event);
  void main_tick();
  void ping_tick();
  void save_tick();
  void stop_timers();
  void save_for_exit();
  void on_resize(wxSizeEvent& event);
  void on_close(wxCloseEvent& event);
  void on_set_focus(wxFocusEvent& event);
  void on_menu(wxCommandEvent& event);
  void on_activate(wxActivateEvent& event);
  void on_idle(wxIdleEvent& event);
  void toggle_setting(int menu_id);
  void select_palette_from_setting();
  void show_font_dialog(bool button_font);
  void on_paint(wxPaintEvent& event);
  void on_erase_background(wxEraseEvent& event);
  void on_mouse(wxMouseEvent& event);
  void apply_layout(const pelk_layout& layout);

  // The input line and the main display's window.
  pelk_frame_windows windows_;
  pelk_display_target main_target_;
  pelk_metered_link link_;
  std::unique_ptr<pelk_game_session> session_;
  pelk_logfile_urls links_;
  pelk_background_logo background_logo_;
  pelk_status_panels status_panels_;
  pelk_popup_panels popup_panels_;
  pelk_button_panels button_panels_;
  pelk_automap_controller automap_;

  wxTimer main_timer_;
  wxTimer ping_timer_;
  wxTimer save_timer_;
  wxMenuBar* menu_bar_ = nullptr;
  pelk_confirm_dialog* dialogs_[PELK_DIALOG_COUNT] = {};
  pelk_font_dialog* font_dialog_ = nullptr;
  pelk_font_dialog* button_font_dialog_ = nullptr;


  int exit_countdown_ = 0;
  int last_width_ = -1;
  int last_height_ = -1;

  wxDECLARE_EVENT_TABLE();
};

// The one main frame, set by its constructor (null before and after).
extern pelk_mw* pelk_main_frame;
// Set as the last step of the main frame's construction.
extern int pelk_mw_constructed;
// The next tick gives the input line the focus once more.
extern int pelk_focus_pending;
