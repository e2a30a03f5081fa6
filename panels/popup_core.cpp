/*
 * Holds the popup rules that need no window: reading a definition, working out sizes and
 * positions, cleaning labels and keeping the list of popups. A definition is parsed into a local
 * object and handed over when all its required lines are present. The list keeps bar and menu-only
 * popups apart but treats their names as one set. Both parts are stored oldest first and presented
 * newest first.
 */
#include "panels/popup_core.h"

#include <algorithm>
#include <cstring>

#include "support/strings.h"

namespace {

// The line starting at *p up to '\n'; false when no '\n' ends it. *p moves
// past the line feed.
bool take_line(const char** p, std::string* line) {
  const char* end = strchr(*p, '\n');
  // Text without a closing line feed counts as missing, and *p stays where it was.
  if (!end) return false;
  line->assign(*p, size_t(end - *p));
  *p = end + 1;
  return true;
}

// If the limits cross, low wins.
int clamp(int v, int low, int high) { return std::max(low, std::min(v, high)); }

// atoi's reading, saturating instead of overflowing.
int read_int(const char* text) {
  int value = 0;
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') text++;
  return parse_int(text, &value) ? value : 0;
}

}  // namespace

// Needs four lines, each closed by a line feed: name, title, size, command. A fifth with options
// may follow, as in "map", "City Map", "40 12", "look", "noscroll". On an error out is left
// untouched.
pelk_popup_parse_result pelk_parse_popup_definition(const char* payload,
                                                    pelk_popup_definition* out) {
  pelk_popup_definition d;
  const char* p = payload ? payload : "";
  if (!take_line(&p, &d.name)) return PELK_POPUP_NO_NAME;
  if (!take_line(&p, &d.title)) return PELK_POPUP_NO_TITLE;
  std::string size;
  if (!take_line(&p, &size)) return PELK_POPUP_NO_SIZE;
  if (!take_line(&p, &d.command)) return PELK_POPUP_NO_COMMAND;
  // A long command is cut, not rejected.
  if (d.command.size() > size_t(pelk_popup_definition::max_command))
    d.command.resize(pelk_popup_definition::max_command);

  // A number that cannot be read counts as 0 and is raised to 1, so a bad size gives a tiny popup
  // and not an error.
  d.columns = clamp(read_int(size.c_str()), 1, pelk_popup_definition::max_columns);
  d.rows = clamp(read_int(next_arg(size.c_str())), 1, pelk_popup_definition::max_rows);

  // The options are the rest of the payload's first remaining line.
  const std::string options(p, strcspn(p, "\n"));
  // Unknown words are skipped, and the order of the options does not matter.
  for (const char* w = options.c_str(); w && *w; w = next_arg(w)) {
    if (word_equals(w, "noscroll")) d.noscroll = true;
    else if (word_equals(w, "nowrap")) d.nowrap = true;
    else if (word_equals(w, "menuonly")) d.menuonly = true;
  }
  if (out) *out = std::move(d);
  return PELK_POPUP_OK;
}

// Returns null for PELK_POPUP_OK, so check the result before printing the text.
const char* pelk_popup_parse_error_text(pelk_popup_parse_result result) {
  switch (result) {
    case PELK_POPUP_NO_NAME: return "Error in pelk_popup_manager::create_window(), no name.\n";
    case PELK_POPUP_NO_TITLE: return "Error in pelk_popup_manager::create_window(), no title.\n";
    case PELK_POPUP_NO_SIZE: return "Error in pelk_popup_manager::create_window(), no size.\n";
    case PELK_POPUP_NO_COMMAND:
      return "Error in pelk_popup_manager::create_window(), no command.\n";
    case PELK_POPUP_OK: break;
  }
  return nullptr;
}

void pelk_popup_client_size(int columns, int rows, int glyph_width, int line_height, int* width,
                            int* height) {
  columns = clamp(columns, 1, pelk_popup_definition::max_columns);
  rows = clamp(rows, 1, pelk_popup_definition::max_rows);
  glyph_width = clamp(glyph_width, 1, 512);
  line_height = clamp(line_height, 1, 512);
  if (width) *width = glyph_width * columns;
  // Adds half a line below the last row. Within the limits, 10 columns by 4 rows at 8 by 16 pixels
  // give 80 by 72.
  if (height) *height = rows * line_height + line_height / 2;
}

bool pelk_popup_saved_size_usable(int width, int height) { return width > 0 && height > 0; }

