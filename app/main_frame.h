// pelk_mw, the main frame: owns the input line, the main display, the game
// session (connection, parser, commands), the menu bar and the three timers,
// and runs the start-up and shutdown sequence. Everything else is done by
// the controllers it owns (see app/README.md): the session router answers
// the protocol, the input controller the input line, the settings listener
// the settings; the panel controllers own their panels.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>

#include "app/automap_controller.h"
#include "app/automation_controller.h"
#include "app/background_logo.h"
#include "app/button_panels.h"
#include "app/core/dialog_actions.h"
#include "app/core/exit_countdown.h"
#include "app/display_target.h"
#include "app/find_controller.h"
#include "app/fonts_themes.h"
#include "app/frame_host.h"
#include "app/input_controller.h"
#include "app/logfile_urls.h"
#include "app/metered_link.h"
#include "app/popup_panels.h"
#include "app/reconnect_controller.h"
#include "app/screen_reader.h"
#include "app/session_logging.h"
#include "app/session_router.h"
#include "app/settings_listener.h"
#include "app/socket_watch.h"
#include "app/speech_controller.h"
#include "app/status_panels.h"
#include "app/window_memory.h"
#include "panels/popup_window.h"

class KxConfig;
class pelk_confirm_dialog;
class pelk_game_session;
class pelk_input_window;
class wxMenuBar;
struct pelk_layout;

// Timer ids of the main frame.
enum {
  PELK_TIMER_MAIN = 112,
  PELK_TIMER_PING = 113,
  PELK_TIMER_SAVE = 114,
};

class pelk_mw : public pelk_frame, public pelk_frame_host, public pelk_dialog_host {
 public:
  static constexpr int main_tick_ms = 20;
  static constexpr int ping_interval_ms = 15000;
  static constexpr int save_interval_ms = 300000;
  static constexpr int exit_countdown_ticks = pelk_exit_countdown::ticks;

  // The delayed initialisation: builds the panels, menus and timers.
  pelk_mw(const wxString& title, const wxPoint& position, const wxSize& size);
  ~pelk_mw() override;

  void process_command_line(const char* text, int echo);

  // Confirmation flows of the File menu and the close button.
  void verify_program_exit();
  void verify_disconnect();
  void menu_file_save_and_quit();
  // Centred over the frame; a visible one is brought to the front.
  void show_dialog(pelk_confirm_dialog* dialog);
  pelk_confirm_dialog* dialog(pelk_dialog_kind kind) const { return dialogs_[kind]; }
  // Run a menu command as if chosen (tests, keyboard forwarders).
  void run_menu_command(int menu_id);
  // Before the frame is first shown: the main window and the automap's
  // window go back where the last run left them.
  void restore_windows();

  pelk_game_session& session() { return *session_; }
  pelk_input_window* input_window() { return windows_.input; }
  pelk_display_target& main_target() { return main_target_; }
  int exit_countdown() const { return countdown_.remaining(); }
  int login_state() const;

  // --- the controllers -----------------------------------------------------------
  pelk_session_router& router() { return router_; }
  pelk_input_controller& input_host() { return input_host_; }
  pelk_settings_listener& settings() { return settings_; }
  pelk_status_panels& status_panels() { return status_panels_; }
  pelk_button_panels& button_panels() { return button_panels_; }
  pelk_popup_panels& popup_panels() { return popup_panels_; }
  pelk_automap_controller& automap() { return automap_; }
  pelk_background_logo& background_logo() { return background_logo_; }
  pelk_fonts_themes& fonts() { return fonts_; }
  pelk_logfile_urls& links() { return links_; }
  pelk_reconnect_controller& reconnect() { return reconnect_; }
  pelk_speech_controller& speech() { return speech_; }
  pelk_find_controller& find() { return find_; }
  pelk_screen_reader& screen_reader() { return screen_reader_; }
  pelk_automation_controller& automation() { return automation_; }
  pelk_session_logging& session_logging() { return session_logging_; }

  // --- pelk_frame_host -----------------------------------------------------------
  // Asks each controller for its panels' part of the layout input and hands
  // each its rectangles.
  void layout_windows() override;
  void refresh_frame() override { Refresh(false); }
  void set_menu_check(int menu_id, bool checked) override;
  void enable_menu(int menu_id, bool enabled) override;
  // Focus rule: a window of the frame hands the keyboard back to the input
  // line. 1 when the focus moved, 0 otherwise.
  int transfer_focus_main(wxWindow* window) override;
  void set_frame_title(const char* title) override;
  void character_switched() override;
  void system_shutdown_handler() override;
  void find_in_scrollback() override { find_.open(); }

  // --- pelk_dialog_host ----------------------------------------------------------
  bool dialog_connected() override;
  void dialog_command_line(const char* text, int echo) override {
    process_command_line(text, echo);
  }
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
  // The windows' places into the system settings (saved next).
  void remember_windows();
  // A confirmation flow's step: its line, then its dialog or the shutdown.
  void run_flow(const pelk_flow_step& step);
  void on_resize(wxSizeEvent& event);
  void on_close(wxCloseEvent& event);
  void on_set_focus(wxFocusEvent& event);
  void on_menu(wxCommandEvent& event);
  void on_activate(wxActivateEvent& event);
  void on_idle(wxIdleEvent& event);
  // The connection turned readable; and which descriptor to watch now.
  void on_socket_ready();
  void follow_socket();
  void toggle_setting(int menu_id);
  void select_palette_from_setting();
  void on_paint(wxPaintEvent& event);
  void on_erase_background(wxEraseEvent& event);
  void on_mouse(wxMouseEvent& event);
  void apply_layout(const pelk_layout& layout);

  KxConfig& config_;
  // The input line and the main display's window, null until built.
  pelk_frame_windows windows_;
  pelk_display_target main_target_;
  pelk_metered_link link_;
  std::unique_ptr<pelk_game_session> session_;
  // The controllers; each gets what it uses by constructor (the router,
  // built last, answers the session).
  pelk_logfile_urls links_;
  pelk_background_logo background_logo_;
  pelk_status_panels status_panels_;
  pelk_popup_panels popup_panels_;
  pelk_find_controller find_;
  pelk_button_panels button_panels_;
  pelk_automap_controller automap_;
  pelk_fonts_themes fonts_;
  pelk_input_controller input_host_;
  pelk_settings_listener settings_;
  pelk_session_router router_;
  pelk_reconnect_controller reconnect_;
  pelk_speech_controller speech_;
  pelk_screen_reader screen_reader_;
  pelk_automation_controller automation_;
  pelk_session_logging session_logging_;

  wxTimer main_timer_;
  wxTimer ping_timer_;
  wxTimer save_timer_;
  wxMenuBar* menu_bar_ = nullptr;
  pelk_confirm_dialog* dialogs_[PELK_DIALOG_COUNT] = {};

  pelk_exit_countdown countdown_;
  int last_width_ = -1;
  int last_height_ = -1;
  pelk_window_memory window_memory_{*this, true};
  // Reads the connection as data arrives; while a flood outlasts one read
  // budget the idle drain takes over (paints come first there) and the
  // watch rests until a drain finds the socket empty.
  pelk_socket_watch socket_watch_{[this] { on_socket_ready(); }};
  bool socket_flooding_ = false;

  wxDECLARE_EVENT_TABLE();
};

// The one main frame, set by its constructor (null before and after).
extern pelk_mw* pelk_main_frame;
// Set as the last step of the main frame's construction.
extern int pelk_mw_constructed;
// The next tick gives the input line the focus once more.
extern int pelk_focus_pending;
