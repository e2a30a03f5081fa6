// Game text into the screen reader's copy: lines, prompts, clears and
// ticks in any order, the updates applied to a model of the text control.
// The control must only ever hold well-formed UTF-8 without control
// characters (GTK refuses anything else), at most the line limit of
// complete lines, and exactly the lines the model counts.
#include "app/core/reader_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

size_t line_start(const std::string& s, int line) {
  size_t at = 0;
  for (int i = 0; i < line; i++) {
    at = s.find('\n', at);
    if (at == std::string::npos) return s.size();
    at++;
  }
  return at;
}

void apply(std::string& text, const pelk_reader_update& u) {
  if (u.replace) {
    text = u.text;
    return;
  }
  if (u.drop_tail) text.erase(line_start(text, u.keep_lines));
  if (u.drop_lines) text.erase(0, line_start(text, u.drop_lines));
  text += u.text;
}

bool well_formed(const std::string& s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* end = p + s.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      if ((c < 0x20 && c != '\n') || c == 0x7f) return false;
      p++;
      continue;
    }
    int n = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 ? 1 : -1;
    if (n < 0 || c > 0xf4 || end - p <= n) return false;
    unsigned cp = c & (0x3f >> n);
    for (int i = 1; i <= n; i++) {
      if ((p[i] & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3f);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) ||
        (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) || cp < 0x80)
      return false;
    p += n + 1;
  }
  return true;
}

int complete_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace

// The first byte picks the line limit; then lines split at 0xff, whose
// first byte says what they are: 0 a shown line, 1 the prompt, 2 a clear,
// 3 a tick.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  pelk_reader_text reader(data[0]);
  std::string control;
  const char* p = reinterpret_cast<const char*>(data + 1);
  const char* end = reinterpret_cast<const char*>(data + size);
  while (p < end) {
    const char* stop = p;
    while (stop < end && static_cast<unsigned char>(*stop) != 0xff) stop++;
    if (stop > p) {
      const int kind = static_cast<unsigned char>(*p) % 4;
      const int length = static_cast<int>(stop - p - 1);
      if (kind == 0) reader.add_line(p + 1, length);
      else if (kind == 1) reader.set_partial(p + 1, length);
      else if (kind == 2) reader.clear();
      else apply(control, reader.tick());
    }
    p = stop + 1;
  }
  apply(control, reader.take_update());
  if (!well_formed(control)) abort();
  if (complete_lines(control) != reader.shown_lines()) abort();
  if (reader.shown_lines() > reader.line_limit()) abort();
  return 0;
}
