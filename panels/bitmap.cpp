#include "panels/bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "panels/glyph_set.h"
#include "support/debug_log.h"

namespace {

constexpr uint32_t alpha_mask = 0xff000000u;
constexpr uint32_t color_mask = 0x00ffffffu;

inline uint32_t rgb_of(pelk_color c) { return pelk_bitmap::pack(c.r, c.g, c.b, 0) & color_mask; }

// A colour walked in 8.8 fixed point, shared by the gradient primitives:
// each step adds (to - from) * 256 / divisor per channel.
// Clips a source of src_w x src_h placed at (x, y) to a destination of
// dst_w x dst_h: moves x and y inside, gives the source origin and the size
// left to copy. False when nothing is left.
bool clip_copy(int dst_w, int dst_h, int src_w, int src_h, int& x, int& y, int& sx, int& sy, int& w,
               int& h) {
  sx = 0;
  sy = 0;
  w = src_w;
  h = src_h;
  if (x < 0) {
    sx = -x;
    w -= sx;
    x = 0;
  }
  if (y < 0) {
    sy = -y;
    h -= sy;
    y = 0;
  }
  w = std::min(w, dst_w - x);
  h = std::min(h, dst_h - y);
  return w > 0 && h > 0;
}

struct color_ramp {
  int64_t step_r, step_g, step_b, r, g, b;
  color_ramp(pelk_color from, pelk_color to, int64_t divisor, int64_t start_steps = 0)
      : step_r(int64_t(to.r - from.r) * 256 / divisor),
        step_g(int64_t(to.g - from.g) * 256 / divisor),
        step_b(int64_t(to.b - from.b) * 256 / divisor),
        r(int64_t(from.r) * 256 + step_r * start_steps),
        g(int64_t(from.g) * 256 + step_g * start_steps),
        b(int64_t(from.b) * 256 + step_b * start_steps) {}
  uint32_t rgb() const {
    return pelk_bitmap::pack(int(r >> 8), int(g >> 8), int(b >> 8), 0) & color_mask;
  }
  void advance() {
    r += step_r;
    g += step_g;
    b += step_b;
  }
};

void log_pixel_failure(const char* where) {
  if (debug_level >= 2) debug_log("Error in pelk_bitmap::%s(), pixel data failed?\n", where);
}

void log_glyph_failure(const char* where, const char* which) {
  if (debug_level >= 2)
    debug_log("Error in pelk_bitmap::%s(), pixel data %s failed?\n", where, which);
}

// Floor of the square root of a non-negative value, exact for every int64.
int64_t isqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Steps k of a walk a0 + s*k, 0 <= k <= steps, that land in 0..limit-1.
// Returns false when none do.
bool clip_walk(int64_t a0, int s, int64_t steps, int64_t limit, int64_t* k_first, int64_t* k_last) {
  int64_t lo, hi;
  if (s > 0) {
    lo = -a0;
    hi = limit - 1 - a0;
  } else {
    lo = a0 - (limit - 1);
    hi = a0;
  }
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, steps);
  if (lo > hi) return false;
  *k_first = lo;
  *k_last = hi;
  return true;
}

// Pixel memory, uninitialised. Large pictures (a background for a big
// screen is tens of MB) are aligned to and advised for huge pages: fresh
// memory then costs a few page faults instead of thousands, which is most
// of the time a new picture of that size takes.
uint32_t* allocate_pixels(size_t count) {
  constexpr size_t huge = size_t(2) << 20;
  const size_t bytes = count * sizeof(uint32_t);
  if (bytes < huge) return static_cast<uint32_t*>(std::malloc(bytes));
  const size_t rounded = (bytes + huge - 1) / huge * huge;
  void* p = std::aligned_alloc(huge, rounded);
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the memory works the same.
  if (p) (void)madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<uint32_t*>(p);
}

// Divides rounding towards minus infinity (d > 0).
inline int64_t floor_div(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

}  // namespace

pelk_bitmap::pelk_bitmap() : pelk_bitmap(16, 16) {}

pelk_bitmap::pelk_bitmap(int width, int height) {
  allocate(width, height);
  if (pixels_) std::fill(pixels_, pixels_ + size_t(width_) * size_t(height_), pack(0, 0, 0));
}

pelk_bitmap::pelk_bitmap(int width, int height, undefined_pixels_t) { allocate(width, height); }