int pelk_clamp_popup_side(int side, int display_side) {
  // The inner bound keeps the range valid when the display reports a side of zero or less.
  return clamp(side, 1, std::max(1, display_side));
}

pelk_popup_position pelk_correct_popup_position(int x, int y, int width, int display_width,
                                                int display_height) {
  pelk_popup_position p;
  p.x = x;
  p.y = y;
  const long half = width / 2;
  // Keeps the window's horizontal middle on the display. For a width of 400 on a display of 1920,
  // x may run from -199 to 1719.
  if (long(x) < 1 - half || long(x) >= long(display_width) - half) {
    p.x = 48;
    p.x_reset = true;
  }
  // The top edge must be on the display, more than 20 pixels above its bottom: with a height of
  // 1080, y may be 0 to 1059. Each axis is reset on its own.
  if (y < 0 || long(y) >= long(display_height) - 20) {
    p.y = 48;
    p.y_reset = true;
  }
  return p;
}

std::string pelk_popup_menu_label(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    // Where char is signed, bytes above 127 would be negative and be taken for control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    // Menu labels treat a single ampersand as a shortcut mark and a tab as the start of an
    // accelerator, so "A&B", tab, "C" becomes "A&&B C".
    if (c == '&') out += "&&";
    else if (u < 32 || u == 127) out += ' ';
    else if (u > 127) out += '.';
    else out += c;
  }
  return out;
}

bool pelk_popup_name_saveable(const std::string& name) {
  // Accepts printable ASCII; an empty name passes too.
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) return false;
  }
  return true;
}

// ---- pelk_popup_list ----

bool pelk_popup_list::add(const std::string& name, bool menu_only, int menu_id, int key) {
  // A name already in either list is refused, but menu ids and keys are not checked for
  // duplicates.
  if (full() || find_name(name)) return false;
  entry e;
  e.name = name;
  e.menu_only = menu_only;
  e.menu_id = menu_id;
  e.key = key;
  (menu_only ? menu_only_ : bar_).push_back(std::move(e));
  return true;
}

void pelk_popup_list::clear() {
  bar_.clear();
  menu_only_.clear();
}

// The result points into the lists, so it must not be used after clear().
const pelk_popup_list::entry* pelk_popup_list::find_name(const std::string& name) const {
  for (const auto* list : {&bar_, &menu_only_})
    for (const entry& e : *list)
      if (e.name == name) return &e;
  return nullptr;
}

const pelk_popup_list::entry* pelk_popup_list::find_menu_id(int menu_id) const {
  // Zero stands for no menu id, so entries holding it cannot be found this way.
  if (menu_id == 0) return nullptr;
  for (const auto* list : {&bar_, &menu_only_})
    for (const entry& e : *list)
      if (e.menu_id == menu_id) return &e;
  return nullptr;
}

const pelk_popup_list::entry* pelk_popup_list::find_key(int key) const {
  // If several entries share a key, the bar comes before the menu-only list, and the oldest entry
  // wins within each.
  for (const auto* list : {&bar_, &menu_only_})
    for (const entry& e : *list)
      if (e.key == key) return &e;
  return nullptr;
}

// Counts from 1, newest first, through the bar and then the menu-only list. With A then B in the
// bar and C menu-only, 1 gives B, 2 gives A and 3 gives C.
const pelk_popup_list::entry* pelk_popup_list::at_index(int n) const {
  if (n <= 0) return nullptr;
  size_t i = size_t(n - 1);
  if (i < bar_.size()) return &bar_[bar_.size() - 1 - i];
  i -= bar_.size();
  if (i < menu_only_.size()) return &menu_only_[menu_only_.size() - 1 - i];
  return nullptr;
}

// Must keep the order of at_index(): element k here is at_index(k + 1).
std::vector<const pelk_popup_list::entry*> pelk_popup_list::in_order() const {
  std::vector<const entry*> out;
  out.reserve(size());
  for (auto it = bar_.rbegin(); it != bar_.rend(); ++it) out.push_back(&*it);
  for (auto it = menu_only_.rbegin(); it != menu_only_.rend(); ++it) out.push_back(&*it);
  return out;
}

std::vector<const pelk_popup_list::entry*> pelk_popup_list::bar() const {
  std::vector<const entry*> out;
  out.reserve(bar_.size());
  for (auto it = bar_.rbegin(); it != bar_.rend(); ++it) out.push_back(&*it);
  return out;
}
