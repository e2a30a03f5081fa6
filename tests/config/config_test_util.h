// Helpers for the configuration tests: a private application-data folder
// with the configuration directory set up in it and a listener that records
// what the settings asked of the windows. File helpers and the debug-log
// capture are the shared ones in tests/support.
#pragma once

#include <ftw.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "config/char_config.h"
#include "config/config_listener.h"
#include "support/config_directory.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

// A test_dir that can also list what was written into it.
class temp_folder : public test_dir {
 public:
  // Every file below the folder, relative to it.
  std::vector<std::string> list() const {
    found_.clear();
    prefix_ = path().size() + 1;
    nftw(path().c_str(), collect, 16, FTW_PHYS);
    return found_;
  }

 private:
  static int collect(const char* p, const struct stat*, int type, struct FTW*) {
    if (type == FTW_F) found_.push_back(std::string(p).substr(prefix_));
    return 0;
  }
  static inline std::vector<std::string> found_;
  static inline size_t prefix_ = 0;
};

// APPDATA points at a fresh folder and the configuration directory
// ("Vornhold" in it) is set up for the lifetime of the object.
class config_env {
 public:
  config_env() {
    pelk_client_forget_config_directory();
    pelk_client_set_up_config_directory("Vornhold");
  }
  ~config_env() { pelk_client_forget_config_directory(); }
  config_env(const config_env&) = delete;
  config_env& operator=(const config_env&) = delete;

  std::string dir() const { return folder_.path() + "/Vornhold"; }
  std::string char_file(const std::string& name) const {
    return dir() + "/char_configs/" + name + ".cfg";
  }
  const temp_folder& folder() const { return folder_; }

 private:
  temp_folder folder_;
  scoped_env appdata_{"APPDATA",
                      folder_.path().c_str()};  // restored after the directory is forgotten
};

// Records every request as a short text, e.g. "menu 11 1", "relayout".
class recording_listener : public kx_config_listener {
 public:
  std::vector<std::string> calls;
  bool connected = false;
  int audio_starts = 0;
  bool audio_works = false;

  void set_menu_check(int id, bool checked) override {
    add("menu " + std::to_string(id) + " " + (checked ? "1" : "0"));
  }
  void enable_menu(int id, bool enabled) override {
    add("enable " + std::to_string(id) + " " + (enabled ? "1" : "0"));
  }
  void relayout() override { add("relayout"); }
  void repaint() override { add("repaint"); }
  void status_report_pending() override { add("status"); }
  void apply_layout_mode() override { add("layout_mode"); }
  void apply_themes(bool force) override { add(std::string("themes ") + (force ? "1" : "0")); }
  void apply_text_font() override { add("text_font"); }
  void apply_button_font() override { add("button_font"); }
  void apply_fonts(const char* font, int size, const char* button_font, int button_size) override {
    add("fonts '" + std::string(font) + "' " + std::to_string(size) + " '" + button_font + "' " +
        std::to_string(button_size));
  }
  bool is_connected() override { return connected; }
  void show_status_bar(bool shown) override {
    add(std::string("status_bar ") + (shown ? "1" : "0"));
  }
  void show_sky_bar(bool shown) override { add(std::string("sky_bar ") + (shown ? "1" : "0")); }
  void set_vitals_bars(bool hp, bool exp, bool enemy) override {
    add(std::string("vitals ") + (hp ? "1" : "0") + (exp ? "1" : "0") + (enemy ? "1" : "0"));
  }
  void show_vitals_display(bool shown) override {
    add(std::string("show_vitals ") + (shown ? "1" : "0"));
  }
  void hide_group_display() override { add("hide_group"); }
  void set_main_scrollbar(bool shown) override {
    add(std::string("scrollbar ") + (shown ? "1" : "0"));
  }
  void enable_channel_window(bool on) override { add(std::string("channel ") + (on ? "1" : "0")); }
  void set_automap_size(int size) override { add("automap_size " + std::to_string(size)); }
  void show_automap(bool shown, bool docked) override {
    add(std::string("automap ") + (shown ? "1" : "0") + (docked ? "1" : "0"));
  }
  int start_audio() override {
    audio_starts++;
    add("start_audio");
    return audio_works ? 1 : 0;
  }
  void stop_audio() override { add("stop_audio"); }

  std::string joined() const {
    std::string s;
    for (const auto& c : calls) s += (s.empty() ? "" : ", ") + c;
    return s;
  }

 private:
  void add(const std::string& s) { calls.push_back(s); }
};

// A record with every setting away from its default.
inline char_config unusual_record(const std::string& name) {
  char_config c;
  c.name = name;
  c.font = "Monospace Bold 12 <&>";
  c.font_size = 12;
  c.button_font = "Sans 7";
  c.button_font_size = 7;
  c.keypad_walking = 0;
  c.url_hotlinking = 0;
  c.compact_mode = 1;
  c.cmd_pushthrough = 1;
  c.local_echo = 0;
  c.cmd_separator = 0;
  c.hint_button_enable = 0;
  c.direction_button_enable = 1;
  c.fkey_button_display = 1;
  c.button_tooltips = 1;
  c.status_bar = 0;
  c.sky_bar = 0;
  c.exp_display = 0;
  c.hpbar_enable = 0;
  c.hp_display = 1;
  c.enemy_hpbar_enable = 0;
  c.enemy_hp_display = 0;
  c.group_status_display = 2;
  c.group_status_inverted_bars = 0;
  c.popup_display = 0;
  c.locking_scrollback_enable = 1;
  c.mw_scrollbar_enable = 0;
  c.current_layout = 1;
  c.current_theme = 70;
  c.current_background_theme = 90;
  c.font_colors_setting = 3;
  c.theme_bg_setting = 5;
  c.automap_docked = 0;
  c.automap_display = 0;
  c.automap_size = 15;
  c.input_height = 60;
  c.channel_window_enable = 1;
  c.channel_window_height = 40;
  c.channel_window_dupe = 0;
  c.colorflash_enable = 0;
  c.split_scrollback = 1;
  c.speak_incoming_text = 1;
  single_popup_window a;
  a.name = "who";
  a.x = 10;
  a.y = 20;
  a.width = 300;
  a.height = 200;
  single_popup_window b;
  b.name = "inventory";
  b.x = -5;
  b.y = 7;
  c.popup_window_list = {a, b};
  return c;
}
