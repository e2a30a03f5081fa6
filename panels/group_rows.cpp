/*
 * Turns a newline-separated payload into rows of six numbers and a name, then lays those rows out
 * as names and bars on a bitmap. update() parses into a spare vector and swaps it with the live
 * one, which lets it report whether anything changed. measure() should run before paint(), since
 * it sets the row heights and the text height that centres the names. preferred_height(), row_at()
 * and paint() each work out the vertical layout on their own, so a change of spacing in one has to
 * be repeated in the others.
 */
#include "panels/group_rows.h"

#include <algorithm>
#include <cstring>

#include "panels/drawing.h"
#include "panels/glyph_set.h"
#include "panels/payload_cursor.h"
#include "panels/status_paint.h"
#include "support/debug_log.h"

namespace {

const pelk_color white(255, 255, 255);
const pelk_color black(0, 0, 0);
const pelk_color grey(128, 128, 128);
const pelk_color dark_grey(64, 64, 64);
// Dark body and bright line of the hp, mana and move bars.
const pelk_color bar_dark[3] = {{160, 0, 0}, {0, 64, 160}, {192, 192, 0}};
const pelk_color bar_bright[3] = {{255, 64, 128}, {64, 128, 255}, {255, 255, 128}};

// One bar whose interior is [bx, bx + bw) x [by, by + bh).
void paint_bar(pelk_bitmap& bitmap, int bx, int by, int bw, int bh, int value, int maximum,
               int which, bool mirrored, bool inverted, bool one_line) {
  // The end ticks lie one pixel outside the interior, at bx - 1 and bx + bw, so callers must leave
  // room on both sides of the bar.
  if (one_line) {
    bitmap.DrawLine(bx, by + bh / 2, bx + bw - 1, by + bh / 2, grey);
    bitmap.DrawLine(bx - 1, by, bx - 1, by + bh - 1, grey);
    bitmap.DrawLine(bx + bw, by, bx + bw, by + bh - 1, grey);
  } else {
    bitmap.DrawLine(bx, by + bh - 1, bx + bw - 1, by + bh - 1, dark_grey);
  }
  const int fill = bar_fill(bw, value, maximum);
  // An inverted bar shows what is missing: with a width of 40 and a fill of 30 it paints 10
  // pixels. A full inverted bar therefore paints nothing and returns early.
  const int painted = inverted ? bw - fill : fill;
  if (painted <= 0) return;
  // Mirrored bars are anchored at the right edge and grow leftwards.
  const int left = mirrored ? bx + bw - painted : bx;
  const int right = mirrored ? bx + bw - 1 : bx + painted - 1;
  // At a height of 2 or less the body's bottom edge would lie above its top, so such a bar gets
  // its bright line alone.
  if (bh > 2) bitmap.DrawFilledRectangle(left, by + 1, right, by + bh - 2, bar_dark[which]);
  bitmap.DrawLine(left, by, right, by, bar_bright[which]);
  bitmap.SetPixel(mirrored ? left : right, by, black);
}

}  // namespace

bool pelk_group_row::operator==(const pelk_group_row& o) const {
  // The names are compared as strings because update() reuses one row, so bytes after the
  // terminator may be left over from a longer name.
  return kind == o.kind && memcmp(values, o.values, sizeof values) == 0 &&
         strcmp(name, o.name) == 0;
}

// Expects six integers and then the name, as in "50 60 10 20 30 40 Alda". On failure the row may
// already hold some of the new numbers, so callers must not use it.
bool pelk_group::parse_line(const char* line, pelk_group_row* row) {
  if (*line == 0 || *line == '\n') return false;
  // Line mode keeps a short line from borrowing its missing numbers from the next one.
  pelk_payload_cursor cursor(line, true);
  for (int i = 0; i < 6; i++) {
    if (!cursor.next_integer(&row->values[i])) {
      if (debug_level >= 2)
        debug_log("pelk_group_display::parse_update_line() - bad value at offset %d.\n", i);
      return false;
    }
  }
  const char* name = cursor.rest();
  const char* end = cursor.line_end();
  row->kind = pelk_group_row::NORMAL;
  // A leading mark sets the kind and is dropped together with one closing mark: ".Wolf." becomes a
  // MINOR row named "Wolf". The closing mark need not match the first, and a name that is just "."
  // ends up empty.
  if (name < end && (*name == '.' || *name == '-')) {
    row->kind = *name == '.' ? pelk_group_row::MINOR : pelk_group_row::AFTER_SEPARATOR;
    name++;
    if (end > name && (end[-1] == '.' || end[-1] == '-')) end--;
  }
  const size_t n = std::min(size_t(end - name), size_t(pelk_group_row::name_size - 1));
  memcpy(row->name, name, n);
  row->name[n] = 0;
  return true;
}

bool pelk_group::update(const char* payload) {
  scratch_.clear();
  const char* p = payload ? payload : "";
  pelk_group_row row;
  // The first line that does not parse ends the list, so good lines after it are not read.
  while (int(scratch_.size()) < max_rows && parse_line(p, &row)) {
    scratch_.push_back(row);
    const char* next = strchr(p, '\n');
    if (!next || !next[1]) break;
    p = next + 1;
  }
  // The sizes must be compared first, because std::equal reads as many elements from rows_ as
  // scratch_ holds.
  const bool changed = scratch_.size() != rows_.size() ||
                       !std::equal(scratch_.begin(), scratch_.end(), rows_.begin());
  // Swapping keeps the storage of both vectors for the next update.
  rows_.swap(scratch_);
  return changed;
}

