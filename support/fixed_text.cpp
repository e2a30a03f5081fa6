/*
 * Appends text to a fixed buffer, with each variant ending in the length-based append(), which
 * does the cutting and keeps the terminator in place.
 */
#include "support/fixed_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int pelk_fixed_text::append(const char* text) {
  if (!text) text = "(null)";
  return append(text, strlen(text));
}

int pelk_fixed_text::append(const char* text, size_t length) {
  if (!text) return append("(null)");
  // One byte stays reserved for the terminator. At length 5990 there is room for 9, so appending
  // 12 characters stores 9 and returns 0.
  size_t room = static_cast<size_t>(capacity - 1 - len_);
  size_t n = length < room ? length : room;
  memcpy(buf_ + len_, text, n);
  len_ += static_cast<int>(n);
  buf_[len_] = 0;
  return n == length;
}

int pelk_fixed_text::append_char(char c) { return append(&c, 1); }

int pelk_fixed_text::appendf(const char* format, ...) {
  char tmp[capacity];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(tmp, sizeof tmp, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  size_t have = static_cast<size_t>(n) < sizeof tmp ? static_cast<size_t>(n) : sizeof tmp - 1;
  return append(tmp, have) && static_cast<size_t>(n) == have;
}
