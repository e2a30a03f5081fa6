/*
 * Reads button records out of tag and payload strings, splits a key's text into two lines and
 * works out where each button sits. Both record parsers take the number first through
 * pelk_button_number and look at the payload only once the number is in range. No function here
 * keeps state between calls: results come back as values or through the caller's arrays, so the
 * calls need no order among themselves.
 */
#include "panels/button_bars_core.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "panels/glyph_set.h"

namespace {

bool is_split_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// At most pelk_button_text_max bytes of [text, text + length).
std::string cut_text(const char* text, size_t length) {
  return std::string(text, std::min(length, size_t(pelk_button_text_max)));
}

}  // namespace

int pelk_button_number(const char* tag, int prefix_length, const char** rest) {
  const char* p = tag ? tag : "";
  // strnlen stops at the terminator, so a tag shorter than its prefix is not stepped past: "b"
  // with prefix length 2 moves one character and yields 0.
  const int len = int(strnlen(p, size_t(prefix_length)));
  p += len;
  // atoi's own rules: leading white space, an optional sign, digits.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    // Stops growing once past INT_MAX, so value peaks at 21474836479 and cannot overflow; the
    // remaining digits are still consumed, which leaves rest behind the whole number.
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
    p++;
  }
  if (rest) *rest = p;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

pelk_fkey_record pelk_parse_fkey_record(const char* tag, const char* payload) {
  pelk_fkey_record r;
  r.number = pelk_button_number(tag, 2, nullptr);
  if (r.number >= 1 && r.number <= pelk_fkey_count) {
    r.kind = PELK_FKEY_SET;
  } else {
    r.kind = r.number >= 9 && r.number <= 12 ? PELK_FKEY_IGNORE : PELK_FKEY_BOGUS;
    return r;
  }
  const char* p = payload ? payload : "";
  while (*p == '\n') p++;
  // "\n\nheal\nx" gives "heal"; a payload of line feeds alone gives empty text but stays
  // PELK_FKEY_SET.
  r.text = cut_text(p, strcspn(p, "\n"));
  return r;
}

pelk_hint_record pelk_parse_hint_record(const char* tag, const char* payload) {
  pelk_hint_record r;
  const char* rest = nullptr;
  r.number = pelk_button_number(tag, 1, &rest);
  if (r.number < 1 || r.number > pelk_hint_count) {
    r.kind = PELK_HINT_BOGUS;
    return r;
  }
  // Tested after the range, so "b3t" is ignored while "b13t" is bogus.
  if (*rest == 't') {
    r.kind = PELK_HINT_IGNORE;
    return r;
  }
  const char* p = payload ? payload : "";
  const size_t first = strcspn(p, "\n");
  r.label = cut_text(p, first);
  // Later line feeds stay in the command: "Go\nnorth\neast" gives label "Go" and command
  // "north\neast".
  if (p[first] == '\n') r.command = cut_text(p + first + 1, strlen(p + first + 1));
  r.kind = r.command.empty() ? PELK_HINT_CLEAR : PELK_HINT_SET;
  return r;
}

bool pelk_is_client_command(const char* line) {
  if (!line) return false;
  while (*line == ' ' || *line == '\t' || *line == '\n' || *line == '\r') line++;
  return line[0] == '/' && line[1] == '/';
}

