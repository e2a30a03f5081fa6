#include "app/core/background.h"

#include <algorithm>
#include <new>

#include "support/debug_log.h"
#include "support/random.h"

namespace {

const pelk_color black(0, 0, 0);

// The painters write whole pixels straight into the buffer: every style
// starts from an opaque clear, so this is what the bitmap's line and disc
// primitives would leave, at a fraction of their per-call cost on a picture
// of hundreds of thousands of strokes.
struct canvas {
  uint32_t* px;
  int w;
  int h;

  void put(int x, int y, uint32_t v) {
    if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h))
      px[size_t(y) * size_t(w) + size_t(x)] = v;
  }
  // x1..x2 on row y, both included, clipped.
  void span(int x1, int x2, int y, uint32_t v) {
    if (unsigned(y) >= unsigned(h)) return;
    if (x1 < 0) x1 = 0;
    if (x2 >= w) x2 = w - 1;
    uint32_t* row = px + size_t(y) * size_t(w);
    for (int x = x1; x <= x2; x++) row[x] = v;
  }
};

uint32_t packed(pelk_color c) { return pelk_bitmap::pack(c.r, c.g, c.b); }

// A 5-pixel stroke from (x, y) in one of four directions, both ends drawn.
void maze_stroke(canvas& c, int x, int y, uint32_t d, uint32_t v) {
  switch (d & 3) {
    case 0: c.span(x, x + 5, y, v); break;
    case 1:
      for (int k = 0; k <= 5; k++) c.put(x, y + k, v);
      break;
    case 2: c.span(x - 5, x, y, v); break;
    default:
      for (int k = 0; k <= 5; k++) c.put(x, y - k, v);
      break;
  }
}

void draw_maze(canvas& c, int style, const pelk_color colors[3]) {
  const uint32_t c0 = packed(colors[0]), c1 = packed(colors[1]);
  for (int y = 0; y < c.h; y += 5) {
    background_random_rekey(static_cast<uint32_t>(y));
    for (int x = 0; x < c.w; x += 5) {
      const uint32_t v = background_random_next();
      if (style == PELK_BG_MAZE1) {
        maze_stroke(c, x, y, v, c1);
      } else if (style == PELK_BG_MAZE3) {
        const uint32_t col = (v & 2) ? c1 : c0;
        if (v & 1) {
          for (int k = 0; k <= 5; k++) c.put(x + k, y + k, col);
        } else {
          for (int k = 0; k <= 5; k++) c.put(x + 5 - k, y + k, col);
        }
      } else {
        maze_stroke(c, x, y, v, (v & 0x1C) ? c1 : c0);
      }
    }
  }
}

// Half widths of the filled discs of radius 1..5 at each row offset: the
// whole number part of the root of r*r + r - d*d ("+ r" rounds small discs
// out), as the bitmap's disc primitive draws them.
struct disc_table {
  int half[6][6];
  disc_table() {
    for (int r = 0; r <= 5; r++)
      for (int d = 0; d <= 5; d++) {
        const int n = r * r + r - d * d;
        int h = 0;
        while ((h + 1) * (h + 1) <= n) h++;
        half[r][d] = h;
      }
  }
};
const disc_table discs;

void disc(canvas& c, int cx, int cy, int r, uint32_t v) {
  for (int d = -r; d <= r; d++) {
    const int half = discs.half[r][d < 0 ? -d : d];
    c.span(cx - half, cx + half, cy + d, v);
  }
}

void draw_bubbles(canvas& c, const pelk_color colors[3]) {
  const uint32_t dark = packed(black);
  for (uint32_t pass = 0; pass < 4; pass++) {
    const uint32_t ring = packed(pass < 2 ? colors[2] : pass == 2 ? colors[1] : colors[0]);
    for (int y = 0; y < c.h; y += 16) {
      // Wrapping 32-bit arithmetic is part of the pattern.
      background_random_rekey((static_cast<uint32_t>(y) + 137u) * (pass + 1234567u));
      for (int x = -16; x < c.w; x += 16) {
        const int a = static_cast<int>(background_random_next() & 15);
        const int b = static_cast<int>(background_random_next() & 15);
        const int r = static_cast<int>((background_random_next() >> 2) & 3);
        disc(c, x + a, y + b, r + 2, ring);
        disc(c, x + a, y + b, r + 1, dark);
      }
    }
  }
}

}  // namespace

void pelk_uncovered_parts(const pelk_rect& area, const std::vector<pelk_rect>& covered,
                          std::vector<pelk_rect>* out) {
  std::vector<pelk_rect> pieces, next;
  if (area.width > 0 && area.height > 0) pieces.push_back(area);
  for (const pelk_rect& c : covered) {
    if (c.width <= 0 || c.height <= 0) continue;
    next.clear();
    for (const pelk_rect& p : pieces) {
      const int left = std::max(p.x, c.x), right = std::min(p.x + p.width, c.x + c.width);
      const int top = std::max(p.y, c.y), bottom = std::min(p.y + p.height, c.y + c.height);
      if (left >= right || top >= bottom) {
        next.push_back(p);
        continue;
      }
      // Full-width bands above and below the cover, then the sides of the
      // band it spans.
      if (top > p.y) next.push_back({p.x, p.y, p.width, top - p.y});
      if (bottom < p.y + p.height) next.push_back({p.x, bottom, p.width, p.y + p.height - bottom});
      if (left > p.x) next.push_back({p.x, top, left - p.x, bottom - top});
      if (right < p.x + p.width) next.push_back({right, top, p.x + p.width - right, bottom - top});
    }
    pieces.swap(next);
    if (pieces.empty()) break;
  }
  out->insert(out->end(), pieces.begin(), pieces.end());
}

int pelk_background_side(int old_side, int needed) {
  const int n = std::max(old_side, needed);
  return (n & ~0xFF) + 256;
}

void pelk_draw_background(pelk_bitmap& bitmap, int style, const pelk_color colors[3]) {
  if (style == PELK_BG_SOLID) return bitmap.Clear(colors[2]);
  bitmap.Clear(black);
  if (!bitmap.IsOk()) return;
  canvas c{bitmap.pixels(), bitmap.GetWidth(), bitmap.GetHeight()};
  switch (style) {
    case PELK_BG_NONE: break;
    case PELK_BG_BUBBLES: draw_bubbles(c, colors); break;
    case PELK_BG_MAZE1:
    case PELK_BG_MAZE3: draw_maze(c, style, colors); break;
    default: draw_maze(c, PELK_BG_MAZE2, colors); break;
  }
}

int pelk_background::rebuild(int width, int height, int style, int theme,
                             const pelk_color colors[3], bool forced) {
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
  // Every style draws every pixel: no black fill first.
  bitmap_.reset(new (std::nothrow) pelk_bitmap(w, h, pelk_bitmap::undefined_pixels_t{}));
  if (!bitmap_ || !bitmap_->IsOk()) {
    if (debug_level >= 1)
      debug_log("Error in pelk_mw::rebuild_background(), unable to make a %d x %d background.\n", w,
                h);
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
