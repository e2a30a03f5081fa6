// Shared pure-pixel drawing of buttons and panel frames.
#pragma once

#include "panels/bitmap.h"

class pelk_glyph_set;
struct pelk_button_theme;

// One-pixel border in c with black corner pixels over a w by h area.
void draw_frame(pelk_bitmap& bitmap, pelk_color c, int w, int h);

enum pelk_bevel_style { PELK_BEVEL_NONE = 0, PELK_BEVEL_RAISED = 1, PELK_BEVEL_SUNKEN = 2 };
// Two-pixel bevel lit from the top left (raised) or bottom right (sunken).
void draw_bevel(pelk_bitmap& bitmap, int w, int h, pelk_color base, int style);
// Clear with fill, then a bevel of the same base colour.
void draw_face(pelk_bitmap& bitmap, pelk_color fill, int style);

// Label centred on a w by h button, cut to fit the width (and 255
// characters), drawn transparently in c.
void draw_button_label(pelk_bitmap& bitmap, const pelk_glyph_set& font, const char* label,
                       pelk_color c, int w, int h);

// The five state images of a themed button, in pelk_button_image order.
enum pelk_button_image {
  PELK_IMAGE_UP = 0,
  PELK_IMAGE_UP_HOVER = 1,
  PELK_IMAGE_DOWN = 2,
  PELK_IMAGE_DOWN_HOVER = 3,
  PELK_IMAGE_DISABLED = 4,
  PELK_IMAGE_COUNT = 5,
};
// Renders all five images of a w by h button from the theme's colours
// (each image becomes w by h, of scale device pixels per pixel).
void render_button_images(const pelk_button_theme& theme, const pelk_glyph_set& font,
                          const char* label, int w, int h, bool toggle_mode, bool lit,
                          pelk_bitmap images[PELK_IMAGE_COUNT], int scale = 1);
