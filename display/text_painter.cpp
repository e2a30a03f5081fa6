/*
 * Draws a text buffer's display lines into a bitmap, one row per line, with a glyph font. Both
 * painters clear the bitmap, then hold the buffer's lock while they walk the lines until the rows
 * leave the visible area. In the scrollback view, search matches are painted over the finished
 * lines in a second pass, so both passes must agree on the lines shown and on each row's position.
 * The view of the newest lines marks no matches.
 */
#include "display/text_painter.h"

#include "display/text_search.h"
#include "panels/bitmap.h"
#include "panels/glyph_set.h"
#include "support/debug_log.h"

// The header's extern declarations give these constants external linkage; without that include
// they would be private to this file.
const pelk_color pelk_selection_color(64, 64, 64);
const pelk_color pelk_match_color(0, 70, 140);
const pelk_color pelk_current_match_color(255, 200, 0);
const pelk_color pelk_current_match_text(0, 0, 0);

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
                        // The glyph that crosses the right edge still counts: with x 1, right 100
                        // and widths of 8, reach stops at 105 after 13 glyphs, the last starting
                        // at 97.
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

// Draws bytes [from, to) of line index again on a match's background.
void mark_bytes(const pelk_text_buffer& buffer, int index, int from, int to, int y, bool current,
                pelk_bitmap& bitmap, const pelk_glyph_set& font) {
  // Must start at the same x as draw_line, or the marks miss the glyphs already drawn.
  int x = 1, offset = 0;
  const int right = bitmap.GetWidth();
  auto advance = [&](const char* text, int n) {
    int w = 0, h = 0;
    if (n > 0) font.GetTextExtent(text, n, &w, &h);
    x += w;
  };
  buffer.for_each_piece(index, [&](const char* text, int n, const pelk_color& color) {
    // Clamps the range to this piece. With from 5, to 12 and pieces of 8 bytes, the first piece
    // marks 5 to 8 and the second 0 to 4; a piece wholly before the range gives a = b = n and is
    // only measured.
    const int a = from - offset < 0 ? 0 : from - offset < n ? from - offset : n;
    const int b = to - offset < a ? a : to - offset < n ? to - offset : n;
    advance(text, a);
    if (b > a) {
      if (current)
        bitmap.DrawText(font, text + a, b - a, x, y, pelk_current_match_text,
                        pelk_current_match_color);
      else bitmap.DrawText(font, text + a, b - a, x, y, color, pelk_match_color);
      advance(text + a, b - a);
    }
    advance(text + b, n - b);
    offset += n;
    return offset < to && x < right;
  });
}

// The search's matches on the lines first..last, the current one apart.
void mark_matches(const pelk_text_buffer& buffer, const pelk_text_search& search, int first,
                  int last, int (*line_y)(const pelk_text_buffer&, int), pelk_bitmap& bitmap,
                  const pelk_glyph_set& font) {
  const pelk_search_hit current = search.current();
  search.for_each_visible(first, last, [&](const pelk_search_hit& hit) {
    const pelk_text_position a = buffer.position_of(hit.start);
    // A hit's end is exclusive, so its last byte is looked up; end itself may already lie on the
    // next line.
    const pelk_text_position b = buffer.position_of(hit.end - 1);
    if (a.line < 0 || b.line < 0) return;
    const bool is_current = hit.start == current.start;
    for (int line = a.line > first ? a.line : first; line <= b.line && line <= last; line++) {
      const int from = line == a.line ? a.offset : 0;
      const int to = line == b.line ? b.offset + 1 : buffer.line_length(line);
      mark_bytes(buffer, line, from, to, line_y(buffer, line), is_current, bitmap, font);
    }
  });
}

int bottom_anchored_y(const pelk_text_buffer& buffer, int line) {
  const int fh = buffer.font_height();
  return buffer.client_height() - fh - 1 - (buffer.scroll_position() - line) * fh;
}

int top_anchored_y(const pelk_text_buffer& buffer, int line) {
  const int top = buffer.scroll_position() > 0 ? buffer.scroll_position() : 0;
  return (line - top) * buffer.font_height();
}

}  // namespace

void pelk_paint_text(pelk_text_buffer& buffer, pelk_bitmap& bitmap, const pelk_glyph_set& font) {
  bitmap.Clear(buffer.background());
  int fh = buffer.font_height();
  // Compact mode can turn a height of 0 into -1; with either, the rows would never move towards
  // the loops' y limits.
  if (fh <= 0) {
    if (debug_level >= 2)
      debug_log("Error in pelk_textctrl::repaint_internal(), font height %d.\n", fh);
    return;
  }
  // Held over both passes, since relayout and release_text_before renumber lines under the same
  // lock.
  buffer.lock();
  int height = buffer.client_height();
  if (!buffer.is_top_anchored()) {
    int y = height - fh - 1;
    int i = buffer.scroll_position();
    // A row partly above the top is still drawn: height 25 and font height 10 give rows at 14, 4
    // and -6.
    for (; y > -fh && i >= 0; i--, y -= fh) draw_line(buffer, i, y, bitmap, font);
    const pelk_text_search* search = buffer.search();
    // The loop leaves i one before the oldest line drawn, hence i + 1.
    if (search && search->active())
      mark_matches(buffer, *search, i + 1, buffer.scroll_position(), bottom_anchored_y, bitmap,
                   font);
  } else {
    int y = 0;
    int i = buffer.scroll_position() > 0 ? buffer.scroll_position() : 0;
    const int first = i;
    for (; y < height && i <= buffer.last_line(); i++, y += fh)
      draw_line(buffer, i, y, bitmap, font);
    const pelk_text_search* search = buffer.search();
    if (search && search->active())
      mark_matches(buffer, *search, first, i - 1, top_anchored_y, bitmap, font);
  }
  buffer.unlock();
}

void pelk_paint_text_end(pelk_text_buffer& buffer, pelk_bitmap& bitmap,
                         const pelk_glyph_set& font) {
  bitmap.Clear(buffer.background());
  const int fh = buffer.font_height();
  if (fh <= 0) return;
  buffer.lock();
  // Measured from the bitmap, not the client height, because this view may fill only part of the
  // display.
  int y = bitmap.GetHeight() - fh - 1;
  for (int i = buffer.last_line(); y > -fh && i >= 0; i--, y -= fh)
    draw_line(buffer, i, y, bitmap, font);
  buffer.unlock();
}
