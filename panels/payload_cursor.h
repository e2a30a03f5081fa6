// Reads the blank-separated words of a tag's payload once, left to right,
// without copying: numbers the way the C library's atoi reads them (but
// saturated to the int range), strict integers, and the rest of the text.
// The panels' payload parsers share it so each byte is looked at once.
#pragma once

#include <climits>
#include <cstdint>

class pelk_payload_cursor {
 public:
  // Words end at a blank, a tab, a line feed or the end. In line mode the
  // cursor stops at the first line feed (the group display's rows).
  explicit pelk_payload_cursor(const char* text, bool line_mode = false)
      : p_(text ? text : ""), line_mode_(line_mode) {}

  // True when only separators are left.
  bool at_end() {
    skip_separators();
    return ends_line(*p_);
  }

  // The next word read as atoi reads it (a word without leading digits is
  // 0). False when no word is left.
  bool next_atoi(int* value) {
    skip_separators();
    if (ends_line(*p_)) return false;
    *value = read_number();
    skip_word();
    return true;
  }

  // The next word when it starts with a digit, or a sign and a digit. False
  // (leaving the word unread) otherwise.
  bool next_integer(int* value) {
    skip_separators();
    const char c = *p_;
    const bool digit = c >= '0' && c <= '9';
    const bool sign = (c == '-' || c == '+') && p_[1] >= '0' && p_[1] <= '9';
    if (!digit && !sign) return false;
    *value = read_number();
    skip_word();
    return true;
  }

  // The next word: [*start, *end). False when none is left.
  bool next_word(const char** start, const char** end) {
    skip_separators();
    if (ends_line(*p_)) return false;
    *start = p_;
    skip_word();
    *end = p_;
    return true;
  }

  // What follows the separators after the last word read (to the end of
  // the line in line mode). Never null.
  const char* rest() {
    skip_separators();
    return p_;
  }
  // End of the current line (the line feed or the terminating zero).
  const char* line_end() const {
    const char* q = p_;
    while (*q && !(line_mode_ && *q == '\n')) q++;
    return q;
  }

 private:
  static bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }
  bool ends_line(char c) const { return c == 0 || (line_mode_ && c == '\n'); }
  void skip_separators() {
    while (*p_ && is_separator(*p_) && !(line_mode_ && *p_ == '\n')) p_++;
  }
  void skip_word() {
    while (*p_ && !is_separator(*p_)) p_++;
  }
  // Optional sign and digits at p_ (p_ moves past them), saturated.
  int read_number() {
    bool negative = false;
    if (*p_ == '-' || *p_ == '+') {
      negative = *p_ == '-';
      p_++;
    }
    int64_t v = 0;
    while (*p_ >= '0' && *p_ <= '9') {
      if (v <= int64_t(INT_MAX) + 1) v = v * 10 + (*p_ - '0');
      p_++;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
  }

  const char* p_;
  bool line_mode_;
};