pelk_bitmap::pelk_bitmap(const pelk_bitmap& other) {
  allocate(other.width_, other.height_);
  if (pixels_ && other.pixels_)
    std::memcpy(pixels_, other.pixels_, size_t(width_) * size_t(height_) * sizeof(uint32_t));
  else if (pixels_) std::fill(pixels_, pixels_ + size_t(width_) * size_t(height_), pack(0, 0, 0));
}

pelk_bitmap& pelk_bitmap::operator=(const pelk_bitmap& other) {
  if (this == &other) return *this;
  if (width_ != other.width_ || height_ != other.height_ || !pixels_) {
    release();
    allocate(other.width_, other.height_);
  }
  if (pixels_ && other.pixels_)
    std::memcpy(pixels_, other.pixels_, size_t(width_) * size_t(height_) * sizeof(uint32_t));
  return *this;
}

pelk_bitmap::pelk_bitmap(pelk_bitmap&& other) noexcept
    : pixels_(other.pixels_), width_(other.width_), height_(other.height_) {
  // A moved-from bitmap stays usable: 1 by 1 when memory allows.
  other.pixels_ = nullptr;
  other.allocate(1, 1);
  if (other.pixels_) other.pixels_[0] = pack(0, 0, 0);
}

pelk_bitmap& pelk_bitmap::operator=(pelk_bitmap&& other) noexcept {
  if (this == &other) return *this;
  std::swap(pixels_, other.pixels_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  return *this;
}

pelk_bitmap::~pelk_bitmap() { release(); }

void pelk_bitmap::allocate(int width, int height) {
  width = std::clamp(width, 1, max_side);
  height = std::clamp(height, 1, max_side);
  pixels_ = allocate_pixels(size_t(width) * size_t(height));
  if (!pixels_) {
    if (debug_level >= 1)
      debug_log("Error in pelk_bitmap::pelk_bitmap(), no memory for %d by %d pixels.\n", width,
                height);
    width_ = 0;
    height_ = 0;
    return;
  }
  width_ = width;
  height_ = height;
}

void pelk_bitmap::release() {
  std::free(pixels_);
  pixels_ = nullptr;
  width_ = 0;
  height_ = 0;
}

int pelk_bitmap::assign_rgba(int width, int height, const uint8_t* rgb, const uint8_t* alpha) {
  if (width < 1 || height < 1 || width > max_side || height > max_side || !rgb) {
    if (debug_level >= 1)
      debug_log("Error in pelk_bitmap::assign_rgba(), bad image of %d by %d.\n", width, height);
    return 0;
  }
  if (width != width_ || height != height_ || !pixels_) {
    release();
    allocate(width, height);
    if (!pixels_) return 0;
  }
  size_t n = size_t(width) * size_t(height);
  for (size_t i = 0; i < n; ++i)
    pixels_[i] = pack(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alpha ? alpha[i] : 255);
  return 1;
}

uint32_t pelk_bitmap::GetPixel(int x, int y) const {
  if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void pelk_bitmap::Clear(pelk_color c) {
  if (!pixels_) return log_pixel_failure("Clear");
  // Whole-word writes: the buffer's layout is fixed, so this is always the
  // fast path.
  std::fill(pixels_, pixels_ + size_t(width_) * size_t(height_), pack(c.r, c.g, c.b));
}

void pelk_bitmap::ClearAlpha() {
  if (!pixels_) return log_pixel_failure("ClearAlpha");
  size_t n = size_t(width_) * size_t(height_);
  for (size_t i = 0; i < n; ++i) pixels_[i] |= alpha_mask;
}

void pelk_bitmap::SetPixel(int x, int y, pelk_color c) {
  if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
  p = (p & alpha_mask) | rgb_of(c);
}

void pelk_bitmap::SetPixel(int x, int y, int r, int g, int b) {
  SetPixel(x, y, pelk_color(r, g, b));
}

// Colour-only fill of x1..x2 (x1 <= x2) on row y, clipped.
void pelk_bitmap::hline(int x1, int x2, int y, uint32_t rgb) {
  if (!pixels_ || y < 0 || y >= height_) return;
  if (x1 < 0) x1 = 0;
  if (x2 >= width_) x2 = width_ - 1;
  uint32_t* row = pixels_ + size_t(y) * size_t(width_);
  for (int x = x1; x <= x2; ++x) row[x] = (row[x] & alpha_mask) | rgb;
}

void pelk_bitmap::DrawLine(int x1, int y1, int x2, int y2, pelk_color c) {
  if (!pixels_) return;
  if (x1 == x2 && y1 == y2) return SetPixel(x1, y1, c);
  const uint32_t rgb = rgb_of(c);
  if (y1 == y2) return hline(std::min(x1, x2), std::max(x1, x2), y1, rgb);

  int64_t dx = std::llabs(int64_t(x2) - x1);
  int64_t dy = std::llabs(int64_t(y2) - y1);
  bool x_major = dy < dx;
  // Walk from the smaller to the larger major coordinate.
  if ((x_major && x1 > x2) || (!x_major && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int64_t major = x_major ? dx : dy;
  int64_t minor = x_major ? dy : dx;
  int64_t a0 = x_major ? x1 : y1;  // major start
  int64_t b0 = x_major ? y1 : x1;  // minor start
  int bs = x_major ? (y2 > y1 ? 1 : -1) : (x2 > x1 ? 1 : -1);
  int64_t major_limit = x_major ? width_ : height_;
  int64_t minor_limit = x_major ? height_ : width_;

  // The error term starts at major / 2 and loses minor per step; each time
  // it drops below 0 the minor coordinate moves and major is added back.
  // Skip straight to the first step inside the bitmap.
  int64_t k_first, k_last;
  if (!clip_walk(a0, 1, major, major_limit, &k_first, &k_last)) return;
  int64_t u = major / 2 - k_first * minor;
  int64_t moves = u >= 0 ? 0 : (-u + major - 1) / major;
  int64_t err = u + moves * major;
  int64_t b = b0 + bs * moves;
  for (int64_t k = k_first; k <= k_last; ++k) {
    int64_t a = a0 + k;
    if (b >= 0 && b < minor_limit) {
      int64_t x = x_major ? a : b, y = x_major ? b : a;
      uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      p = (p & alpha_mask) | rgb;
    } else if ((bs > 0 && b >= minor_limit) || (bs < 0 && b < 0)) {
      break;  // left the bitmap for good
    }
    err -= minor;
    if (err < 0) {
      b += bs;
      err += major;
    }
  }
}

void pelk_bitmap::DrawGradientLine(int x1, int y1, int x2, int y2, pelk_color from, pelk_color to) {
  if (!pixels_) return;
  int64_t dx = std::llabs(int64_t(x2) - x1);
  int64_t dy = std::llabs(int64_t(y2) - y1);
  bool x_major = dy < dx;
  int64_t major = x_major ? dx : dy;
  int64_t minor = x_major ? dy : dx;
  int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  int sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  int as = x_major ? sx : sy, bs = x_major ? sy : sx;
  int64_t a0 = x_major ? x1 : y1, b0 = x_major ? y1 : x1;
  int64_t major_limit = x_major ? width_ : height_;
  int64_t minor_limit = x_major ? height_ : width_;

  int64_t k_first = 0, k_last = major;
  if (as != 0 && !clip_walk(a0, as, major, major_limit, &k_first, &k_last)) return;
  if (as == 0 && (a0 < 0 || a0 >= major_limit)) return;
  // Error term: starts at -(major / 2), gains minor per step; at 0 or more
  // the minor coordinate moves and major is subtracted. State after k steps
  // in closed form so off-bitmap stretches cost nothing.
  int64_t e0 = -(major / 2);
  int64_t t = e0 + k_first * minor;
  int64_t moves = (major > 0 && t >= 0) ? floor_div(t, major) + 1 : 0;
  if (k_first == 0) moves = 0;
  int64_t err = t - moves * major;
  int64_t b = b0 + bs * moves;
  // The colour starts exactly at from, k_first steps along.
  color_ramp ramp(from, to, major + 1, k_first);
  for (int64_t k = k_first; k <= k_last; ++k) {
    int64_t a = a0 + as * k;
    if (b >= 0 && b < minor_limit) {
      int64_t x = x_major ? a : b, y = x_major ? b : a;
      uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      p = (p & alpha_mask) | ramp.rgb();
    }
    ramp.advance();
    err += minor;
    if (err >= 0) {
      b += bs;
      err -= major;
    }
  }
}

void pelk_bitmap::DrawFilledRectangle(int x1, int y1, int x2, int y2, pelk_color c) {
  if (!pixels_) return log_pixel_failure("DrawFilledRectangle");
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < 0 || y2 < 0 || x1 >= width_ || y1 >= height_) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_ - 1);
  y2 = std::min(y2, height_ - 1);
  const uint32_t rgb = rgb_of(c);
  for (int y = y1; y <= y2; ++y) hline(x1, x2, y, rgb);
}

void pelk_bitmap::DrawXGradientRectangle(int x1, int y1, int x2, int y2, pelk_color from,
                                         pelk_color to) {
  if (!pixels_) return log_pixel_failure("DrawXGradientRectangle");
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < 0 || y2 < 0 || x1 >= width_ || y1 >= height_) return;
  // The step comes from the unclipped span; the ramp starts at the clip edge.
  color_ramp ramp(from, to, int64_t(x2) - x1 + 2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_ - 1);
  y2 = std::min(y2, height_ - 1);
  for (int x = x1; x <= x2; ++x) {
    ramp.advance();
    const uint32_t rgb = ramp.rgb();
    for (int y = y1; y <= y2; ++y) {
      uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      p = (p & alpha_mask) | rgb;
    }
  }
}

void pelk_bitmap::DrawYGradientRectangle(int x1, int y1, int x2, int y2, pelk_color from,
                                         pelk_color to) {
  if (!pixels_) return log_pixel_failure("DrawYGradientRectangle");
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < 0 || y2 < 0 || x1 >= width_ || y1 >= height_) return;
  color_ramp ramp(from, to, int64_t(y2) - y1 + 2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_ - 1);
  y2 = std::min(y2, height_ - 1);
  for (int y = y1; y <= y2; ++y) {
    ramp.advance();
    hline(x1, x2, y, ramp.rgb());
  }
}