void pelk_group::measure(const pelk_glyph_set& font) {
  int w = 0, th = 0;
  font.GetTextExtent("Abcdefg", &w, &th);
  text_height_ = th;
  // A text height of 14 gives small rows of 12 and full rows of 22; the lower bounds keep both at
  // least 1.
  small_ = std::max(1, th - 2);
  full_ = std::max(1, 2 * small_ - 2);
}

int pelk_group::preferred_height() const {
  int small_rows = 0, full_rows = 0;
  for (const pelk_group_row& r : rows_)
    (r.kind == pelk_group_row::NORMAL ? full_rows : small_rows)++;
  // Each row takes one extra pixel of spacing, plus one at the top. One small and two full rows at
  // 13 and 24 need 13 + 48 + 3 + 1 + 6 = 71. The 6 is added once for any small row, even when no
  // separator is drawn.
  return small_rows * small_ + full_rows * full_ + small_rows + full_rows + 1 +
         (small_rows > 0 ? 6 : 0);
}

int pelk_group::row_at(int py) const {
  int y = 1;
  bool separated = false;
  for (size_t i = 0; i < rows_.size(); i++) {
    const pelk_group_row& r = rows_[i];
    if (r.kind == pelk_group_row::AFTER_SEPARATOR && !separated) {
      separated = true;
      // Matches the step in paint(): one pixel down to the line and three past it, or just the
      // three when no row comes before.
      y += i > 0 ? 4 : 3;
    }
    const int h = r.kind == pelk_group_row::NORMAL ? full_ : small_;
    if (py < y) return -1;
    // The inclusive bound gives the one-pixel gap below a row to that row; the space around the
    // separator belongs to none.
    if (py <= y + h) return int(i);
    y += h + 1;
  }
  return -1;
}

void pelk_group::paint(pelk_bitmap& bitmap, const pelk_glyph_set& font, int placement, int style,
                       int inverted, pelk_color frame) const {
  const int W = bitmap.GetWidth(), H = bitmap.GetHeight();
  bitmap.Clear(black);
  int y = 1;
  bool separated = false;
  for (size_t i = 0; i < rows_.size() && y < H; i++) {
    const pelk_group_row& r = rows_[i];
    if (r.kind == pelk_group_row::AFTER_SEPARATOR && !separated) {
      separated = true;
      if (i > 0) {
        y += 1;
        bitmap.DrawLine(2, y, W - 3, y, frame);
      }
      y += 3;
    }
    const int h = r.kind == pelk_group_row::NORMAL ? full_ : small_;
    paint_row(bitmap, font, r, 1, y, W - 2, h, placement, style, inverted);
    y += h + 1;
  }
  // Drawn last so that it covers rows reaching into the border.
  draw_frame(bitmap, frame, W, H);
}

void pelk_group::paint_row(pelk_bitmap& bitmap, const pelk_glyph_set& font,
                           const pelk_group_row& row, int x, int y, int w, int h, int placement,
                           int style, int inverted) const {
  const bool minor = row.kind != pelk_group_row::NORMAL;
  const bool overlay = placement == PELK_GROUP_OVERLAY;
  const int th = text_height_;
  // With w = 160 the stacked bars are 65 wide, leaving room for the name beside them, and the
  // side-by-side bars are 49 wide.
  const int bw = std::max(1, style == 1 ? (7 * w - 21) / 16 - 3 : (w - 3) / 3 - 3);
  const int centred = (h - th) / 2;

  int name_width = 0, name_height = 0;
  font.GetTextExtent(row.name, &name_width, &name_height);
  // The bars start at 3, so bw + 6 puts the name three pixels past their right end. Normal rows
  // with side-by-side bars carry the name above them instead, at the right edge in an overlay.
  int nx, ny;
  if (!overlay) {
    if (minor) nx = bw + 6, ny = centred;
    else if (style == 1) nx = bw + 6, ny = centred + 1;
    else nx = 3, ny = 0;
  } else {
    if (style == 1) nx = bw + 6, ny = centred + 1;
    else if (minor) nx = std::max(w - name_width, bw + 6), ny = centred;
    else nx = w - name_width, ny = 0;
  }
  bitmap.DrawTextTransparent(font, row.name, x + nx, y + ny, white);

  const int* v = row.values;
  const bool inv = inverted != 0;
  // Small rows have room for two bars, values 0 and 1 over values 4 and 5; the mana pair is left
  // out. With h = 13 each is 5 high.
  if (minor) {
    const int bh = std::max(1, (h - 3) / 2);
    paint_bar(bitmap, x + 3, y + 1, bw, bh, v[0], v[1], 0, overlay, inv, false);
    paint_bar(bitmap, x + 3, y + 1 + bh + 1, bw, bh, v[4], v[5], 2, overlay, inv, false);
  } else if (style == 1) {
    const int bh = std::max(1, (h - 4) / 3);
    for (int i = 0; i < 3; i++)
      paint_bar(bitmap, x + 3, y + 2 + i * (bh + 1), bw, bh, v[2 * i], v[2 * i + 1], i, overlay,
                inv, false);
  } else {
    // With h = 24 the bars are 6 high and start at y + 15, below the name.
    const int bh = std::max(1, h / 4);
    const int by = y + h - (3 * bh) / 2;
    for (int i = 0; i < 3; i++)
      paint_bar(bitmap, x + 3 + i * (bw + 3), by, bw, bh, v[2 * i], v[2 * i + 1], i, overlay, inv,
                true);
  }
}
