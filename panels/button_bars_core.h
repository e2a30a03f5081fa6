// The window-free half of the function-key, hint and direction button
// bars: reading the server's button records, splitting a function key's
// text into its two lines, and where each bar puts its buttons.
#pragma once

#include <string>

#include "panels/rect.h"

class pelk_glyph_set;

// ---- records ----------------------------------------------------------------

// The number after a tag's prefix ("bf" or "b"), read the way atoi reads it
// but saturating at the int range instead of overflowing. *rest (may be
// null) receives the first character after the digits.
int pelk_button_number(const char* tag, int prefix_length, const char** rest);

// Longest text a button keeps (label, command, function-key text).
constexpr int pelk_button_text_max = 400;

enum pelk_fkey_record_kind {
  PELK_FKEY_SET,     // number 1..8: text (may be empty, which clears the key)
  PELK_FKEY_IGNORE,  // 9..12: keys the bar does not show
  PELK_FKEY_BOGUS,   // anything else: log and ignore
};

struct pelk_fkey_record {
  pelk_fkey_record_kind kind = PELK_FKEY_BOGUS;
  int number = 0;
  std::string text;  // first line after leading line feeds, at most 400
};

// tag is "bf" + number.
pelk_fkey_record pelk_parse_fkey_record(const char* tag, const char* payload);

enum pelk_hint_record_kind {
  PELK_HINT_SET,     // label and command
  PELK_HINT_CLEAR,   // no command: the button is cleared
  PELK_HINT_IGNORE,  // "b" + number + "t": not a button record
  PELK_HINT_BOGUS,   // number outside 1..12: log and ignore
};

struct pelk_hint_record {
  pelk_hint_record_kind kind = PELK_HINT_BOGUS;
  int number = 0;
  std::string label;    // first line, at most 400
  std::string command;  // everything after the first line feed, at most 400
};

// tag is "b" + number.
pelk_hint_record pelk_parse_hint_record(const char* tag, const char* payload);

// A line that the server defined (a hint button's or a popup's command)
// must never run one of the client's own "//" commands.
bool pelk_is_client_command(const char* line);

// ---- function keys -------------------------------------------------------------

struct pelk_fkey_lines {
  std::string line1;
  std::string line2;
};

// Splits text to fit a button width wide in font (tabs and line feeds
// become blanks in both lines).
pelk_fkey_lines pelk_split_fkey_text(const pelk_glyph_set& font, const char* text, int width);

// ---- placement ------------------------------------------------------------------

constexpr int pelk_fkey_count = 8;
constexpr int pelk_hint_count = 12;
constexpr int pelk_direction_count = 11;
constexpr int pelk_button_column_width = 97;

// Function key i (0..7) in the bar's area: squares of side max(1, h - 5).
pelk_rect pelk_fkey_rect(int x, int y, int h, int index);

// Hint buttons: enabled[i] for buttons 1..12; out[i] is set for enabled
// buttons only. Returns how many were placed.
int pelk_hint_layout(int x, int y, const bool enabled[pelk_hint_count],
                     pelk_rect out[pelk_hint_count]);

// Popup bar: button i (0 = newest) in an area of height h.
pelk_rect pelk_popup_bar_rect(int x, int y, int h, int index);

// ---- direction pad ----------------------------------------------------------------

struct pelk_direction_def {
  const char* label;
  const char* command;
  int exit_bit;  // 0: always lit (Out)
  int column;    // grid position for the 3 by 3 pad; -1 for Up and Down
  int row;
};

// In the order NW N NE W Out E SW S SE Up Down.
extern const pelk_direction_def pelk_direction_defs[pelk_direction_count];
constexpr int pelk_direction_out = 4;

// Whether direction button i is lit for an exits value (Out always).
bool pelk_direction_lit(int index, int exits);
pelk_rect pelk_direction_rect(int x, int y, int index);