void pelk_bitmap::DrawFilledCircle(int cx, int cy, int radius, pelk_color c) {
  if (!pixels_) return log_pixel_failure("DrawFilledCircle");
  int64_t r = std::max(radius, 0);
  int64_t y_first = std::max<int64_t>(int64_t(cy) - r, 0);
  int64_t y_last = std::min<int64_t>(int64_t(cy) + r, height_ - 1);
  const uint32_t rgb = rgb_of(c);
  for (int64_t y = y_first; y <= y_last; ++y) {
    int64_t d = y - cy;
    // "+ r" rounds small discs out.
    int64_t half = isqrt(std::max<int64_t>(0, r * r + r - d * d));
    int64_t left = std::max<int64_t>(int64_t(cx) - half, 0);
    int64_t right = std::min<int64_t>(int64_t(cx) + half, width_ - 1);
    if (left <= right) hline(int(left), int(right), int(y), rgb);
  }
}

void pelk_bitmap::DrawPolygon(int count, const point* points, int offset_x, int offset_y,
                              pelk_color outline, pelk_color fill) {
  if (count < 3) {
    if (debug_level >= 1)
      debug_log("Error in pelk_bitmap::DrawPolygon(), only got %d points, need a minimum of 3.\n",
                count);
    return;
  }
  if (count >= polygon_max_points) {
    if (debug_level >= 1)
      debug_log("Error in pelk_bitmap::DrawPolygon(), got %d points, max is %d.\n", count,
                polygon_max_points);
    return;
  }
  if (!points || !pixels_) return;

  struct edge {
    int64_t y_low;
    int64_t y_high;
    double x_low;
    double inverse_slope;
  };
  edge edges[polygon_max_points];
  int edge_count = 0;
  int64_t y_min = INT64_MAX, y_max = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    const point& p = points[i];
    const point& q = points[(i + 1) % count];
    int64_t px = int64_t(p.x) + offset_x, py = int64_t(p.y) + offset_y;
    int64_t qx = int64_t(q.x) + offset_x, qy = int64_t(q.y) + offset_y;
    y_min = std::min({y_min, py, qy});
    y_max = std::max({y_max, py, qy});
    if (py == qy) continue;  // horizontal edges add nothing to a scan line
    edge e;
    if (py < qy) {
      e = {py, qy, double(px), double(qx - px) / double(qy - py)};
    } else {
      e = {qy, py, double(qx), double(px - qx) / double(py - qy)};
    }
    edges[edge_count++] = e;
  }

  // Even-odd fill. An edge covers the scan lines y_low <= y < y_high: a
  // vertex row then meets each side exactly once, so pairs never split
  // across a vertex (the outline drawn afterwards covers the last row).
  const uint32_t fill_rgb = rgb_of(fill);
  int64_t y_first = std::max<int64_t>(y_min, 0);
  int64_t y_last = std::min<int64_t>(y_max, height_ - 1);
  double xs[polygon_max_points];
  for (int64_t y = y_first; y <= y_last; ++y) {
    int active = 0;
    for (int i = 0; i < edge_count; ++i) {
      const edge& e = edges[i];
      if (e.y_low <= y && y < e.y_high) {
        double x = e.x_low + double(y - e.y_low) * e.inverse_slope;
        int j = active++;
        while (j > 0 && xs[j - 1] > x) {
          xs[j] = xs[j - 1];
          --j;
        }
        xs[j] = x;
      }
    }
    for (int i = 0; i < active; i += 2) {
      if (i + 1 >= active) {
        if (debug_level >= 2) debug_log("Error in DrawPolygon(), unclosed poly for draw line?\n");
        break;
      }
      double a = std::clamp(xs[i], -1.0e9, 1.0e9), b = std::clamp(xs[i + 1], -1.0e9, 1.0e9);
      int xa = int(a), xb = int(b);
      if (xa > xb) std::swap(xa, xb);
      hline(xa, xb, int(y), fill_rgb);
    }
  }

  for (int i = 0; i < count; ++i) {
    const point& p = points[i];
    const point& q = points[(i + 1) % count];
    DrawLine(p.x + offset_x, p.y + offset_y, q.x + offset_x, q.y + offset_y, outline);
  }
}

