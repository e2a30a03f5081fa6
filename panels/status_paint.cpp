/*
 * Computes fill widths and draws bars, borders and tick marks into a bitmap the caller passes in,
 * keeping no state between calls. A caller turns a reading into pixels with bar_fill, gives the
 * result to draw_bar, then lays draw_tick_marks on top. The two take different origins: draw_bar
 * starts one pixel outside the interior, draw_tick_marks at its first pixel.
 */
#include "panels/status_paint.h"

#include <cstdint>

namespace {
const pelk_color white(255, 255, 255);
const pelk_color black(0, 0, 0);
const pelk_color grey(128, 128, 128);
}  // namespace

// The product is taken in 64 bits before dividing: width 200 with 50 of 300 gives 10000 / 300 =
// 33.
int bar_fill(int bar_width, int value, int maximum) {
  if (bar_width <= 0) return 0;
  const int64_t m = maximum < 1 ? 1 : maximum;
  const int64_t f = int64_t(bar_width) * value / m;
  if (f < 0) return 0;
  return f > bar_width ? bar_width : static_cast<int>(f);
}

void draw_bar_frame(pelk_bitmap& bitmap, int x, int y, int w, int h) {
  bitmap.DrawLine(x, y, x, y + h + 1, white);
  bitmap.DrawLine(x + w + 1, y, x + w + 1, y + h + 1, white);
  bitmap.DrawLine(x, y + h / 2 + 1, x + w, y + h / 2 + 1, white);
}

void draw_bar(pelk_bitmap& bitmap, int x, int y, int w, int h, int f, pelk_color body,
              pelk_color edge) {
  draw_bar_frame(bitmap, x, y, w, h);
  // A positive fill is drawn as given, so it must already be within w.
  if (f > 0) {
    bitmap.DrawFilledRectangle(x + 1, y + 1, x + f, y + h, body);
    bitmap.DrawLine(x + 1, y + 1, x + f, y + 1, edge);
    bitmap.DrawLine(x + 1, y + h, x + f, y + h, edge);
    // A partial fill gets its two end corners blacked out; a full one meets the cap.
    if (f < w) {
      bitmap.SetPixel(x + f, y + 1, black);
      bitmap.SetPixel(x + f, y + h, black);
    }
  } else if (f < 0) {
    // Negating INT32_MIN would overflow, so it is replaced first.
    const int a = f == INT32_MIN ? INT32_MAX : -f;
    // With w = 100 and f = -30 this is x + 71, leaving 30 columns up to x + 100.
    const int left = a >= w ? x + 1 : x + w - a + 1;
    bitmap.DrawFilledRectangle(left, y + 1, x + w, y + h, body);
    bitmap.DrawLine(left, y + 1, x + w, y + 1, edge);
    bitmap.DrawLine(left, y + h, x + w, y + h, edge);
    if (a < w) {
      bitmap.SetPixel(left, y + 1, black);
      bitmap.SetPixel(left, y + h, black);
    }
  }
}

void draw_status_border(pelk_bitmap& bitmap, int flags, const pelk_flash_counter& flash, int w,
                        int h) {
  pelk_color outer = white, inner = grey;
  const bool flashing = flash.running();
  if (flashing) {
    outer = inner = (flash.remaining & 1) ? white : black;
    flags |= PELK_BORDER_TOP;
  }
  if (flags & PELK_BORDER_LEFT) {
    bitmap.DrawLine(0, 0, 0, h, outer);
    bitmap.DrawLine(1, 0, 1, h, inner);
  }
  if (flags & PELK_BORDER_RIGHT) {
    bitmap.DrawLine(w - 1, 0, w - 1, h, outer);
    bitmap.DrawLine(w - 2, 0, w - 2, h, outer);
  }
  if (flags & PELK_BORDER_TOP) bitmap.DrawLine(0, 0, w, 0, outer);
  if (flags & PELK_BORDER_BOTTOM) bitmap.DrawLine(0, h - 1, w, h - 1, outer);
}

// Ticks closer than a pixel share columns, so the work is bounded by the
// bar's width whatever the maximum: for each column, the range of ticks
// landing in it decides what is drawn, as drawing every tick in turn would.
void draw_tick_marks(pelk_bitmap& bitmap, int x, int y, int w, int h, int current, int maximum,
                     pelk_color bright, pelk_color dark) {
  if (maximum <= 100 || w <= 0) return;
  const int64_t bw = w, M = maximum;
  const int64_t last = (M - 1) / 100;  // ticks k = 1..last sit at t = 100 k < M
  const int c = y + h / 2;
  for (int64_t col = 0; col < bw; col++) {
    // The ticks k with bw * 100 k / M == col.
    int64_t kmin = (col * M + 100 * bw - 1) / (100 * bw);
    // With w = 10 and maximum 10000, column 0 holds ticks 1 to 9 and tick 10 opens column 1.
    int64_t kmax = ((col + 1) * M - 1) / (100 * bw);
    if (kmin < 1) kmin = 1;
    if (kmax > last) kmax = last;
    if (kmin > kmax) continue;
    const int tx = static_cast<int>(x + col);
    // Both tests can hold for one column: with ticks 1 to 9 in it and current = 500, tick 9 is
    // unreached and tick 1 is passed.
    if (current < 100 * kmax) bitmap.DrawLine(tx, c - 1, tx, c + 1, white);
    if (current >= 100 * kmin) {
      bitmap.SetPixel(tx, y - 1, bright);
      bitmap.SetPixel(tx, y + h + 1, dark);
    }
  }
}
