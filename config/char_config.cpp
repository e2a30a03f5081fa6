// The character record's file form and its load check, read off the table
// of settings.
#include "config/char_config.h"

#include <strings.h>

#include <cstdio>

#include "config/char_settings.h"
#include "config/config_xml.h"

// Rows and the kx_setting enum are expanded from the same list, so row order equals id order and
// kx_settings can be indexed by id. read_char_config relies on this.
const kx_setting_info kx_settings[KX_SETTING_COUNT] = {
#define KX_SETTING(ID, field, element, default_value, check, menu, command, report, does) \
  {KX_SET_##ID, element, &char_config::field, default_value, check, menu, command, report, does},
#include "config/char_settings.def"
};

// The kind is tested as well as the number because a radio row keeps a group number in the same
// field. The result for no match is not a valid index into the table.
kx_setting kx_setting_of_check_item(int menu_id) {
  for (const auto& s : kx_settings) {
    if (s.menu.kind == kx_menu_ref::check_item && s.menu.id == menu_id) return s.id;
  }
  return KX_SETTING_COUNT;
}

namespace {

// Elements of older files and what they store.
struct older_key {
  const char* element;
  kx_setting id;
  // Stored when the old value is nonzero; if_clear is stored when it is zero. Either may be
  // kx_keep_value, which leaves the setting untouched.
  int if_set;
  int if_clear;
};

const older_key older_keys[] = {
#define KX_OLDER_KEY(element, ID, if_set, if_clear) {element, KX_SET_##ID, if_set, if_clear},
#include "config/char_settings.def"
};

constexpr int text_limit = config_xml_text_limit;

// When the read fails, out keeps what it held before. Longer text is cut to limit bytes.
void read_text_value(pelk_xml_reader& r, std::string& out, size_t limit) {
  char value[text_limit];
  if (r.read_data(value, sizeof(value))) {
    out = value;
    if (out.size() > limit) out.resize(limit);
  }
}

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

// Moves the parts to keep into a default record and then takes that record over. Whatever is not
// carried across here is reset, including dirty, which becomes true, and changed_this_run, which
// becomes false.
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
  // A bit check, for example, keeps only the lowest bit: a stored 3 becomes 1 and a stored 2
  // becomes 0.
  for (const auto& s : kx_settings) this->*s.field = s.check.apply(this->*s.field);
}

void write_char_config(pelk_xml_writer& w, const char_config& c) {
  w.write_tag("single_config", 1, nullptr);
  write_text_value(w, "name", c.name.c_str());
// The two macros turn the settings list into write calls, so the file order follows the list.
#define KX_TEXT(field, element) write_text_value(w, element, c.field.c_str());
#define KX_SETTING(ID, field, element, ...) write_int_value(w, element, c.field);
#include "config/char_settings.def"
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

// Each branch deals with its element's content and returns; a tag that matches nothing reaches the
// final skip_data. Current names are tried before older ones, so a current name wins if both lists
// hold it.
void read_char_config(pelk_xml_reader& r, char_config& c) {
  read_children(r, [&](const char* tag) {
    if (!strcasecmp(tag, "name")) return read_text_value(r, c.name, text_limit - 1);
#define KX_TEXT(field, element) \
  if (!strcasecmp(tag, element)) return read_text_value(r, c.field, text_limit - 1);
#include "config/char_settings.def"
    for (const auto& s : kx_settings) {
      if (!strcasecmp(tag, s.element)) {
        r.read_data(&(c.*s.field));
        return;
      }
    }
    for (const auto& k : older_keys) {
      if (strcasecmp(tag, k.element)) continue;
      int value = 0;
      if (r.read_data(&value)) {
        const int stored = value ? k.if_set : k.if_clear;
        // An older key has no field of its own; its id picks the row whose field receives the
        // value.
        if (stored != kx_keep_value) c.*kx_settings[k.id].field = stored;
      }
      return;
    }
    if (!strcasecmp(tag, "popup_window_list")) {
      read_children(r, [&](const char* child) {
        // Popups past the limit are still skipped element by element, so the reader stays in step
        // with the file. The count covers the whole record, even if the list element occurs twice.
        if (strcasecmp(child, "single_popup_window") || c.popup_window_list.size() >= max_popups) {
          r.skip_data();
          return;
        }
        // A fresh popup for each element, so values missing from the file keep their defaults,
        // such as 48 for x and y.
        single_popup_window p;
        read_popup(r, p);
        c.popup_window_list.push_back(std::move(p));
      });
      return;
    }
    r.skip_data();
  });
}

bool char_config_name_is_safe(const std::string& name) {
  // The longest suffix, ".cfg.tmp", has 8 bytes, and 247 + 8 = 255.
  if (name.empty() || name.size() > char_config_max_name_length) return false;
  // Refuses two dots in a row anywhere, so "a..b" fails while "a.b" passes.
  if (name.find("..") != std::string::npos) return false;
  for (unsigned char ch : name) {
    if (ch == '/' || ch == '\\' || ch == ':' || ch < 32 || ch > 126) return false;
  }
  return true;
}
