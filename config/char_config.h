// One character's display settings and the saved popup window positions,
// with their file form (element "single_config").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class pelk_xml_reader;
class pelk_xml_writer;

// Saved geometry of one popup window.
struct single_popup_window {
  static constexpr int max_name_length = 99;
  std::string name;
  int x = 48;
  int y = 48;
  // The sizes the server asked for; kept in memory only.
  int default_width = 0;
  int default_height = 0;
  int width = 0;
  int height = 0;
};

// The fields come from config/char_settings.def: a std::string per text
// row, an int with its default per setting row, in file order.
struct char_config {
  std::string name;
#define KX_TEXT(field, element) std::string field;
#define KX_SETTING(ID, field, element, default_value, ...) int field = default_value;
#include "config/char_settings.def"
  // Newest first.
  std::vector<single_popup_window> popup_window_list;
  // In memory only. dirty: differs from the file (a new record has none
  // yet), so the next save writes it. changed_this_run: the player changed
  // it or played it (typed a command while it was current), so it stays
  // loaded when another character becomes current; a record only the
  // server changed goes then, unsaved.
  bool dirty = true;
  bool changed_this_run = false;

  // Every setting back to its default; name, fonts and popups stay.
  void reset_settings();
  // Corrects values a file may hold out of range.
  void apply_load_check();
};

// Fonts a fresh record starts with: the client's current main and small
// label fonts (native description and point size).
struct char_config_font_defaults {
  std::string font;
  int font_size = 9;
  std::string button_font;
  int button_font_size = 6;
};

// Writes the "single_config" element and its popup list.
void write_char_config(pelk_xml_writer& writer, const char_config& record);

// Reads the body of a "single_config" element whose opening tag has been
// read, into record (which the caller has set to defaults). Applies no
// check. Unknown elements are skipped, older keys understood.
void read_char_config(pelk_xml_reader& reader, char_config& record);

// Longest name whose file names (name + ".cfg" and, while it is saved,
// name + ".cfg.tmp") fit the usual 255-byte limit of a directory entry.
constexpr size_t char_config_max_name_length = 247;

// A name that can safely become part of a file name and that the reader
// loads back from that file: not empty, at most char_config_max_name_length
// bytes, only printable ASCII (the XML reader refuses everything else), no
// path separators, no drive colon, no "..".
bool char_config_name_is_safe(const std::string& name);
