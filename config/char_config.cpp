/*
 * Writes one character's settings as XML, reads them back and brings the loaded numbers into
 * range. A table that pairs tag names with members drives both directions, so most integer
 * settings need one row there and no code of their own. Reading goes by tag name, ignores case and
 * order, and passes over tags it doesn't know. It stores numbers as they come, so
 * apply_load_check() has to run after read_char_config() before the values are relied on.
 */
#include "config/char_config.h"

#include <strings.h>

#include <cstdio>

#include "config/config_xml.h"

namespace {

// The int settings in file order, between "button_font_size" and the popup
// list.
struct int_key {
  // The tag in the file. If it is renamed, the value in existing files is skipped as unknown and
  // the setting keeps what it had.
  const char* name;
  int char_config::*field;
};

// The order here decides only the order of writing; reading searches by name. A setting that is a
// plain on/off flag also needs an entry in bit_fields below to be masked after a load.
const int_key int_keys[] = {
    {"keypad_walking", &char_config::keypad_walking},
    {"url_hotlinking", &char_config::url_hotlinking},
    {"compact_mode", &char_config::compact_mode},
    {"local_echo", &char_config::local_echo},
    {"cmd_separator", &char_config::cmd_separator},
    {"cmd_pushthrough", &char_config::cmd_pushthrough},
    {"hint_button_enable", &char_config::hint_button_enable},
    {"direction_button_enable", &char_config::direction_button_enable},
    {"fkey_button_display", &char_config::fkey_button_display},
    {"button_tooltips", &char_config::button_tooltips},
    {"status_bar", &char_config::status_bar},
    {"sky_bar", &char_config::sky_bar},
    {"exp_display", &char_config::exp_display},
    {"hpbar_enable", &char_config::hpbar_enable},
    {"hp_display", &char_config::hp_display},
    {"enemy_hpbar_enable", &char_config::enemy_hpbar_enable},
    {"enemy_hp_display", &char_config::enemy_hp_display},
    {"group_status_display", &char_config::group_status_display},
    {"group_status_inverted_bars", &char_config::group_status_inverted_bars},
    {"popup_display", &char_config::popup_display},
    {"locking_scrollback_enable", &char_config::locking_scrollback_enable},
    {"mw_scrollbar_enable", &char_config::mw_scrollbar_enable},
    {"current_layout", &char_config::current_layout},
    {"current_theme", &char_config::current_theme},
    {"current_background_theme", &char_config::current_background_theme},
    {"font_colors_setting", &char_config::font_colors_setting},
    {"theme_bg_setting", &char_config::theme_bg_setting},
    {"automap_docked", &char_config::automap_docked},
    {"automap_display", &char_config::automap_display},
    {"automap_size", &char_config::automap_size},
    {"input_height", &char_config::input_height},
    {"channel_window_enable", &char_config::channel_window_enable},
    {"channel_window_height", &char_config::channel_window_height},
    {"channel_window_dupe", &char_config::channel_window_dupe},
    {"colorflash_enable", &char_config::colorflash_enable},
};

// Flags that keep only their lowest bit after a load.
int char_config::*const bit_fields[] = {
    &char_config::keypad_walking,          &char_config::url_hotlinking,
    &char_config::compact_mode,            &char_config::cmd_pushthrough,
    &char_config::local_echo,              &char_config::cmd_separator,
    &char_config::hint_button_enable,      &char_config::direction_button_enable,
    &char_config::fkey_button_display,     &char_config::button_tooltips,
    &char_config::status_bar,              &char_config::sky_bar,
    &char_config::exp_display,             &char_config::hpbar_enable,
    &char_config::hp_display,              &char_config::enemy_hpbar_enable,
    &char_config::enemy_hp_display,        &char_config::group_status_inverted_bars,
    &char_config::popup_display,           &char_config::locking_scrollback_enable,
    &char_config::mw_scrollbar_enable,     &char_config::automap_docked,
    &char_config::automap_display,         &char_config::channel_window_enable,
    &char_config::channel_window_dupe,     &char_config::colorflash_enable,
};

// Size of the read buffer with its terminating zero, which is why the callers below allow
// text_limit - 1 characters.
constexpr int text_limit = config_xml_text_limit;

// Both bounds are allowed. A value outside them is replaced by the fallback, not by the nearer
// bound: 151 against 2 to 150 with fallback 10 gives 10.
int in_range(int value, int low, int high, int otherwise) {
  return value >= low && value <= high ? value : otherwise;
}

// Leaves out unchanged when the read fails, and cuts longer text to limit bytes.
void read_text_value(pelk_xml_reader& r, std::string& out, size_t limit) {
  char value[text_limit];
  if (r.read_data(value, sizeof(value))) {
    out = value;
    if (out.size() > limit) out.resize(limit);
  }
}

// A field whose tag is absent keeps the value p came with. Unknown children are passed over, so
// extra tags don't stop the load.
void read_popup(pelk_xml_reader& r, single_popup_window& p) {
  read_children(r, [&](const char* tag) {
    if (!strcasecmp(tag, "name")) read_text_value(r, p.name, single_popup_window::max_name_length);
    else if (!strcasecmp(tag, "x")) r.read_data(&p.x);
    else if (!strcasecmp(tag, "y")) r.read_data(&p.y);
    else if (!strcasecmp(tag, "width")) r.read_data(&p.width);
    else if (!strcasecmp(tag, "height")) r.read_data(&p.height);
    else r.skip_data();
  });
}

// Popup records of one character; more than this only comes from a damaged
// or hostile file.
constexpr size_t max_popups = 256;

}  // namespace