void pelk_bitmap::DrawBitmap(const pelk_bitmap& source, int x, int y) {
  if (!pixels_) return log_glyph_failure("DrawBitmap", "dest");
  if (!source.pixels_) return log_glyph_failure("DrawBitmap", "src");
  int sx, sy, w, h;
  if (!clip_copy(width_, height_, source.width_, source.height_, x, y, sx, sy, w, h)) return;
  for (int row = 0; row < h; ++row)
    std::memmove(pixels_ + size_t(y + row) * size_t(width_) + size_t(x),
                 source.pixels_ + size_t(sy + row) * size_t(source.width_) + size_t(sx),
                 size_t(w) * sizeof(uint32_t));
}

void pelk_bitmap::DrawBitmapNukeAlpha(const pelk_bitmap& source, int x, int y) {
  if (!pixels_) return log_glyph_failure("DrawBitmapNukeAlpha", "dest");
  if (!source.pixels_) return log_glyph_failure("DrawBitmapNukeAlpha", "src");
  int sx, sy, w, h;
  if (!clip_copy(width_, height_, source.width_, source.height_, x, y, sx, sy, w, h)) return;
  for (int row = 0; row < h; ++row) {
    uint32_t* d = pixels_ + size_t(y + row) * size_t(width_) + size_t(x);
    const uint32_t* s = source.pixels_ + size_t(sy + row) * size_t(source.width_) + size_t(sx);
    for (int i = 0; i < w; ++i) {
      uint32_t p = s[i];
      uint32_t a = p >> 24;
      uint32_t r = ((p >> 16) & 0xff) * a / 256;
      uint32_t g = ((p >> 8) & 0xff) * a / 256;
      uint32_t b = (p & 0xff) * a / 256;
      d[i] = (d[i] & alpha_mask) | (r << 16) | (g << 8) | b;
    }
  }
}

