/*
 * Stores one coverage image per printable character and measures text from the stored sizes. Each
 * width is also kept in widths_, which has a slot for every byte value, so measuring needs no
 * range test; set_glyph and clear_glyphs write both copies and must keep them equal.
 */
#include "panels/glyph_set.h"

#include <cstring>

#include "support/debug_log.h"

void pelk_glyph_set::glyph_size(int code, int* width, int* height) const {
  int w = 0, h = 0;
  if (code >= first_code && code <= last_code) {
    w = glyphs_[code].width;
    h = glyphs_[code].height;
  }
  if (width) *width = w;
  if (height) *height = h;
}

void pelk_glyph_set::GetTextExtent(const char* text, int* width, int* height) const {
  GetTextExtent(text, text ? int(std::strlen(text)) : 0, width, height);
}

// Bytes without a glyph add no width and leave the height alone. The length alone ends the loop; a
// zero byte does not.
void pelk_glyph_set::GetTextExtent(const char* text, int length, int* width, int* height) const {
  int w = 0, h = 0;
  if (text) {
    for (int i = 0; i < length; ++i) {
      const pelk_glyph* g = glyph((unsigned char)text[i]);
      if (!g) continue;
      w += g->width;
      h = g->height;
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

int pelk_glyph_set::set_glyph(int code, int width, int height, const uint8_t* coverage) {
  if (code < first_code || code > last_code || width < 1 || height < 1 || width > max_glyph_side ||
      height > max_glyph_side || !coverage) {
    if (debug_level >= 1)
      debug_log("Error in pelk_glyph_set::set_glyph(), bad glyph %d of %d by %d.\n", code, width,
                height);
    return 0;
  }
  pelk_glyph& g = glyphs_[code];
  g.width = width;
  g.height = height;
  g.coverage.assign(coverage, coverage + size_t(width) * size_t(height));
  widths_[code] = width;
  return 1;
}

void pelk_glyph_set::clear_glyphs() {
  for (pelk_glyph& g : glyphs_) {
    g.width = 0;
    g.height = 0;
    g.coverage.clear();
    g.coverage.shrink_to_fit();
  }
  for (int& w : widths_) w = 0;
}

void pelk_glyph_set::fill_block_glyphs(int width, int height) {
  // Clearing comes before the size test, so a refused size leaves the set empty.
  clear_glyphs();
  if (width < 1 || height < 1 || width > max_glyph_side || height > max_glyph_side) return;
  std::vector<uint8_t> block(size_t(width) * size_t(height), 255);
  for (int c = first_code; c <= last_code; ++c) set_glyph(c, width, height, block.data());
}

int pelk_glyph_set::max_glyph_height() const {
  int h = 0;
  for (int c = first_code; c <= last_code; ++c)
    if (glyphs_[c].height > h) h = glyphs_[c].height;
  return h;
}

// With 7-wide glyphs and a width of 30 the limit is 28, so four characters fit. Null or empty text
// also yields 1, so the result can exceed the text's length.
int fit_chars(const pelk_glyph_set& font, const char* text, int width) {
  if (!text) return 1;
  const int limit = width - 2;
  int n = 0, w = 0;
  for (int i = 0; i < 254 && text[i]; ++i) {
    w += font.glyph_width((unsigned char)text[i]);
    if (w > limit) break;
    n = i + 1;
  }
  return n < 1 ? 1 : n;
}