// Puts everything back to its default except the name, the two fonts with their sizes and the
// popup list. These are moved into a fresh object, which then replaces this one. A new member is
// therefore reset unless it is carried over here.
void char_config::reset_settings() {
  char_config fresh;
  fresh.name = std::move(name);
  fresh.font = std::move(font);
  fresh.font_size = font_size;
  fresh.button_font = std::move(button_font);
  fresh.button_font_size = button_font_size;
  fresh.popup_window_list = std::move(popup_window_list);
  *this = std::move(fresh);
}

void char_config::apply_load_check() {
  // Keeps the lowest bit, not the truth value: 3 becomes 1, but 2 becomes 0. Settings with more
  // than two values must stay out of that list and get a range below.
  for (auto field : bit_fields) this->*field &= 1;
  font_size = in_range(font_size, 2, 150, 10);
  group_status_display = in_range(group_status_display, 0, 2, 0);
  // Unlike its neighbours this one goes to the nearer bound: -4 becomes 0 and 7 becomes 2.
  current_layout = current_layout < 0 ? 0 : current_layout > 2 ? 2 : current_layout;
  font_colors_setting = in_range(font_colors_setting, 0, 3, 0);
  // The fallback is 3, not the lower bound, so a stored 9 becomes 3.
  theme_bg_setting = in_range(theme_bg_setting, 0, 5, 3);
  automap_size = in_range(automap_size, 1, 400, 11);
  input_height = in_range(input_height, 24, 800, 48);
  channel_window_height = in_range(channel_window_height, 10, 80, 25);
}

// The writer puts out values as they are, without a range check. Each opened tag is closed by an
// end_tag of the same name, inner ones first, and the popup list is written even when it is empty.
void write_char_config(pelk_xml_writer& w, const char_config& c) {
  w.write_tag("single_config", 1, nullptr);
  write_text_value(w, "name", c.name.c_str());
  write_text_value(w, "font", c.font.c_str());
  write_int_value(w, "font_size", c.font_size);
  write_text_value(w, "button_font", c.button_font.c_str());
  write_int_value(w, "button_font_size", c.button_font_size);
  for (const auto& k : int_keys) write_int_value(w, k.name, c.*k.field);
  w.write_tag("popup_window_list", 1, nullptr);
  for (const auto& p : c.popup_window_list) {
    w.write_tag("single_popup_window", 1, nullptr);
    write_text_value(w, "name", p.name.c_str());
    write_int_value(w, "x", p.x);
    write_int_value(w, "y", p.y);
    write_int_value(w, "width", p.width);
    write_int_value(w, "height", p.height);
    w.end_tag("single_popup_window", 1);
  }
  w.end_tag("popup_window_list", 1);
  w.end_tag("single_config", 1);
}

// Merges into c rather than replacing it: settings without a tag stay as they are, and popups are
// added behind those already in the list. The handler returns at the first tag that matches, so
// each element is handled once.
void read_char_config(pelk_xml_reader& r, char_config& c) {
  read_children(r, [&](const char* tag) {
    if (!strcasecmp(tag, "name")) return read_text_value(r, c.name, text_limit - 1);
    if (!strcasecmp(tag, "font")) return read_text_value(r, c.font, text_limit - 1);
    if (!strcasecmp(tag, "font_size")) { r.read_data(&c.font_size); return; }
    if (!strcasecmp(tag, "button_font")) return read_text_value(r, c.button_font, text_limit - 1);
    if (!strcasecmp(tag, "button_font_size")) { r.read_data(&c.button_font_size); return; }
    for (const auto& k : int_keys) {
      if (!strcasecmp(tag, k.name)) { r.read_data(&(c.*k.field)); return; }
    }
    int value = 0;
    // Accepted when reading but not written by write_char_config(). It can only choose layout 0 or
    // 1. If current_layout is also present, the later of the two in the file wins.
    if (!strcasecmp(tag, "use_new_layout")) {
      if (r.read_data(&value)) c.current_layout = value ? 1 : 0;
      return;
    }
    static const char* const old_colors[] = {"bright_color_display", "zmud_color_display", "gmud_color_display"};
    for (int i = 0; i < 3; i++) {
      if (!strcasecmp(tag, old_colors[i])) {
        // The position in the list gives the value: a nonzero "zmud_color_display" is at index 1
        // and stores 2. A zero changes nothing, so one switched-off flag doesn't undo another that
        // is on. With several on, the last in the file wins.
        if (r.read_data(&value) && value) c.font_colors_setting = i + 1;
        return;
      }
    }
    if (!strcasecmp(tag, "popup_window_list")) {
      read_children(r, [&](const char* child) {
        // strcasecmp is nonzero when the names differ, so this skips foreign tags as well as
        // popups beyond the limit. The first 256 are kept and the rest of the file is still read.
        if (strcasecmp(child, "single_popup_window") || c.popup_window_list.size() >= max_popups) {
          r.skip_data();
          return;
        }
        // A new object for each record, so that a missing field doesn't take its value from the
        // popup before.
        single_popup_window p;
        read_popup(r, p);
        c.popup_window_list.push_back(std::move(p));
      });
      return;
    }
    r.skip_data();
  });
}

// Accepts 1 to char_config_max_name_length bytes of printable ASCII, spaces included, without
// slashes, backslashes or colons. Single dots are allowed but two in a row are not: "a.b" passes
// and "a..b" fails.
bool char_config_name_is_safe(const std::string& name) {
  if (name.empty() || name.size() > char_config_max_name_length) return false;
  if (name.find("..") != std::string::npos) return false;
  // Read as unsigned, so the bytes of accented UTF-8 letters count as values above 126 and are
  // refused: 0xC3 is 195.
  for (unsigned char ch : name) {
    if (ch == '/' || ch == '\\' || ch == ':' || ch < 32 || ch > 126) return false;
  }
  return true;
}
