// Screen reader mode: the game text also in a native read-only text
// control (which the toolkit exposes to the accessibility bus), kept in
// step with the main display through its line tap and updated once per
// tick; the panels' accessible names and descriptions in words; the
// "//screenreader" and "//status" commands; Preferences > "Screen Reader
// Mode". Off, it builds nothing and listens to nothing.
#pragma once

#include <string>

#include "app/core/command_chain.h"
#include "app/core/reader_text.h"
#include "display/line_tap.h"

class wxFrame;
class wxKeyEvent;
class wxTextCtrl;
class wxWindow;
class kx_system_config;
class pelk_automap_controller;
class pelk_display_target;
class pelk_frame_host;
class pelk_game_session;
class pelk_status_panels;
class pelk_text_buffer;
struct pelk_frame_windows;
struct pelk_layout;

// The Preferences item.
enum { PELK_MENU_SCREEN_READER = 140 };

class pelk_screen_reader : public pelk_line_listener, public pelk_program_command {
 public:
  pelk_screen_reader(wxFrame& frame, kx_system_config& system, pelk_frame_host& host,
                     pelk_game_session& session, const pelk_frame_windows& windows,
                     pelk_display_target& main_target, pelk_status_panels& status,
                     pelk_automap_controller& automap);
  ~pelk_screen_reader() override;

  // After the menus: on when the system setting or the desktop's screen
  // reader says so.
  void start();
  // Before the main display goes.
  void stop();
  // The menu item and "//screenreader on|off": switches and stores it.
  void set_enabled(bool on);
  bool enabled() const { return text_ != nullptr; }

  // Takes the lower part of the main display's rectangle while on.
  void fit_layout(pelk_layout* layout);
  void apply_layout();
  // Once per main tick: the gathered lines to the control, changed panel
  // words to their accessible descriptions.
  void tick();

  wxTextCtrl* text_control() const { return text_; }
  // Every panel in words, one a line.
  std::string status_summary() const;

  // --- pelk_line_listener ----------------------------------------------------------
  void line_shown(const pelk_shown_line& line) override;
  void display_cleared() override;
  // --- pelk_program_command --------------------------------------------------------
  int run_command(const char* text) override;

 private:
  void switch_to(bool on);
  // The text control starts with what the scrollback already shows.
  void prefill(const pelk_text_buffer& text);
  void apply_update(const pelk_reader_update& update);
  void update_panel_words();
  void on_char_hook(wxKeyEvent& event);
  void message(const char* text);

  wxFrame& frame_;
  kx_system_config& system_;
  pelk_frame_host& host_;
  pelk_game_session& session_;
  const pelk_frame_windows& windows_;
  pelk_display_target& main_target_;
  pelk_status_panels& status_;
  pelk_automap_controller& automap_;

  pelk_reader_text reader_;
  // The start of the line the scrollback was showing when the mode began.
  std::string carry_;
  wxTextCtrl* text_ = nullptr;  // a child of the frame while on
  bool listening_ = false;
  pelk_rect area_;
  bool area_set_ = false;
  // The words last handed to each panel's accessible object.
  enum { WORDS_VITALS, WORDS_GROUP, WORDS_STATUS, WORDS_SKY, WORDS_MAP, WORDS_COUNT };
  std::string words_[WORDS_COUNT];
  static constexpr int words_every_ticks = 10;
  int words_tick_ = words_every_ticks;  // the first tick says them
};
