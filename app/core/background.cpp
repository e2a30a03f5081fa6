#include "app/core/background.h"

#include <algorithm>
#include <new>

#include "app/core/random.h"
#include "support/debug_log.h"

namespace {

const pelk_color black(0, 0, 0);

// A 5-pixel stroke from (x, y) in one of four directions.
void maze_stroke(pelk_bitmap& b, int x, int y, uint32_t d, pelk_color c) {
  switch (d & 3) {
    case 0: b.DrawLine(x, y, x + 5, y, c); break;
    case 1: b.DrawLine(x, y, x, y + 5, c); break;
    case 2: b.DrawLine(x, y, x - 5, y, c); break;
    default: b.DrawLine(x, y, x, y - 5, c); break;
  }
}

void draw_maze(pelk_bitmap& b, int style, const pelk_color colors[3]) {
  b.Clear(black);
  const int w = b.GetWidth(), h = b.GetHeight();
  for (int y = 0; y < h; y += 5) {
    background_random_rekey(static_cast<uint32_t>(y));
    for (int x = 0; x < w; x += 5) {
      const uint32_t v = background_random_next();
      if (style == PELK_BG_MAZE1) {
        maze_stroke(b, x, y, v, colors[1]);
      } else if (style == PELK_BG_MAZE3) {
        const pelk_color c = (v & 2) ? colors[1] : colors[0];
        if (v & 1) b.DrawLine(x, y, x + 5, y + 5, c);
        else b.DrawLine(x + 5, y, x, y + 5, c);
      } else {
        maze_stroke(b, x, y, v, (v & 0x1C) ? colors[1] : colors[0]);
      }
    }
  }
}

void draw_bubbles(pelk_bitmap& b, const pelk_color colors[3]) {
  b.Clear(black);
  const int w = b.GetWidth(), h = b.GetHeight();
  for (uint32_t pass = 0; pass < 4; pass++) {
    const pelk_color ring = pass < 2 ? colors[2] : pass == 2 ? colors[1] : colors[0];
    for (int y = 0; y < h; y += 16) {
      // Wrapping 32-bit arithmetic is part of the pattern.
      background_random_rekey((static_cast<uint32_t>(y) + 137u) * (pass + 1234567u));
      for (int x = -16; x < w; x += 16) {
        const int a = static_cast<int>(background_random_next() & 15);
        const int c = static_cast<int>(background_random_next() & 15);
        const int r = static_cast<int>((background_random_next() >> 2) & 3);
        b.DrawFilledCircle(x + a, y + c, r + 2, ring);
        b.DrawFilledCircle(x + a, y + c, r + 1, black);
      }
    }
  }
}

}  // namespace

int pelk_background_side(int old_side, int needed) {
  const int n = std::max(old_side, needed);
  return (n & ~0xFF) + 256;
}

void pelk_draw_background(pelk_bitmap& bitmap, int style, const pelk_color colors[3]) {
  switch (style) {
    case PELK_BG_NONE: bitmap.Clear(black); break;
    case PELK_BG_SOLID: bitmap.Clear(colors[2]); break;
    case PELK_BG_BUBBLES: draw_bubbles(bitmap, colors); break;
    case PELK_BG_MAZE1:
    case PELK_BG_MAZE3: draw_maze(bitmap, style, colors); break;
    default: draw_maze(bitmap, PELK_BG_MAZE2, colors); break;
  }
}

int pelk_background::rebuild(int width, int height, int style, int theme, const pelk_color colors[3],
                             bool forced) {
  const bool needed = forced || !bitmap_ || width_ < width || height_ < height || style != style_ ||
                      theme != theme_;
  if (!needed) return 0;
  if (bitmap_ && width_ >= width && height_ >= height) {
    // Only a setting changed: redraw in place. Growing here too would add
    // 256 pixels a side at every theme change, without bound.
    pelk_draw_background(*bitmap_, style, colors);
    style_ = style;
    theme_ = theme;
    return 1;
  }
  const int w = pelk_background_side(width_, width);
  const int h = pelk_background_side(height_, height);
  bitmap_.reset();
  bitmap_.reset(new (std::nothrow) pelk_bitmap(w, h));
  if (!bitmap_ || !bitmap_->IsOk()) {
    if (debug_level >= 1)
      debug_log("Error in pelk_mw::rebuild_background(), unable to make a %d x %d background.\n", w, h);
    bitmap_.reset();
    width_ = height_ = -1;
    return 0;
  }
  width_ = bitmap_->GetWidth();
  height_ = bitmap_->GetHeight();
  pelk_draw_background(*bitmap_, style, colors);
  style_ = style;
  theme_ = theme;
  return 1;
}
