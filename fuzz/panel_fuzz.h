// Shared by the panel record fuzzers: the input as a terminated payload,
// and a picture size taken from its first bytes so layouts of every width
// are painted too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "panels/glyph_set.h"

struct panel_fuzz_input {
  std::string payload;
  int width = 1;
  int height = 1;

  // Two bytes choose the size (1..600 by 1..64); the rest is the payload,
  // which the parser sees terminated (tags carry no NUL of their own).
  panel_fuzz_input(const uint8_t* data, size_t size) {
    if (size >= 2) {
      width = 1 + (data[0] * 7) % 600;
      height = 1 + data[1] % 64;
      data += 2;
      size -= 2;
    }
    payload.assign(reinterpret_cast<const char*>(data), size);
    payload = payload.c_str();  // up to the first NUL, as the dispatcher passes it
  }
};

inline const pelk_glyph_set& fuzz_font() {
  static const pelk_glyph_set font = [] {
    pelk_glyph_set f;
    f.fill_block_glyphs(7, 13);
    return f;
  }();
  return font;
}

// Records of one tag arrive one after another: the payload is split at
// '|' into successive records.
template <typename F>
void for_each_record(const std::string& payload, F&& f) {
  size_t start = 0;
  while (start <= payload.size()) {
    size_t end = payload.find('|', start);
    if (end == std::string::npos) end = payload.size();
    f(payload.substr(start, end - start).c_str());
    start = end + 1;
  }
}
