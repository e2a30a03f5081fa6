// The window-free half of the server's popup windows: the "window_create"
// record, the sizes and positions a window may take, the order Ctrl+1..9
// counts in, and the texts that become menu labels or settings.
#pragma once

#include <string>
#include <vector>

// ---- the record ----------------------------------------------------------------

enum pelk_popup_parse_result {
  PELK_POPUP_OK = 0,
  PELK_POPUP_NO_NAME,  // a line was not ended by '\n'
  PELK_POPUP_NO_TITLE,
  PELK_POPUP_NO_SIZE,
  PELK_POPUP_NO_COMMAND,
};

struct pelk_popup_definition {
  static constexpr int max_command = 400;
  static constexpr int max_columns = 400;
  static constexpr int max_rows = 200;

  std::string name;
  std::string title;
  int columns = 0;      // clamped to 1..max_columns
  int rows = 0;         // clamped to 1..max_rows
  std::string command;  // at most 400 characters
  bool noscroll = false;
  bool nowrap = false;
  bool menuonly = false;
};

// Five lines: name, title, "COLUMNS ROWS", command, options. The first four
// must end with '\n'; the options line may be empty and unterminated.
pelk_popup_parse_result pelk_parse_popup_definition(const char* payload,
                                                    pelk_popup_definition* out);

// The log line of a parse failure (the four "Error in ..." texts), null for
// PELK_POPUP_OK.
const char* pelk_popup_parse_error_text(pelk_popup_parse_result result);

// ---- sizes and positions -----------------------------------------------------------

// Client size of a window of columns by rows characters: the widest glyph
// times the columns, rows and a half of line height.
void pelk_popup_client_size(int columns, int rows, int glyph_width, int line_height, int* width,
                            int* height);

// A saved outer pixel size is used only when both sides are positive; it is
// then clamped to the display.
bool pelk_popup_saved_size_usable(int width, int height);
int pelk_clamp_popup_side(int side, int display_side);

// Position of a window being opened: a coordinate too near a display edge
// becomes 48. Reports which were corrected.
struct pelk_popup_position {
  int x = 48;
  int y = 48;
  bool x_reset = false;
  bool y_reset = false;
};
pelk_popup_position pelk_correct_popup_position(int x, int y, int width, int display_width,
                                                int display_height);

// ---- names -------------------------------------------------------------------------

// Menu label of a name or title: '&' doubled so it shows instead of marking
// a mnemonic, tabs (which would start an accelerator) and other control
// characters shown as blanks, bytes beyond ASCII as '.'.
std::string pelk_popup_menu_label(const std::string& text);

// Whether a popup name can be written to the character file and read back
// (printable ASCII only, as the settings reader accepts).
bool pelk_popup_name_saveable(const std::string& name);

// Popup names are kept at this many characters in the saved records.
constexpr int pelk_popup_record_name_max = 99;

// ---- the list of popups -------------------------------------------------------------

// Which popups exist, in the two lists the manager keeps (bar buttons and
// menu-only ones, each newest first), each with the menu id it was given
// (0 when it got none). The windows themselves are the caller's; entries
// carry the caller's key.
class pelk_popup_list {
 public:
  // Each popup is a top-level window with a display and a button: a server
  // must not make them without end.
  static constexpr size_t max_popups = 64;

  struct entry {
    std::string name;
    bool menu_only = false;
    int menu_id = 0;
    int key = 0;  // the caller's handle
  };

  // Adds at the head of its list; false (nothing added) when the name
  // exists already or the list is full.
  bool add(const std::string& name, bool menu_only, int menu_id, int key);
  void clear();

  const entry* find_name(const std::string& name) const;
  const entry* find_menu_id(int menu_id) const;
  const entry* find_key(int key) const;
  // n counts from 1 over the bar list and then the menu-only list.
  const entry* at_index(int n) const;
  // Every entry, bar list first, each newest first.
  std::vector<const entry*> in_order() const;
  // Bar entries only, newest first (the button bar's order).
  std::vector<const entry*> bar() const;
  size_t size() const { return bar_.size() + menu_only_.size(); }
  bool full() const { return size() >= max_popups; }

 private:
  std::vector<entry> bar_;        // newest last; read backwards
  std::vector<entry> menu_only_;  // newest last
};
