// KxConfig: the process-wide manager of the per-character settings. It holds
// the current record and those the player changed this run (a server may
// name any number of characters), knows the current one, loads and saves the
// character files under "char_configs" in the configuration directory, and
// offers one getter and one setter per setting of config/char_settings.def.
// Setters reach the windows through a kx_config_listener. Main thread only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/char_config.h"
#include "config/char_settings.h"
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
  // Saves every loaded record that has a name and changed since it was
  // loaded or last saved.
  void save_all_named();
  void sync_menus();
  void sync_theme_menus();
  void reset_to_defaults();

  // Reads one "single_config" element whose opening tag was just read; an
  // expected name of null accepts any non-empty name.
  char_config* load_xml_single_config(pelk_xml_reader& reader, const char* expected_name);

  char_config* current() { return current_; }
  const std::vector<std::unique_ptr<char_config>>& records() const { return records_; }

  // What loading and saving must tell the player (a damaged file set
  // aside, a folder that cannot be written), each text once; the main
  // window shows them on its next tick.
  void add_player_notice(const std::string& text);
  std::vector<std::string> take_player_notices();
  // A settings file that exists but could not be read is renamed to
  // path + ".bad" (replacing an older one) so that the next save does not
  // destroy it, and the player is told once.
  void set_aside_damaged_file(const std::string& path);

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

  // The current record's text fields ("" / "junk" without one).
  const char* get_name() const;
  const char* get_font() const;
  const char* get_button_font() const;

  // A setting of the current record, 0 without one.
  int get_setting(kx_setting id) const;
  // Stores value in the current record (nothing without one) and makes
  // the row's effects on the windows (config/char_settings.h).
  void set_setting(kx_setting id, int value);
  // The same for a change the game server asked for (its display
  // commands): saved with the record, but it does not keep a character the
  // player never played loaded, or a server naming thousands of characters
  // with a command each would have a file written for every one.
  void set_setting_from_server(kx_setting id, int value);
  // The player typed a command while the current character was current:
  // the character is really played, and stays loaded.
  void mark_played();

  // get_<field>() and set_<field>(value) of every setting row.
#define KX_SETTING(ID, field, ...)                             \
  int get_##field() const { return get_setting(KX_SET_##ID); } \
  void set_##field(int value) { set_setting(KX_SET_##ID, value); }
#include "config/char_settings.def"

 private:
  // Marks the current record changed (by the player, unless by_server).
  void mark_changed(bool by_server = false);
  void store_setting(kx_setting id, int value, bool by_server);
  // Forgets previous (no longer current) unless the player changed it.
  void drop_unplayed(char_config* previous);
  // Loads every "single_config" element of an open file that carries name.
  void read_single_configs(FILE* file, const char* name);
  // Checks the row's menu item for value.
  void check_menu(const kx_setting_info& setting, int value);
  // The row's special effect after value was stored.
  void special_effect(unsigned does, int value);

  std::vector<std::unique_ptr<char_config>> records_;
  char_config* current_ = nullptr;
  int system_audio_enable_ = 1;
  char_config_font_defaults font_defaults_;
  kx_config_listener silent_listener_;
  kx_config_listener* listener_;
  std::vector<std::string> notices_;
  std::vector<std::string> notices_given_;
};

// The process-wide instance, created on first use.
KxConfig& kx_config();