void pelk_bitmap::DrawTextGlyph(const pelk_glyph& glyph, int x, int y, pelk_color fg,
                                pelk_color bg) {
  if (!pixels_) return log_glyph_failure("DrawTextGlyph", "dest");
  if (glyph.width <= 0 || glyph.height <= 0 ||
      glyph.coverage.size() < size_t(glyph.width) * size_t(glyph.height))
    return log_glyph_failure("DrawTextGlyph", "src");
  int gx0 = std::max(0, -x), gy0 = std::max(0, -y);
  int gx1 = std::min(glyph.width, width_ - x), gy1 = std::min(glyph.height, height_ - y);
  if (gx0 >= gx1 || gy0 >= gy1) return;
  const uint32_t bg_rgb = rgb_of(bg);
  for (int gy = gy0; gy < gy1; ++gy) {
    const uint8_t* cov = glyph.coverage.data() + size_t(gy) * size_t(glyph.width);
    uint32_t* row = pixels_ + size_t(y + gy) * size_t(width_) + size_t(x + gx0);
    for (int gx = gx0; gx < gx1; ++gx) {
      int a = cov[gx];
      uint32_t& p = row[gx - gx0];
      if (a == 0) {
        p = (p & alpha_mask) | bg_rgb;
        continue;
      }
      int na = 255 - a;
      int r = (bg.r * na + fg.r * a) / 256;
      int g = (bg.g * na + fg.g * a) / 256;
      int b = (bg.b * na + fg.b * a) / 256;
      p = (p & alpha_mask) | (pack(r, g, b, 0) & color_mask);
    }
  }
}

