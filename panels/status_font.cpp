/*
 * Tests the font pointer on each call, so a font made later is picked up.
 */
#include "panels/status_font.h"

#include "panels/font.h"

const pelk_glyph_set& status_panel_font() {
  static const pelk_glyph_set none;
  if (pelk_button_font) return *pelk_button_font;
  return none;
}
