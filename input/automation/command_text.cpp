/*
 * Splits command lines, finds the words of a line and fills "$" markers, keeping nothing between
 * calls. The words are pointers into the line, in the form the marker filler copies from. Splitter
 * and filler stop at the caller's limit and return false with partial output.
 */
#include "input/automation/command_text.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool pelk_split_commands(const std::string& text, const std::string& sep, size_t max_pieces,
                         std::vector<std::string>* out) {
  out->clear();
  if (max_pieces == 0) return false;
  if (sep.empty()) {
    out->push_back(text);
    return true;
  }
  const size_t n = sep.size();
  std::string piece;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, n, sep) == 0) {
      // With ";" as separator, "a;;b;c" gives "a;b" and "c". Pairs are taken from the left, so
      // ";;;" gives ";" and an empty piece.
      if (text.compare(i + n, n, sep) == 0) {
        piece += sep;
        i += 2 * n;
        continue;
      }
      // Counts the piece still to come: with a limit of 2, "a;b;c" fails at its second separator.
      if (out->size() + 1 >= max_pieces) return false;
      out->push_back(piece);
      piece.clear();
      i += n;
      continue;
    }
    piece += text[i++];
  }
  out->push_back(piece);
  return true;
}

bool pelk_fill_markers(const std::string& templ, const pelk_marker_values& values,
                       size_t max_length, std::string* out) {
  auto put = [&](const char* p, size_t len) {
    // Text already in *out counts too and must not exceed the limit on entry, as the room left is
    // an unsigned difference.
    if (out->size() + len > max_length) {
      out->append(p, max_length - out->size());
      return false;
    }
    out->append(p, len);
    return true;
  };
  for (size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    // One digit at most belongs to a marker: "$12" is "$1" followed by "2". Filled values are not
    // scanned again.
    if (c == '$' && i + 1 < templ.size()) {
      const char m = templ[i + 1];
      if (m >= '0' && m <= '9') {
        const int k = m - '0';
        if (values.begin[k] && !put(values.begin[k], values.length[k])) return false;
        ++i;
        continue;
      }
      if (m == '*') {
        if (!put(values.rest, values.rest_length)) return false;
        ++i;
        continue;
      }
      if (m == '$') {
        if (!put("$", 1)) return false;
        ++i;
        continue;
      }
    }
    if (!put(&c, 1)) return false;
  }
  return true;
}

pelk_marker_values pelk_words_of(const std::string& line) {
  // The result points into line, which must outlive it unchanged.
  pelk_marker_values v;
  const char* p = line.c_str();
  const char* end = p + line.size();
  while (p < end && is_blank(*p)) ++p;
  for (int k = 0; k < 10 && p < end; ++k) {
    const char* w = p;
    while (p < end && !is_blank(*p)) ++p;
    v.begin[k] = w;
    v.length[k] = (size_t)(p - w);
    while (p < end && is_blank(*p)) ++p;
    // For "hit big orc" the rest is "big orc", with its inner and trailing blanks kept.
    if (k == 0) {
      v.rest = p;
      v.rest_length = (size_t)(end - p);
    }
  }
  return v;
}

bool pelk_is_client_command(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (is_blank(text[i]) || text[i] == '\n')) ++i;
  return text.compare(i, 2, "//") == 0;
}
