/*
 * Paints the state pictures of tabs, page boxes and function keys, and the frame of a channel
 * display, from theme colours and glyph sets. Each render function draws one look after another
 * into a single work bitmap and copies it into the image slots that share that look. Assignment
 * copies the pixels and the scale, so repainting the work bitmap leaves the stored pictures alone.
 * Within a look the order is face, then frame or text, as later strokes cover earlier ones.
 */
#include "panels/bar_art.h"

#include <cstdio>

#include "panels/glyph_set.h"
#include "panels/themes.h"

namespace {

const pelk_color black(0, 0, 0);
const pelk_color white(255, 255, 255);
const pelk_color grey(128, 128, 128);
const pelk_color light_grey(192, 192, 192);
const pelk_color red(255, 0, 0);

// Flat face, centred label, and a border on the left, right and top edges
// with rounded-looking top corners.
void draw_tab(pelk_bitmap& b, const pelk_glyph_set& font, const char* label, pelk_color fill,
              pelk_color text, pelk_color border) {
  const int w = b.GetWidth(), h = b.GetHeight();
  draw_face(b, fill, PELK_BEVEL_NONE);
  draw_button_label(b, font, label, text, w, h);
  // The side borders are two pixels wide and the top one pixel. The end coordinates h and w lie
  // one past the last pixel and are clipped by the bitmap.
  b.DrawLine(0, 0, 0, h, border);
  b.DrawLine(1, 0, 1, h, border);
  b.DrawLine(w - 1, 0, w - 1, h, border);
  b.DrawLine(w - 2, 0, w - 2, h, border);
  b.DrawLine(0, 0, w, 0, border);
  // These two pixels thicken the inside of the top corners, and the black ones below cut off the
  // outside. They must follow the border lines, which would paint over the cut corners.
  b.SetPixel(2, 1, border);
  b.SetPixel(w - 3, 1, border);
  b.SetPixel(0, 0, black);
  b.SetPixel(w - 1, 0, black);
}

void draw_paging(pelk_bitmap& b, pelk_color fill, pelk_color mark, bool second_page) {
  const int w = b.GetWidth(), h = b.GetHeight();
  draw_face(b, fill, PELK_BEVEL_NONE);
  draw_frame(b, mark, w, h);
  // The mark is a diagonal inset by 3 pixels: falling from the top left for the second page,
  // rising from the bottom left for the first.
  if (second_page) b.DrawLine(3, 3, w - 4, h - 4, mark);
  else b.DrawLine(3, h - 4, w - 4, 3, mark);
}

}  // namespace

void render_channel_tab_images(const pelk_button_theme& theme, const pelk_glyph_set& font,
                               const char* label, int w, int h,
                               pelk_bitmap images[PELK_IMAGE_COUNT], int scale) {
  const pelk_color* k = theme.colors;
  pelk_bitmap work(w, h, scale);
  // Unread and idle tabs share face and border; the red label is what tells them apart.
  draw_tab(work, font, label, k[18], red, grey);
  images[PELK_IMAGE_DOWN] = work;
  images[PELK_IMAGE_DOWN_HOVER] = work;
  draw_tab(work, font, label, k[3], k[4], white);
  images[PELK_IMAGE_UP] = work;
  images[PELK_IMAGE_UP_HOVER] = work;
  draw_tab(work, font, label, k[18], light_grey, grey);
  images[PELK_IMAGE_DISABLED] = work;
}

void render_channel_paging_images(const pelk_button_theme& theme, int w, int h,
                                  pelk_bitmap images[PELK_IMAGE_COUNT], int scale) {
  const pelk_color* k = theme.colors;
  pelk_bitmap work(w, h, scale);
  draw_paging(work, k[3], white, true);
  images[PELK_IMAGE_UP] = work;
  images[PELK_IMAGE_UP_HOVER] = work;
  draw_paging(work, k[18], light_grey, false);
  images[PELK_IMAGE_DOWN] = work;
  images[PELK_IMAGE_DOWN_HOVER] = work;
  images[PELK_IMAGE_DISABLED] = work;
}

void draw_channel_display_frame(pelk_bitmap& b, int W, int H, int gx, int gw, pelk_color inner,
                                pelk_color outer) {
  b.DrawLine(1, 1, gx + 1, 1, inner);
  b.DrawLine(gw - 1, 1, W - 1, 1, inner);
  b.DrawLine(1, 1, 1, H - 1, inner);
  b.DrawLine(1, H - 2, W - 1, H - 2, inner);
  b.DrawLine(W - 2, 1, W - 2, H - 1, inner);
  b.DrawLine(0, 0, gx + 2, 0, outer);
  b.DrawLine(gw - 2, 0, W, 0, outer);
  b.DrawLine(0, 0, 0, H, outer);
  b.DrawLine(0, H - 1, W, H - 1, outer);
  b.DrawLine(W - 1, 0, W - 1, H, outer);
}

void render_fkey_images(const pelk_button_theme& theme, const pelk_glyph_set& small_font,
                        const pelk_glyph_set& button_font, int number, const char* line1,
                        const char* line2, bool active, int w, int h,
                        pelk_bitmap images[PELK_IMAGE_COUNT], int scale) {
  const pelk_color* k = theme.colors;
  char caption[16];
  snprintf(caption, sizeof caption, "F%d", number);
  int cw = 0, lh = 0;
  small_font.GetTextExtent(caption, &cw, &lh);
  int l1w = 0, l1h = 0;
  button_font.GetTextExtent(line1 ? line1 : "", &l1w, &l1h);
  // An empty first line may have no height; the font's tallest glyph then keeps the second line
  // below the first.
  if (l1h <= 0) l1h = button_font.max_glyph_height();

  pelk_bitmap work(w, h, scale);
  // The constructor clamps sizes, so the frames use what the bitmap really got.
  w = work.GetWidth();
  h = work.GetHeight();
  // Adds the text over a finished face. The caption starts at y 2 and line1 at the caption's
  // height; line2 follows two pixels tighter than line1's height, so heights 10 and 12 put the
  // lines at y 10 and 20. An inactive key gets the caption alone.
  auto finish = [&](bool with_text, pelk_color text) {
    work.DrawTextTransparent(small_font, caption, 2, 2, white);
    if (with_text && active) {
      if (line1) work.DrawTextTransparent(button_font, line1, 2, lh, text);
      if (line2) work.DrawTextTransparent(button_font, line2, 2, lh + l1h - 2, text);
    }
  };

  draw_face(work, k[15], PELK_BEVEL_SUNKEN);
  draw_frame(work, k[14], w, h);
  finish(true, k[16]);
  images[PELK_IMAGE_DOWN] = work;
  images[PELK_IMAGE_DOWN_HOVER] = work;

  // An inactive key takes the disabled face here, so its up and disabled images come out alike.
  draw_face(work, active ? k[3] : k[24], PELK_BEVEL_RAISED);
  finish(true, k[4]);
  images[PELK_IMAGE_UP] = work;

  if (active) {
    draw_face(work, k[6], PELK_BEVEL_RAISED);
    draw_frame(work, k[5], w, h);
  } else {
    draw_face(work, k[9], PELK_BEVEL_RAISED);
    draw_frame(work, k[11], w, h);
  }
  finish(true, k[7]);
  images[PELK_IMAGE_UP_HOVER] = work;

  draw_face(work, k[24], PELK_BEVEL_RAISED);
  finish(true, k[25]);
  images[PELK_IMAGE_DISABLED] = work;
}
