#include "display/link_finder.h"

#include <cstring>

namespace {

const char* const schemes[] = {"http://", "https://", "ftp://"};

// Length of the scheme prefix starting at text (within length), or 0.
int scheme_at(const char* text, int length) {
  for (const char* s : schemes) {
    const int n = static_cast<int>(strlen(s));
    if (n <= length && strncmp(text, s, n) == 0) return n;
  }
  return 0;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ':' followed by a port: first digit 1-9, then digits. Returns the index
// after the port, or -1.
int port_end(const char* text, int i) {
  if (text[i] != ':' || text[i + 1] < '1' || text[i + 1] > '9') return -1;
  i += 2;
  while (is_digit(text[i])) i++;
  return i;
}

}  // namespace

bool pelk_is_link_char(unsigned char c) {
  if (c < '#' || c > '~') return false;
  return c != '\'' && c != '*' && c != '<' && c != '>' && c != '`';
}

int looks_like_address(const char* text) {
  const int length = static_cast<int>(strlen(text));
  if (scheme_at(text, length) || strncmp(text, "www.", 4) == 0) return 1;
  for (int i = 0; text[i]; i++) {
    if (text[i] == ':' && (text[i + 1] < '1' || text[i + 1] > '9')) return 0;
    if (text[i] == '.' && text[i + 1] == '.') return 0;
  }
  // A dot, two to four lowercase letters, then the end, a '/' or a port.
  for (int i = 0; text[i]; i++) {
    if (text[i] != '.') continue;
    int j = i + 1;
    while (is_lower(text[j]) && j - i <= 4) j++;
    const int letters = j - i - 1;
    if (letters < 2 || letters > 4 || is_lower(text[j])) continue;
    if (text[j] == 0 || text[j] == '/') return 1;
    const int after = port_end(text, j);
    if (after > 0 && (text[after] == 0 || text[after] == '/')) return 1;
  }
  return 0;
}

int find_link(const char* text, int length, int offset, int* first, int* last) {
  if (!text || offset < 0 || offset >= length) return 0;
  if (!pelk_is_link_char(static_cast<unsigned char>(text[offset]))) return 0;

  // Left to the start of the word, stopping at a scheme prefix.
  int start = offset;
  while (!scheme_at(text + start, length - start) && start > 0 &&
         pelk_is_link_char(static_cast<unsigned char>(text[start - 1])))
    start--;
  int end = offset;
  while (end + 1 < length && pelk_is_link_char(static_cast<unsigned char>(text[end + 1]))) end++;

  // Opening punctuation goes, and is remembered so that only as many
  // closing brackets are dropped at the end.
  int open[3] = {0, 0, 0};  // () [] {}
  const char* opening = "([{";
  const char* closing = ")]}";
  while (start <= end && text[start] && strchr("()[]{},.?", text[start])) {
    for (int k = 0; k < 3; k++) {
      if (text[start] == opening[k]) open[k]++;
      if (text[start] == closing[k]) open[k]--;
    }
    start++;
  }
  for (int& n : open)
    if (n < 0) n = 0;
  // A closing bracket the word itself never opened is not part of it
  // either, so "(http://host/a)" and "(see http://host/a_(b))" lose their
  // outer bracket although the scan stopped at the scheme.
  for (int k = 0; k < 3; k++) {
    int unmatched = 0;
    for (int i = start; i <= end; i++) {
      if (text[i] == opening[k]) unmatched--;
      if (text[i] == closing[k]) unmatched++;
    }
    if (unmatched > open[k]) open[k] = unmatched;
  }
  while (start <= end) {
    const char c = text[end];
    if (c == '.' || c == ',' || c == '?') {
      end--;
      continue;
    }
    const char* k = strchr(closing, c);
    if (c && k && open[k - closing] > 0) {
      open[k - closing]--;
      end--;
      continue;
    }
    break;
  }
  if (start > end || offset < start || offset > end) return 0;
  const int word_length = end - start + 1;
  if (word_length > pelk_link_capacity) return 0;

  char word[pelk_link_capacity + 1];
  memcpy(word, text + start, word_length);
  word[word_length] = 0;
  // Mail addresses are not opened.
  if (!scheme_at(word, word_length)) {
    const char* at = strchr(word, '@');
    if (at && at < word + word_length - 1) return 0;
  }
  if (!strchr(word, '.') || !looks_like_address(word)) return 0;
  *first = start;
  *last = end;
  return 1;
}

int pelk_link_url(const char* text, int first, int last, char* out, int capacity) {
  const int length = last - first + 1;
  if (!text || length < 1 || capacity < 1) return 0;
  const char* prefix = scheme_at(text + first, length) ? "" : "http://";
  const int prefix_length = static_cast<int>(strlen(prefix));
  if (prefix_length + length + 1 > capacity) return 0;
  memcpy(out, prefix, prefix_length);
  memcpy(out + prefix_length, text + first, length);
  out[prefix_length + length] = 0;
  return 1;
}
