// The toolkit-free half of a glyph font: one coverage image per printable
// ASCII character (codes 32..126) and the measuring that follows from their
// widths. pelk_font (panels/font.h) fills it from a real font; tests and
// headless code can fill it by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Coverage bytes 0..255, row-major, width * height of them. This is the
// green channel of a white-on-black rendering of the character.
struct pelk_glyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;

  uint8_t at(int x, int y) const { return coverage[size_t(y) * size_t(width) + size_t(x)]; }
};

class pelk_glyph_set {
 public:
  static constexpr int first_code = 32;
  static constexpr int last_code = 126;
  // Largest accepted glyph side; a font asking for more is refused.
  static constexpr int max_glyph_side = 512;

  pelk_glyph_set() = default;
  pelk_glyph_set(const pelk_glyph_set&) = default;
  pelk_glyph_set& operator=(const pelk_glyph_set&) = default;
  virtual ~pelk_glyph_set() = default;

  // The glyph of a character, or null for codes outside 32..126 and for
  // empty slots (so tabs, line feeds and bytes above 126 draw nothing).
  const pelk_glyph* glyph(int character) const {
    unsigned c = unsigned(character) & 0xffu;
    if (c < first_code || c > last_code || glyphs_[c].width <= 0) return nullptr;
    return &glyphs_[c];
  }
  // Width and height for codes 32..126; 0 and 0 otherwise or when empty.
  void glyph_size(int code, int* width, int* height) const;
  // Width of one byte's glyph (0 without one); the hot path of measuring.
  int glyph_width(unsigned char c) const { return widths_[c]; }

  // Width = sum of the glyph widths; height = height of the last glyph
  // found (0 when none). A null text measures 0 by 0.
  void GetTextExtent(const char* text, int* width, int* height) const;
  void GetTextExtent(const char* text, int length, int* width, int* height) const;

  // Sets one slot (code 32..126) from width * height coverage bytes.
  // Returns 1, or 0 (logged) for a bad code or size.
  int set_glyph(int code, int width, int height, const uint8_t* coverage);
  void clear_glyphs();
  // Every printable character becomes a solid width by height block: a
  // fixed-pitch stand-in for code that needs metrics without a display.
  void fill_block_glyphs(int width, int height);
  // Height of the tallest glyph (0 when empty).
  int max_glyph_height() const;

  // The same characters rendered for scale device pixels per pixel, or
  // null when this set has no such rendering (drawing then enlarges its
  // glyphs). A plain set has none; a real font makes one on first use.
  virtual const pelk_glyph_set* device_glyphs(int scale) const {
    (void)scale;
    return nullptr;
  }

 private:
  pelk_glyph glyphs_[128];
  int widths_[256] = {};
};

// The largest n, 1 <= n <= 254, such that the first n characters of text
// measure no wider than width - 2; stops at the end of the text, never
// less than 1.
int fit_chars(const pelk_glyph_set& font, const char* text, int width);
