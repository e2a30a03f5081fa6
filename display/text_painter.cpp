#include "display/text_painter.h"

#include "panels/bitmap.h"
#include "panels/glyph_set.h"
#include "support/debug_log.h"

const pelk_color pelk_selection_color(64, 64, 64);

pelk_glyph_metrics pelk_metrics_from_glyphs(const pelk_glyph_set& font, int compact_mode) {
  pelk_glyph_metrics m{};
  for (int c = 0; c < 256; c++) {
    int w = 0, h = 0;
    font.glyph_size(c, &w, &h);
    m.widths[c] = w;
  }
  int fw = 0, fh = 0;
  font.glyph_size('f', &fw, &fh);
  m.height = compact_mode ? fh - 1 : fh;
  return m;
}

namespace {

void draw_line(const pelk_text_buffer& buffer, int index, int y, pelk_bitmap& bitmap,
               const pelk_glyph_set& font) {
  int x = 1;
  const int right = bitmap.GetWidth();
  const int* widths = buffer.glyph_widths();
  buffer.for_each_run(index,
                      [&](const char* text, int length, const pelk_color& color, bool selected) {
                        // Glyphs starting beyond the right edge would not show: a line wider
                        // than the control is drawn only as far as it shows.
                        int shown = 0;
                        for (int reach = x; shown < length && reach < right; shown++)
                          reach += widths[(unsigned char)text[shown]];
                        length = shown;
                        if (selected)
                          bitmap.DrawText(font, text, length, x, y, color, pelk_selection_color);
                        else bitmap.DrawTextTransparent(font, text, length, x, y, color);
                        int w = 0, h = 0;
                        font.GetTextExtent(text, length, &w, &h);
                        x += w;
                        // The rest of a line wider than the control would not show.
                        return x < right;
                      });
}

}  // namespace

void pelk_paint_text(pelk_text_buffer& buffer, pelk_bitmap& bitmap, const pelk_glyph_set& font) {
  bitmap.Clear(buffer.background());
  int fh = buffer.font_height();
  if (fh <= 0) {
    if (debug_level >= 2)
      debug_log("Error in pelk_textctrl::repaint_internal(), font height %d.\n", fh);
    return;
  }
  buffer.lock();
  int height = buffer.client_height();
  if (!buffer.is_top_anchored()) {
    int y = height - fh - 1;
    for (int i = buffer.scroll_position(); y > -fh && i >= 0; i--, y -= fh)
      draw_line(buffer, i, y, bitmap, font);
  } else {
    int y = 0;
    int i = buffer.scroll_position() > 0 ? buffer.scroll_position() : 0;
    for (; y < height && i <= buffer.last_line(); i++, y += fh)
      draw_line(buffer, i, y, bitmap, font);
  }
  buffer.unlock();
}

void pelk_paint_text_end(pelk_text_buffer& buffer, pelk_bitmap& bitmap,
                         const pelk_glyph_set& font) {
  bitmap.Clear(buffer.background());
  const int fh = buffer.font_height();
  if (fh <= 0) return;
  buffer.lock();
  int y = bitmap.GetHeight() - fh - 1;
  for (int i = buffer.last_line(); y > -fh && i >= 0; i--, y -= fh)
    draw_line(buffer, i, y, bitmap, font);
  buffer.unlock();
}
