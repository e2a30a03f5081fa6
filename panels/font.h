// A toolkit font with one pre-rendered glyph per printable ASCII character,
// rendered once (construction, assign_font) through a memory device context
// and read back as coverage bytes, so text is blended into a pelk_bitmap
// without touching the toolkit again.
#pragma once

#include <wx/font.h>

#include <memory>

#include "panels/glyph_set.h"

class pelk_font : public wxFont, public pelk_glyph_set {
 public:
  pelk_font(int point_size, wxFontFamily family, wxFontStyle style, wxFontWeight weight,
            bool underline = false, const wxString& face_name = wxEmptyString);
  pelk_font(const pelk_font&) = delete;
  pelk_font& operator=(const pelk_font&) = delete;

  // Takes face name, point size, family, style and weight from font and
  // renders the glyphs again.
  void assign_font(const wxFont& font);
  // Same font at another point size (the bigger/smaller font commands).
  void set_point_size(int point_size);

  // Renders all glyphs of this font again. Returns 1, or 0 (logged) when
  // the toolkit gave no usable extents; the slots are then left empty.
  int render_glyphs();

  // The glyphs for a screen of scale device pixels per pixel: this set at
  // 1, else the same font rendered that many times larger, made on first
  // use and again after the font changed.
  const pelk_glyph_set& glyphs_at(int scale) const;
  // glyphs_at for the panels' drawing: null at 1 or when the larger font
  // could not be rendered.
  const pelk_glyph_set* device_glyphs(int scale) const override;

 private:
  // A cache of what the font draws, filled on demand.
  mutable std::unique_ptr<pelk_glyph_set> scaled_;
  mutable int scaled_scale_ = 0;
};

// The three process-wide glyph fonts; null until create_fonts().
extern pelk_font* pelk_main_font;    // main text: wxFONTFAMILY_MODERN, 9 pt at start
extern pelk_font* pelk_small_font;   // small labels: wxFONTFAMILY_TELETYPE, 6 pt
extern pelk_font* pelk_button_font;  // button labels: wxFONTFAMILY_TELETYPE, 9 pt

// Creates the three fonts (the main one at main_point_size) on the UI
// thread after the toolkit has started. Returns 1, 0 when any has no glyphs.
int create_fonts(int main_point_size);
void destroy_fonts();
