/*
 * Matches words, parses numbers and copies or converts text. The matchers fold ASCII case only and
 * stop at the end of a word rather than of the string, so a pointer that next_arg returns into a
 * longer line can be compared as it stands. any_word_equals walks a whole list that way.
 */
#include "support/strings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"
#include "support/fixed_text.h"

namespace {

// Longest word the matchers look at; beyond it two words count as equal.
constexpr int max_compare = 400;

inline bool is_separator(char c) { return c == ' ' || c == '\n' || c == '\t'; }
inline bool ends_word(char c) { return c == 0 || is_separator(c); }

inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

const char* skip_separators(const char* p) {
  while (*p && is_separator(*p)) p++;
  return p;
}

int word_length(const char* p) {
  int n = 0;
  while (!ends_word(p[n])) n++;
  return n;
}

}  // namespace

// Steps over the word at text, with any separators before it, and returns the start of the
// following one: "get  lamp" gives "lamp", while "lamp " gives null.
const char* next_arg(const char* text) {
  if (!text) {
    library_log("Error in next_arg(), NULL pointer passed in.", LOG_VERBOSE);
    return nullptr;
  }
  const char* p = skip_separators(text);
  if (!*p) return nullptr;
  while (!ends_word(*p)) p++;
  p = skip_separators(p);
  return *p ? p : nullptr;
}

int word_equals(const char* a, const char* b) {
  if (!a || !b) return 0;
  for (int i = 0; i < max_compare; i++) {
    bool end_a = ends_word(a[i]);
    bool end_b = ends_word(b[i]);
    // Both words must end at the same index: "north" equals "North wall", but "nor" doesn't equal
    // "north". Two empty words are equal.
    if (end_a || end_b) return end_a && end_b;
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return 0;
  }
  return 1;
}

int is_prefix(const char* word, const char* text) {
  if (!word || !text) return 0;
  int i = 0;
  for (; i < max_compare && !ends_word(word[i]); i++) {
    // The end of text needs no test of its own, since its terminator always differs from a
    // character inside word.
    if (ascii_lower(word[i]) != ascii_lower(text[i])) return 0;
  }
  return i;
}

int is_abbrev(const char* typed, const char* full, int minimum) {
  if (!typed || !full) return 0;
  int typed_len = word_length(typed);
  int full_len = word_length(full);
  if (typed_len == 0 || typed_len > full_len) return 0;
  for (int i = 0; i < typed_len; i++) {
    if (ascii_lower(typed[i]) != ascii_lower(full[i])) return 0;
  }
  // The minimum is waived for a word typed in full. With minimum 2, "n" for "north" gives 0 and
  // "no" gives 2, but "n" for "n" gives 1.
  if (typed_len < minimum && typed_len != full_len) return 0;
  return typed_len;
}

int any_word_equals(const char* word, const char* list) {
  if (!word || !list) return 0;
  for (const char* p = skip_separators(list); p && *p; p = next_arg(p)) {
    if (word_equals(word, p)) return 1;
  }
  return 0;
}

int parse_int(const char* text, int* out) {
  if (!text) return 0;
  char c = text[0];
  // Only the start is checked, so "12abc" gives 12, while leading blanks are refused although
  // strtol would skip them.
  bool ok = (c >= '0' && c <= '9') || c == '+' || (c == '-' && text[1] >= '0' && text[1] <= '9');
  if (!ok) return 0;
  // strtol saturates where atoi is undefined; the clamp keeps the int range.
  long v = strtol(text, nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  if (out) *out = static_cast<int>(v);
  return 1;
}

int safe_strcpy(char* dest, const char* src, int size) {
  if (!dest) {
    library_log("Error in safe_strcpy(), NULL dest.", LOG_ERROR);
    return 0;
  }
  if (size <= 0) {
    library_log("Error in safe_strcpy(), dest too short.", LOG_ERROR);
    return 0;
  }
  if (!src) {
    dest[0] = 0;
    library_log("Error in safe_strcpy(), NULL src.", LOG_ERROR);
    return 0;
  }
  size_t n = strnlen(src, static_cast<size_t>(size));
  // n below size means the terminator was found in time, so n + 1 bytes fit. With size 4, "abc" is
  // copied whole; "abcd" gives n = 4, is cut to "abc" and returns 0.
  if (n < static_cast<size_t>(size)) {
    memcpy(dest, src, n + 1);
    return 1;
  }
  memcpy(dest, src, static_cast<size_t>(size) - 1);
  dest[size - 1] = 0;
  pelk_fixed_text msg;
  msg.append("Error in safe_strcpy(), src overflow. String was: ->");
  msg.append(src);
  msg.append("<-");
  library_log(msg.c_str(), LOG_ERROR);
  return 0;
}

void to_program_text(const char* utf8, size_t length, std::string& out) {
  out.clear();
  if (!utf8) return;
  out.reserve(length);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  size_t i = 0;
  while (i < length) {
    unsigned char c = p[i];
    if (c < 0x80) {
      out.push_back((c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13 ? static_cast<char>(c)
                                                                          : '.');
      i++;
      continue;
    }
    // One '.' per code point: skip the continuation bytes of a lead byte.
    // A truncated sequence counts as one character, a stray byte as one.
    size_t extra = (c >= 0xF0 && c < 0xF8) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    // These bytes can't start a UTF-8 sequence but pass the >= 0xE0 test above, so the count is
    // reset to make each a stray byte.
    if (c >= 0xF8) extra = 0;
    size_t j = 1;
    while (j <= extra && i + j < length && (p[i + j] & 0xC0) == 0x80) j++;
    out.push_back('.');
    i += j;
  }
}

int base64_append(pelk_fixed_text& buffer, const char* data) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (!data) data = "";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  size_t n = strlen(data);
  int ok = 1;
  char quad[4];
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = static_cast<uint32_t>(p[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(p[i + 1]) << 8;
    if (i + 2 < n) v |= p[i + 2];
    // For "M" (77) v is 0x4D0000; its top two groups are 19 and 16, giving "TQ", and the two
    // missing bytes give "==".
    quad[0] = alphabet[(v >> 18) & 63];
    quad[1] = alphabet[(v >> 12) & 63];
    quad[2] = i + 1 < n ? alphabet[(v >> 6) & 63] : '=';
    quad[3] = i + 2 < n ? alphabet[v & 63] : '=';
    if (!buffer.append(quad, 4)) ok = 0;
    if (!ok) break;
  }
  return ok && !buffer.full();
}
