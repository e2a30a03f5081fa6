/*
 * Turns a toolkit font into coverage bytes. render_into measures the printable characters, draws
 * them into one strip, reads that back and hands each cell to set_glyph. A pelk_font is both the
 * font and its own glyph set, so the constructor, assign_font and set_point_size all end in
 * render_glyphs, which also drops the larger set cached by glyphs_at. The three global fonts exist
 * between create_fonts and destroy_fonts.
 */
#include "panels/font.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <vector>

#include "support/debug_log.h"

pelk_font* pelk_main_font = nullptr;
pelk_font* pelk_small_font = nullptr;
pelk_font* pelk_button_font = nullptr;

pelk_font::pelk_font(int point_size, wxFontFamily family, wxFontStyle style, wxFontWeight weight,
                     bool underline, const wxString& face_name)
    : wxFont(point_size, family, style, weight, underline, face_name) {
  render_glyphs();
}

// An unusable font leaves this one and its glyphs as they were. Underlining is not taken over.
void pelk_font::assign_font(const wxFont& font) {
  if (!font.IsOk()) {
    if (debug_level >= 1) debug_log("Error in pelk_font::assign_font(), font not usable.\n");
    return;
  }
  SetFaceName(font.GetFaceName());
  SetPointSize(font.GetPointSize());
  SetFamily(font.GetFamily());
  SetStyle(font.GetStyle());
  SetWeight(font.GetWeight());
  render_glyphs();
}

void pelk_font::set_point_size(int point_size) {
  SetPointSize(std::max(1, point_size));
  render_glyphs();
}

namespace {

int render_into(const wxFont& font, pelk_glyph_set& set);

}  // namespace

int pelk_font::render_glyphs() {
  // Sets handed out earlier by glyphs_at or device_glyphs end here, so callers must fetch them
  // again after a font change.
  scaled_.reset();
  scaled_scale_ = 0;
  return render_into(*this, *this);
}

// At scale 2 a 9 pt font is rendered at 18 pt. One scale is cached at a time, so asking for
// another destroys the set returned before. A failed rendering falls back to this set and is not
// remembered; the next call tries again.
const pelk_glyph_set& pelk_font::glyphs_at(int scale) const {
  if (scale <= 1) return *this;
  if (scaled_ && scaled_scale_ == scale) return *scaled_;
  auto set = std::make_unique<pelk_glyph_set>();
  if (!IsOk() || !render_into(Scaled(float(scale)), *set)) return *this;
  scaled_ = std::move(set);
  scaled_scale_ = scale;
  return *scaled_;
}

const pelk_glyph_set* pelk_font::device_glyphs(int scale) const {
  if (scale <= 1) return nullptr;
  const pelk_glyph_set& set = glyphs_at(scale);
  // Getting this very object back at a scale above 1 means the larger rendering failed.
  return &set == this ? nullptr : &set;
}

namespace {

int render_into(const wxFont& font, pelk_glyph_set& set) {
  set.clear_glyphs();
  if (!font.IsOk()) {
    if (debug_level >= 1) debug_log("Error in pelk_font::render_glyphs(), font not usable.\n");
    return 0;
  }
  const int first = pelk_glyph_set::first_code, last = pelk_glyph_set::last_code;

  // Every glyph is drawn white on black into one strip, each in its own
  // cell with a gap, and the strip is read back once: one conversion
  // instead of 95. The gap catches overhangs that a per-glyph bitmap
  // would have clipped anyway.
  int widths[128] = {}, heights[128] = {};
  {
    // Measuring needs a bitmap selected into the memory context, but nothing is drawn, so one
    // pixel will do.
    wxBitmap probe(1, 1, 24);
    wxMemoryDC dc(probe);
    dc.SetFont(font);
    for (int c = first; c <= last; ++c) {
      wxCoord w = 0, h = 0;
      dc.GetTextExtent(wxString(wxUniChar(c)), &w, &h);
      widths[c] = std::clamp(int(w), 0, pelk_glyph_set::max_glyph_side);
      heights[c] = std::clamp(int(h), 0, pelk_glyph_set::max_glyph_side);
    }
    dc.SelectObject(wxNullBitmap);
  }
  int max_h = 0, max_w = 0;
  for (int c = first; c <= last; ++c) {
    max_h = std::max(max_h, heights[c]);
    max_w = std::max(max_w, widths[c]);
  }
  if (max_h <= 0 || max_w <= 0) {
    if (debug_level >= 1)
      debug_log("Error in pelk_font::render_glyphs(), no text extents for this font.\n");
    return 0;
  }
  // With every width 7, the gap is 7: the first cell starts at 7, the second at 21, and the strip
  // is 7 + 95 * 14 = 1337 wide.
  const int gap = max_w;
  int cell_x[128] = {};
  int strip_w = gap;
  for (int c = first; c <= last; ++c) {
    cell_x[c] = strip_w;
    strip_w += widths[c] + gap;
  }

  wxBitmap strip(strip_w, max_h, 24);
  wxImage image;
  {
    wxMemoryDC dc(strip);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (int c = first; c <= last; ++c)
      if (widths[c] > 0) dc.DrawText(wxString(wxUniChar(c)), cell_x[c], 0);
    // The strip has to leave the memory context before ConvertToImage reads it.
    dc.SelectObject(wxNullBitmap);
  }
  image = strip.ConvertToImage();
  if (!image.IsOk() || image.GetWidth() < strip_w || image.GetHeight() < max_h) {
    if (debug_level >= 1)
      debug_log("Error in pelk_font::render_glyphs(), glyph read-back failed.\n");
    return 0;
  }
  const unsigned char* rgb = image.GetData();
  const int image_w = image.GetWidth();
  std::vector<uint8_t> coverage;
  int rendered = 0;
  for (int c = first; c <= last; ++c) {
    const int w = widths[c], h = heights[c];
    // Empty extents are skipped here because set_glyph would refuse and log them.
    if (w <= 0 || h <= 0) continue;
    // Rows are stepped by the image's own width at three bytes per pixel, so the green of pixel 21
    // in the top row is byte 64. White on black makes that byte the coverage.
    coverage.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        coverage[size_t(y) * size_t(w) + size_t(x)] =
            rgb[(size_t(y) * size_t(image_w) + size_t(cell_x[c] + x)) * 3 + 1];  // green
    rendered += set.set_glyph(c, w, h, coverage.data());
  }
  // A single stored glyph counts as success.
  return rendered > 0 ? 1 : 0;
}

}  // namespace

// Calling this again replaces the fonts, so pointers kept from before become invalid. On a return
// of 0 the three objects still exist and need destroy_fonts.
int create_fonts(int main_point_size) {
  destroy_fonts();
  pelk_main_font = new pelk_font(std::max(1, main_point_size), wxFONTFAMILY_MODERN,
                                 wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  pelk_small_font =
      new pelk_font(6, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  pelk_button_font =
      new pelk_font(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  bool ok =
      pelk_main_font->glyph('A') && pelk_small_font->glyph('A') && pelk_button_font->glyph('A');
  if (!ok && debug_level >= 1) debug_log("Error in create_fonts(), a font has no glyphs.\n");
  return ok ? 1 : 0;
}

// The pointers are nulled so that a second call, or the one opening create_fonts, deletes nothing
// twice.
void destroy_fonts() {
  delete pelk_main_font;
  delete pelk_small_font;
  delete pelk_button_font;
  pelk_main_font = nullptr;
  pelk_small_font = nullptr;
  pelk_button_font = nullptr;
}
