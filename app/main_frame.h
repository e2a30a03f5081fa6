// pelk_mw, the main frame: owns the input line, the main display, the game
// session (connection, parser, commands) and the three timers, lays the
// panels out, and answers the protocol, the input line and the settings
// through their host interfaces.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/display_target.h"
#include "app/metered_link.h"
#include "config/config_listener.h"
#include "input/input_host.h"
#include "protocol/protocol_host.h"
#include "support/fixed_text.h"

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

// Timer ids of the main frame.
enum {
  PELK_TIMER_MAIN = 112,
  PELK_TIMER_PING = 113,
  PELK_TIMER_SAVE = 114,
};

class pelk_mw : public wxFrame,
                public pelk_protocol_host,
                public pelk_input_host,
                public kx_config_listener {
 public:
  static constexpr int main_tick_ms = 20;
  static constexpr int ping_interval_ms = 15000;
  static constexpr int save_interval_ms = 300000;
  static constexpr int exit_countdown_ticks = 10;

  // The delayed initialisation: builds the panels, menus and timers.
  pelk_mw(const wxString& title, const wxPoint& position, const wxSize& size);
  ~pelk_mw() override;

  // --- services used across the program --------------------------------------
  void system_shutdown_handler();
  void open_url(const char* url);
  void deferred_print(const char* text);
  void process_command_line(const char* text, int echo);
  void layout_windows();
  // Focus rule: a window of the frame hands the keyboard back to the input
  // line. 1 when the focus moved, 0 otherwise.
  int transfer_focus_main(wxWindow* window);

  pelk_game_session& session() { return *session_; }
  pelk_input_window* input_window() { return input_; }
  pelk_display_target& main_target() { return main_target_; }
  int exit_countdown() const { return exit_countdown_; }
  int login_state() const;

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
  void set_title(const char* title) override;
  void relayout() override;
  const char* launcher_version() override;
  const char* config_directory() override;
  void debug_fill() override;
  void on_connection_ended_panels() override;
  void on_connection_ended_cleanup() override;
  void on_login_character(const char* player_name) override;
  void on_login_panels() override;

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
  void apply_text_font() override;
  bool is_connected() override { return input_connected(); }
  void set_main_scrollbar(bool shown) override;
  void apply_fonts(const char* font, int font_size, const char* button_font,
                   int button_font_size) override;
  // The sound card (audio/audio_output.h).
  int start_audio() override;
  void stop_audio() override;

  // Size operations of the keyboard shortcuts and the Themes menu.
  void font_bigger();
  void font_smaller();
  void input_bigger();
  void input_smaller();
  void send_break();
  void send_abort();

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
  void verify_program_exit();
  void toggle_setting(int menu_id);
  void apply_layout(const pelk_layout& layout);

  pelk_input_window* input_ = nullptr;
  wxWindow* main_window_ = nullptr;  // the main display's window
  // Panels in their construction order; child windows of the frame (or of
  // the main display as overlays), null until created.
  pelk_direction_buttons* direction_buttons_ = nullptr;
  pelk_hint_buttons* hint_buttons_ = nullptr;
  pelk_fkey_manager* fkey_manager_ = nullptr;
  pelk_popup_manager* popup_manager_ = nullptr;
  pelk_channel_window* channel_window_ = nullptr;
  pelk_group_display* group_display_ = nullptr;
  pelk_status_display* status_display_ = nullptr;
  pelk_status_bar* status_bar_ = nullptr;
  pelk_automap_frame* automap_frame_ = nullptr;
  pelk_automap_display* automap_display_ = nullptr;
  pelk_display_target main_target_;
  pelk_metered_link link_;
  std::unique_ptr<pelk_game_session> session_;

  wxTimer main_timer_;
  wxTimer ping_timer_;
  wxTimer save_timer_;
  wxMenuBar* menu_bar_ = nullptr;

  int exit_countdown_ = 0;
  int last_width_ = -1;
  int last_height_ = -1;
  pelk_fixed_text deferred_text_;
  bool deferred_pending_ = false;

  wxDECLARE_EVENT_TABLE();
};

// The one main frame, set by its constructor (null before and after).
extern pelk_mw* pelk_main_frame;
// Set as the last step of the main frame's construction.
extern int pelk_mw_constructed;
// The next tick gives the input line the focus once more.
extern int pelk_focus_pending;
// open_url: the next tick asks the system to show this URL.
extern int pelk_url_pending;
extern char pelk_pending_url[1024];
