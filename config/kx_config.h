// KxConfig: the process-wide manager of the per-character settings. It holds
// every record loaded so far, knows the current one, loads and saves the
// character files under "char_configs" in the configuration directory, and
// offers one getter and one setter per setting. Setters reach the windows
// through a kx_config_listener. Main thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/char_config.h"
#include "config/config_listener.h"

class pelk_xml_reader;

class KxConfig {
 public:
  KxConfig();
  ~KxConfig();
  KxConfig(const KxConfig&) = delete;
  KxConfig& operator=(const KxConfig&) = delete;

  // The listener is not owned; null restores the silent default.
  void set_listener(kx_config_listener* listener);
  kx_config_listener& listener() { return *listener_; }

  // The fonts a fresh record starts with (the client's current fonts).
  void set_font_defaults(const char_config_font_defaults& defaults) { font_defaults_ = defaults; }
  // A record with every default and no name.
  char_config default_record() const;

  // Records.
  char_config* add(const char_config& record);
  char_config* create_new_config(const char* name, char_config* old);
  char_config* get_or_load(const char* name);
  char_config* find(const char* name);
  void setup_default_config(const char* name);
  void switch_character(const char* name);
  void apply_font();
  // Writes the record's file; 1 when written. A record whose name cannot
  // safely be a file name is never written.
  int save(const char_config& record);
  // Saves every loaded record that has a name.
  void save_all_named();
  void sync_menus();
  void sync_theme_menus();
  void reset_to_defaults();

  // Reads one "single_config" element whose opening tag was just read; an
  // expected name of null accepts any non-empty name.
  char_config* load_xml_single_config(pelk_xml_reader& reader, const char* expected_name);

  char_config* current() { return current_; }
  const std::vector<std::unique_ptr<char_config>>& records() const { return records_; }

  // Fonts: native description and point size.
  void set_main_font(const char* description, int point_size);
  void set_button_font(const char* description, int point_size);

  // Popup geometry of the current record.
  single_popup_window get_popup_geometry(const char* name);
  void set_popup_geometry(const single_popup_window& record);

  // System audio flag (stored in the system file).
  int get_system_audio() const { return system_audio_enable_; }
  // Switches audio output on or off; a failed start switches it back off.
  void SetSystemAudio(int flag);
  // Sets the flag as read from the system file, without side effects.
  void load_system_audio(int flag) { system_audio_enable_ = flag; }

  // Getters: the current record's value, 0 without one ("junk" for fonts).
  const char* get_name() const;
  const char* get_font() const;
  const char* get_button_font() const;
  int get_font_size() const;
  int get_button_font_size() const;
  int get_keypad_walking() const;
  int get_url_hotlinking() const;
  int get_compact_mode() const;
  int get_cmd_pushthrough() const;
  int get_local_echo() const;
  int get_cmd_separator() const;
  int get_hint_button_enable() const;
  int get_direction_button_enable() const;
  int get_fkey_button_display() const;
  int get_button_tooltips() const;
  int get_status_bar() const;
  int get_sky_bar() const;
  int get_exp_display() const;
  int get_hpbar_enable() const;
  int get_hp_display() const;
  int get_enemy_hpbar_enable() const;
  int get_enemy_hp_display() const;
  int get_group_status_display() const;
  int get_group_status_inverted_bars() const;
  int get_popup_display() const;
  int get_locking_scrollback_enable() const;
  int get_mw_scrollbar_enable() const;
  int get_current_layout() const;
  int get_current_theme() const;
  int get_current_background_theme() const;
  int get_font_colors_setting() const;
  int get_theme_bg_setting() const;
  int get_automap_docked() const;
  int get_automap_display() const;
  int get_automap_size() const;
  int get_input_height() const;
  int get_channel_window_enable() const;
  int get_channel_window_height() const;
  int get_channel_window_dupe() const;
  int get_colorflash_enable() const;

  // Setters: store the value in the current record (nothing without one)
  // and make the side effects on the windows.
  void set_font_size(int value);
  void set_button_font_size(int value);
  void set_keypad_walking(int value);
  void set_url_hotlinking(int value);
  void set_compact_mode(int value);
  void set_cmd_pushthrough(int value);
  void set_local_echo(int value);
  void set_cmd_separator(int value);
  void set_hint_button_enable(int value);
  void set_direction_button_enable(int value);
  void set_fkey_button_display(int value);
  void set_button_tooltips(int value);
  void set_status_bar(int value);
  void set_sky_bar(int value);
  void set_exp_display(int value);
  void set_hpbar_enable(int value);
  void set_enemy_hpbar_enable(int value);
  void set_group_status_display(int value);
  void set_group_status_inverted_bars(int value);
  void set_popup_display(int value);
  void set_locking_scrollback_enable(int value);
  void set_mw_scrollbar_enable(int value);
  void set_current_layout(int value);
  void set_current_theme(int value);
  void set_current_background_theme(int value);
  void set_font_colors_setting(int value);
  void set_theme_bg_setting(int value);
  void set_automap_docked(int value);
  void set_automap_display(int value);
  void set_automap_size(int value);
  void set_input_height(int value);
  void set_channel_window_enable(int value);
  void set_channel_window_height(int value);
  void set_channel_window_dupe(int value);
  void set_colorflash_enable(int value);

 private:
  // Loads every "single_config" element of an open file that carries name.
  void read_single_configs(FILE* file, const char* name);
  // Stores value; returns true when there is a current record.
  bool store(int char_config::*field, int value, bool* changed);
  int get(int char_config::*field) const;
  // The vitals display after one of its three bars changed.
  void vitals_changed();
  void layout_and_report();

  std::vector<std::unique_ptr<char_config>> records_;
  char_config* current_ = nullptr;
  int system_audio_enable_ = 1;
  char_config_font_defaults font_defaults_;
  kx_config_listener silent_listener_;
  kx_config_listener* listener_;
};

// The process-wide instance, created on first use.
KxConfig& kx_config();