pelk_fkey_lines pelk_split_fkey_text(const pelk_glyph_set& font, const char* text, int width) {
  pelk_fkey_lines out;
  if (!text || !*text) return out;
  const int length = int(strlen(text));
  const int n = std::min(fit_chars(font, text, width), length);
  int word = 0;
  while (word < length && !is_split_blank(text[word])) word++;

  const char* second = nullptr;
  // The first word alone is too wide: its tail is dropped, not carried over. With n = 4,
  // "inventory list" gives "inve" and " list".
  if (word > n) {
    out.line1.assign(text, size_t(n));
    second = text + word;
  } else if (length == n) {
    out.line1 = text;
  } else {
    // Back from position n to a blank, never before the start of the text,
    // then over the whole run of blanks.
    int p = n;
    while (p > 0 && !is_split_blank(text[p])) p--;
    // p stays on the last blank while end backs over the run. With n = 7, "cast  heal" has p = 5
    // and end = 4, giving "cast" and "heal".
    int end = p;
    while (end > 0 && is_split_blank(text[end - 1])) end--;
    out.line1.assign(text, size_t(end));
    second = text + (is_split_blank(text[p]) ? p + 1 : p);
  }

  if (second && *second) {
    int m = std::min(fit_chars(font, second, width), 98);
    // Keeps assign from reading past the terminator, whatever count fit_chars returned.
    m = int(strnlen(second, size_t(m)));
    out.line2.assign(second, size_t(m));
    for (int i = 0; i < 3 && out.line2.size() >= 2 && out.line2.back() == ' '; i++)
      out.line2.pop_back();
  }
  for (std::string* s : {&out.line1, &out.line2})
    for (char& c : *s)
      if (c == '\t' || c == '\n') c = ' ';
  return out;
}

pelk_rect pelk_fkey_rect(int x, int y, int h, int index) {
  // With h = 30 the side is 25 and the step 28, so index 2 starts at x + 59.
  const int s = std::max(1, h - 5);
  pelk_rect r;
  r.x = x + 3 + index * (s + 3);
  r.y = y + 3;
  r.width = s;
  r.height = s;
  return r;
}

int pelk_hint_layout(int x, int y, const bool enabled[pelk_hint_count],
                     pelk_rect out[pelk_hint_count]) {
  int placed = 0;
  // With y = 0 and buttons 1, 2 and 4 enabled, the tops are 16, 49 and 98; a disabled button takes
  // no room of its own.
  for (int i = 0; i < pelk_hint_count; i++) {
    if (!enabled[i]) continue;
    // A gap opens each block of enabled buttons.
    if (i == 0 || !enabled[i - 1]) y += 16;
    out[i].x = x;
    out[i].y = y;
    out[i].width = pelk_button_column_width;
    out[i].height = 26;
    y += 33;
    placed++;
  }
  return placed;
}

pelk_rect pelk_popup_bar_rect(int x, int y, int h, int index) {
  const int side = std::max(1, h - 7);
  pelk_rect r;
  r.x = x + 4 + index * (side + 4);
  r.y = y + 4;
  r.width = side;
  r.height = side;
  return r;
}

// The position in this table is the button index used by the functions below, and
// pelk_direction_out relies on Out staying at 4.
const pelk_direction_def pelk_direction_defs[pelk_direction_count] = {
    {"NW", "nwest", 128, 0, 0}, {"N", "north", 1, 1, 0},       {"NE", "neast", 2, 2, 0},
    {"W", "west", 64, 0, 1},    {"Out", "out", 0, 1, 1},       {"E", "east", 4, 2, 1},
    {"SW", "swest", 32, 0, 2},  {"S", "south", 16, 1, 2},      {"SE", "seast", 8, 2, 2},
    {"Up", "up", 256, -1, -1},  {"Down", "down", 512, -1, -1},
};

bool pelk_direction_lit(int index, int exits) {
  if (index < 0 || index >= pelk_direction_count) return false;
  const int bit = pelk_direction_defs[index].exit_bit;
  return bit == 0 || (exits & bit) != 0;
}

pelk_rect pelk_direction_rect(int x, int y, int index) {
  pelk_rect r;
  // Clamped, so a negative index gets NW's place and one past the end gets Down's.
  const pelk_direction_def& d =
      pelk_direction_defs[std::max(0, std::min(index, pelk_direction_count - 1))];
  if (d.column < 0) {
    // Down on the left, Up on the right, above the pad.
    r.x = d.exit_bit == 512 ? x : x + 49;
    r.y = y;
    r.width = 48;
    r.height = 31;
    return r;
  }
  r.x = x + 33 * d.column;
  // The extra 33 clears the Up and Down row. S, in column 1 and row 2, lands at x + 33, y + 99 and
  // ends at y + 130.
  r.y = y + 33 + 33 * d.row;
  r.width = 31;
  r.height = 31;
  return r;
}