void pelk_bitmap::DrawTextGlyphTransparent(const pelk_glyph& glyph, int x, int y, pelk_color fg) {
  if (!pixels_) return log_glyph_failure("DrawTextGlyphTransparent", "dest");
  if (glyph.width <= 0 || glyph.height <= 0 ||
      glyph.coverage.size() < size_t(glyph.width) * size_t(glyph.height))
    return log_glyph_failure("DrawTextGlyphTransparent", "src");
  int gx0 = std::max(0, -x), gy0 = std::max(0, -y);
  int gx1 = std::min(glyph.width, width_ - x), gy1 = std::min(glyph.height, height_ - y);
  if (gx0 >= gx1 || gy0 >= gy1) return;
  for (int gy = gy0; gy < gy1; ++gy) {
    const uint8_t* cov = glyph.coverage.data() + size_t(gy) * size_t(glyph.width);
    // The row starts at the first visible column: a glyph hanging off the
    // left edge never forms a pointer before the pixels.
    uint32_t* row = pixels_ + size_t(y + gy) * size_t(width_) + size_t(x + gx0);
    for (int gx = gx0; gx < gx1; ++gx) {
      int a = cov[gx];
      if (a == 0) continue;
      uint32_t& p = row[gx - gx0];
      int na = 255 - a;
      int r = (int((p >> 16) & 0xff) * na + fg.r * a) / 256;
      int g = (int((p >> 8) & 0xff) * na + fg.g * a) / 256;
      int b = (int(p & 0xff) * na + fg.b * a) / 256;
      p = (p & alpha_mask) | (pack(r, g, b, 0) & color_mask);
    }
  }
}

void pelk_bitmap::DrawText(const pelk_glyph_set& font, const char* text, int x, int y,
                           pelk_color fg, pelk_color bg) {
  if (!text) return;
  DrawText(font, text, int(std::strlen(text)), x, y, fg, bg);
}

void pelk_bitmap::DrawTextTransparent(const pelk_glyph_set& font, const char* text, int x, int y,
                                      pelk_color fg) {
  if (!text) return;
  DrawTextTransparent(font, text, int(std::strlen(text)), x, y, fg);
}

void pelk_bitmap::blend_glyph(const pelk_glyph& glyph, int x, int y, const uint32_t* lut) {
  int gx0 = std::max(0, -x), gy0 = std::max(0, -y);
  int gx1 = std::min(glyph.width, width_ - x), gy1 = std::min(glyph.height, height_ - y);
  if (gx0 >= gx1 || gy0 >= gy1) return;
  for (int gy = gy0; gy < gy1; ++gy) {
    const uint8_t* cov = glyph.coverage.data() + size_t(gy) * size_t(glyph.width);
    uint32_t* row = pixels_ + size_t(y + gy) * size_t(width_) + size_t(x + gx0);
    for (int gx = gx0; gx < gx1; ++gx) row[gx - gx0] = (row[gx - gx0] & alpha_mask) | lut[cov[gx]];
  }
}

void pelk_bitmap::DrawText(const pelk_glyph_set& font, const char* text, int length, int x, int y,
                           pelk_color fg, pelk_color bg) {
  if (!text || x > width_ || y > height_) return;
  if (!pixels_) return log_glyph_failure("DrawTextGlyph", "dest");
  // The blend of every coverage value, the same formulas as DrawTextGlyph,
  // computed once per string instead of once per pixel.
  uint32_t lut[256];
  lut[0] = rgb_of(bg);
  for (int a = 1; a < 256; ++a) {
    int na = 255 - a;
    lut[a] = pack((bg.r * na + fg.r * a) / 256, (bg.g * na + fg.g * a) / 256,
                  (bg.b * na + fg.b * a) / 256, 0) &
             color_mask;
  }
  for (int i = 0; i < length && x < width_; ++i) {
    const pelk_glyph* g = font.glyph((unsigned char)text[i]);
    if (!g) continue;
    if (x + g->width > 0 && g->coverage.size() >= size_t(g->width) * size_t(g->height))
      blend_glyph(*g, x, y, lut);
    x += g->width;
  }
}

void pelk_bitmap::DrawTextTransparent(const pelk_glyph_set& font, const char* text, int length,
                                      int x, int y, pelk_color fg) {
  if (!text || x > width_ || y > height_) return;
  for (int i = 0; i < length && x < width_; ++i) {
    const pelk_glyph* g = font.glyph((unsigned char)text[i]);
    if (!g) continue;
    if (x + g->width > 0) DrawTextGlyphTransparent(*g, x, y, fg);
    x += g->width;
  }
}
