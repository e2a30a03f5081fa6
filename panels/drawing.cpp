/*
 * Draws button faces, bevels, frames and centred labels into bitmaps. render_button_images
 * combines these helpers into the five pictures of a button, one per state, by redrawing a single
 * work bitmap and copying it out each time. In each picture the face comes first because it clears
 * the bitmap, then the hover frame over the bevel's outer edge, then the label.
 */
#include "panels/drawing.h"

#include <algorithm>
#include <cstring>

#include "panels/button_theme.h"
#include "panels/glyph_set.h"

void draw_frame(pelk_bitmap& bitmap, pelk_color c, int w, int h) {
  bitmap.DrawLine(0, 1, 0, h - 1, c);
  bitmap.DrawLine(1, 0, w - 1, 0, c);
  bitmap.DrawLine(w - 1, 1, w - 1, h - 1, c);
  bitmap.DrawLine(1, h - 1, w - 1, h - 1, c);
  const pelk_color black(0, 0, 0);
  // Blackened last, so the corners look rounded whichever pixels the lines covered.
  bitmap.SetPixel(0, 0, black);
  bitmap.SetPixel(w - 1, 0, black);
  bitmap.SetPixel(0, h - 1, black);
  bitmap.SetPixel(w - 1, h - 1, black);
}

void draw_bevel(pelk_bitmap& bitmap, int w, int h, pelk_color c, int style) {
  if (style != PELK_BEVEL_RAISED && style != PELK_BEVEL_SUNKEN) return;
  // A channel of 100 gives 50 for the dark edge and (300 + 96) / 2 = 198 for the light one; 200
  // would give 348 and is held at 255. The added 96 keeps a highlight of 48 even on black.
  const pelk_color dark(c.r / 2, c.g / 2, c.b / 2);
  const pelk_color light(std::min(255, (3 * c.r + 96) / 2), std::min(255, (3 * c.g + 96) / 2),
                         std::min(255, (3 * c.b + 96) / 2));
  const pelk_color top_left = style == PELK_BEVEL_RAISED ? light : dark;
  const pelk_color bottom_right = style == PELK_BEVEL_RAISED ? dark : light;
  bitmap.DrawLine(0, 1, 0, h - 1, top_left);
  bitmap.DrawLine(1, 1, 1, h - 2, top_left);
  bitmap.DrawLine(1, 0, w - 1, 0, top_left);
  bitmap.DrawLine(1, 1, w - 2, 1, top_left);
  bitmap.DrawLine(w - 1, 1, w - 1, h - 1, bottom_right);
  bitmap.DrawLine(w - 2, 2, w - 2, h - 2, bottom_right);
  bitmap.DrawLine(1, h - 1, w - 1, h - 1, bottom_right);
  bitmap.DrawLine(2, h - 2, w - 2, h - 2, bottom_right);
}

void draw_face(pelk_bitmap& bitmap, pelk_color fill, int style) {
  bitmap.Clear(fill);
  draw_bevel(bitmap, bitmap.GetWidth(), bitmap.GetHeight(), fill, style);
}

void draw_button_label(pelk_bitmap& bitmap, const pelk_glyph_set& font, const char* label,
                       pelk_color c, int w, int h) {
  if (!label) return;
  int n = fit_chars(font, label, w);
  n = std::min(n, 255);
  // The limit may exceed the label's length, so the count is cut at the terminator.
  n = int(strnlen(label, size_t(n)));
  if (n <= 0) return;
  int tw = 0, th = 0;
  font.GetTextExtent(label, n, &tw, &th);
  // Centred, but text larger than the button starts at 0: a height of 10 with 14-pixel text would
  // give -2.
  int x = std::max(0, w / 2 - tw / 2);
  int y = std::max(0, h / 2 - th / 2);
  bitmap.DrawTextTransparent(font, label, n, x, y, c);
}

void render_button_images(const pelk_button_theme& theme, const pelk_glyph_set& font,
                          const char* label, int w, int h, bool toggle_mode, bool lit,
                          pelk_bitmap images[PELK_IMAGE_COUNT], int scale) {
  // Indices up to 25 are read below, so a theme needs at least 26 colours.
  const pelk_color* k = theme.colors;
  pelk_bitmap work(w, h, scale);
  // Taken back from the bitmap, so the edges are drawn at its real size.
  w = work.GetWidth();
  h = work.GetHeight();

  // toggle_mode changes only the two down images, and lit only the two up images.
  if (toggle_mode) {
    draw_face(work, k[18], PELK_BEVEL_SUNKEN);
    draw_button_label(work, font, label, k[19], w, h);
  } else {
    draw_face(work, k[15], PELK_BEVEL_SUNKEN);
    draw_button_label(work, font, label, k[16], w, h);
  }
  // This has to be a real copy of the pixels, as work is drawn over next.
  images[PELK_IMAGE_DOWN] = work;

  if (toggle_mode) {
    draw_face(work, k[21], PELK_BEVEL_SUNKEN);
    draw_frame(work, k[20], w, h);
    draw_button_label(work, font, label, k[22], w, h);
  } else {
    draw_face(work, k[15], PELK_BEVEL_SUNKEN);
    draw_frame(work, k[14], w, h);
    draw_button_label(work, font, label, k[16], w, h);
  }
  images[PELK_IMAGE_DOWN_HOVER] = work;

  if (lit) {
    draw_face(work, k[3], PELK_BEVEL_RAISED);
    draw_button_label(work, font, label, k[4], w, h);
  } else {
    draw_face(work, k[9], PELK_BEVEL_RAISED);
    draw_button_label(work, font, label, k[10], w, h);
  }
  images[PELK_IMAGE_UP] = work;

  if (lit) {
    draw_face(work, k[6], PELK_BEVEL_RAISED);
    draw_frame(work, k[5], w, h);
    draw_button_label(work, font, label, k[7], w, h);
  } else {
    draw_face(work, k[12], PELK_BEVEL_RAISED);
    draw_frame(work, k[11], w, h);
    draw_button_label(work, font, label, k[13], w, h);
  }
  images[PELK_IMAGE_UP_HOVER] = work;

  draw_face(work, k[24], PELK_BEVEL_RAISED);
  draw_button_label(work, font, label, k[25], w, h);
  images[PELK_IMAGE_DISABLED] = work;
}
