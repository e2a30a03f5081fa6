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

#include "app/core/background.h"
#include "app/core/dialog_actions.h"
#include "app/display_target.h"
#include "app/metered_link.h"
#include "config/config_listener.h"
#include "input/input_host.h"
#include "panels/bar_host.h"
#include "panels/popup_window.h"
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
                public pelk_protocol_host,
                public pelk_input_host,
                public pelk_panel_host,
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
  void system_shutdown_handler();
  void open_url(const char* url);
  void deferred_print(const char* text);
  void process_command_line(const char* text, int echo);
  void layout_windows();
  // Focus rule: a window of the frame hands the keyboard back to the input
  // line. 1 when the focus moved, 0 otherwise.
  int transfer_focus_main(wxWindow* window);

  // Confirmation flows of the File menu and the close button.
  void verify_program_exit();
  void verify_disconnect();
  void menu_file_save_and_quit();
  // Centred over the frame; a visible one is brought to the front.
  void show_dialog(pelk_confirm_dialog* dialog);
  pelk_confirm_dialog* dialog(pelk_dialog_kind kind) const { return dialogs_[kind]; }
  // Asks the browser to open url; on success shows "\n", message, "\n",
  // otherwise the deferred "Sorry" text.
  void launch_web_page(const char* url, const char* message);
  // Redraws the background bitmap when the window outgrew it, a
  // background setting changed, or when forced.
  void rebuild_background(bool forced);
  const pelk_background& background() const { return background_; }
  // The logo link's rectangle, as the last paint placed it.
  wxRect logo_rect() const { return logo_rect_; }
  // Run a menu command as if chosen (tests, keyboard forwarders).
  void run_menu_command(int menu_id);
  // File > Save Logfile: the save dialog, then save_logfile with its choice.
  void menu_save_logfile();
  // Saves the main scrollback to path (as the dialog gave it) in the
  // dialog's filter format (0 HTML, 1 plain text) and tells the player how
  // it went on the main display. 1 saved, 0 not.
  int save_logfile(const wxString& path, int filter);

  pelk_game_session& session() { return *session_; }
  pelk_input_window* input_window() { return input_; }
  pelk_display_target& main_target() { return main_target_; }
  int exit_countdown() const { return exit_countdown_; }
  int login_state() const;

  // --- pelk_protocol_host ------------------------------------------------------
  pelk_text_target& main_display() override { return main_target_; }
  int get_setting(kx_setting which) override;
  void set_setting(kx_setting which, int value) override;
  int system_audio_enabled() override;
  const char* client_identifier() override;
  void set_password_mode(int on) override;
  int is_password_mode() override;
  void select_history_set(int set) override;
  void list_history() override;
  void beep() override;
  void system_shutdown() override { system_shutdown_handler(); }
  void set_title(const char* title) override;
  void relayout() override;
  void set_exits(int exits) override;
  void set_automap_combat(int on) override;
  const char* launcher_version() override;
  const char* config_directory() override;
  void debug_fill() override;
  void on_connection_ended_panels() override;
  void on_connection_ended_cleanup() override;
  void on_login_character(const char* player_name) override;
  void on_login_panels() override;

  // --- vitals, group display and status bar (main_frame_status.cpp) ---------------
  void show_ping(int64_t milliseconds) override;
  void update_vitals(const char* payload) override;
  void update_enemy(const char* payload) override;
  void update_experience(const char* payload) override;
  void update_group(const char* payload) override;
  void update_sky(const char* payload) override;
  void set_icons(const char* payload) override;
  void start_flash(pelk_flash_target which) override;
  void show_status_bar(bool shown) override;
  void show_sky_bar(bool shown) override;
  void set_vitals_bars(bool hp, bool exp, bool enemy) override;
  void show_vitals_display(bool shown) override;
  void hide_group_display() override;
  pelk_status_display* status_display() { return status_display_; }
  pelk_group_display* group_display() { return group_display_; }
  pelk_status_bar* status_bar() { return status_bar_; }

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

  // --- button bars, channel window, popups (main_frame_buttons.cpp,
  // main_frame_popups.cpp) ----------------------------------------------------
  pelk_text_target* find_popup_display(const char* name) override;
  void channel_divert(const char* name) override;
  void channel_clear_divert() override;
  void channel_display_socket_data(const char* text, int length) override;
  void channel_flush_displays() override;
  void channel_clear_channels() override;
  void on_connect_started() override;
  void set_direction_buttons_enabled(int on) override;
  bool channel_following() override;
  void channel_follow_output() override;
  void channel_clear_selection() override;
  bool panel_connected() override { return input_connected(); }
  void panel_command(const char* text, int echo) override { process_command_line(text, echo); }
  void panel_return_focus() override;
  int popup_menu_add(const std::string& label) override;
  void popup_menu_check(int id, bool checked) override;
  void popup_menu_reset() override;
  void popup_display_closing(pelk_ansi_display_core* display) override;
  pelk_popup_geometry popup_geometry(const std::string& name) override;
  void store_popup_geometry(const pelk_popup_geometry& record) override;
  pelk_direction_buttons* direction_buttons() const { return direction_buttons_; }
  pelk_hint_buttons* hint_buttons() const { return hint_buttons_; }
  pelk_fkey_manager* fkey_manager() const { return fkey_manager_; }
  pelk_popup_manager* popup_manager() const { return popup_manager_; }
  pelk_channel_window* channel_window() const { return channel_window_; }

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

  // The automap (main_frame_automap.cpp): placement docked or in its own
  // frame, showing by the settings, the toggle with its menu items, sizes.
  void place_automap();
  void show_automap();
  // Switches automap_display to value with its check mark, the map-size
  // items, showing and layout.
  void automap_toggle(int value) override;
  void toggle_automap();
  void map_bigger();
  void map_smaller();
  pelk_automap_display* automap_display() { return automap_display_; }
  pelk_automap_frame* automap_frame() { return automap_frame_; }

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
  void report_failed_openers();
  // Queues the "Sorry" text for the next tick.
  void browser_failed(const char* url);
  void apply_layout(const pelk_layout& layout);
  // main_frame_automap.cpp
  void create_automap();
  // Before the frame's members go: the map's windows call its host.
  void destroy_automap();
  void apply_automap_layout(const pelk_layout& layout);
  // Menu ids 69 to 75; false for any other id.
  bool on_map_menu(int menu_id);
  void enable_map_menus();
  void set_map_scale(int scale);
  // Button bars, popups and channel window: creation with their tags, the
  // rectangles of a layout, the fonts, and the connection's start and end.
  void create_button_panels();
  void apply_button_layout(const pelk_layout& layout);
  void apply_panel_text_font();
  void rebuild_panel_buttons();
  void buttons_login();
  void buttons_connection_ended();
  void buttons_disconnected();
  // A "&Popups" entry (ids 94..109, 111); false for other ids.
  bool on_popup_menu(int id);
  // main_frame_status.cpp
  void create_status_panels();
  void place_group_display();
  void apply_status_layout(const pelk_layout& layout);
  void login_status_panels();
  void reset_status_panels();
  void redraw_status_panels();
  void repaint_group_display();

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
  std::unique_ptr<pelk_automap_host> automap_host_;
  pelk_display_target main_target_;
  // The popup display that "append"/"divert" aimed server text at.
  pelk_display_target popup_target_;
  int popup_menu_count_ = 0;
  pelk_metered_link link_;
  std::unique_ptr<pelk_game_session> session_;

  wxTimer main_timer_;
  wxTimer ping_timer_;
  wxTimer save_timer_;
  wxMenuBar* menu_bar_ = nullptr;
  pelk_confirm_dialog* dialogs_[PELK_DIALOG_COUNT] = {};
  pelk_font_dialog* font_dialog_ = nullptr;
  pelk_font_dialog* button_font_dialog_ = nullptr;

  // Background and the logo link.
  pelk_background background_;
  // Scratch of the paint handler, kept to reuse its memory.
  std::vector<pelk_rect> background_covered_;
  std::vector<pelk_rect> background_parts_;
  wxRect logo_rect_;
  wxFont logo_font_;
  // A press over the logo opens the page once, however the mouse moves.
  bool logo_opened_this_press_ = false;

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
