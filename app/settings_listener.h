// The main frame's answer to the settings (kx_config_listener): the menu
// bar's check marks, a new layout mode, themes and fonts, the panels that a
// setting shows or hides, the main scrollbar and the sound card. Every call
// goes to the controller it is about.
#pragma once

#include "config/config_listener.h"

class pelk_automap_controller;
class pelk_background_logo;
class pelk_display_target;
class pelk_fonts_themes;
class pelk_frame_host;
class pelk_game_session;
class pelk_status_panels;
struct pelk_frame_windows;

class pelk_settings_listener : public kx_config_listener {
 public:
  pelk_settings_listener(pelk_frame_host& host, pelk_game_session& session,
                         const pelk_frame_windows& windows, pelk_display_target& main_target,
                         pelk_status_panels& status, pelk_automap_controller& automap,
                         pelk_fonts_themes& fonts, pelk_background_logo& background);

  void set_menu_check(int menu_id, bool checked) override;
  void enable_menu(int menu_id, bool enabled) override;
  void relayout() override;
  void repaint() override;
  void status_report_pending() override;
  void apply_layout_mode() override;
  void apply_themes(bool force_background) override;
  void apply_text_font() override;
  void apply_button_font() override;
  void apply_fonts(const char* font, int font_size, const char* button_font,
                   int button_font_size) override;
  bool is_connected() override;
  void show_status_bar(bool shown) override;
  void show_sky_bar(bool shown) override;
  void set_vitals_bars(bool hp, bool exp, bool enemy) override;
  void show_vitals_display(bool shown) override;
  void hide_group_display() override;
  void set_main_scrollbar(bool shown) override;
  void set_automap_size(int size) override;
  void show_automap(bool displayed, bool docked) override;
  // The sound card (audio/audio_output.h); a failed start says so on the
  // scrollback.
  int start_audio() override;
  void stop_audio() override;

 private:
  pelk_frame_host& host_;
  pelk_game_session& session_;
  const pelk_frame_windows& windows_;
  pelk_display_target& main_target_;
  pelk_status_panels& status_;
  pelk_automap_controller& automap_;
  pelk_fonts_themes& fonts_;
  pelk_background_logo& background_;
};
