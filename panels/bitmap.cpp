/*
 * Keeps a picture as 32-bit words, alpha in the top byte, and draws lines, shapes, other bitmaps
 * and text into it. width_ and height_ count device pixels, while callers give coordinates in
 * pixels of scale_ by scale_ device pixels. Public calls either work directly at scale 1 or
 * multiply up to 64-bit device coordinates and pass these to helpers that clip. Shapes and text
 * change the colour and keep the target's alpha; Clear and plain bitmap copies replace whole
 * words. When memory runs out pixels_ is null and both sizes are 0, a state the drawing code
 * checks before it touches a pixel.
 */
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

// The colour without its alpha byte, ready to be ORed into a word whose own alpha has been kept.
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
    // A source 10 wide at x -3 loses its first 3 columns: sx is 3, w is 7 and x becomes 0.
    sx = -x;
    w -= sx;
    x = 0;
  }
  if (y < 0) {
    sy = -y;
    h -= sy;
    y = 0;
  }
  // This goes to zero or below when the source lies wholly outside, which the return value then
  // reports. At x 15 in a destination 20 wide, a source 10 wide keeps 5 columns.
  w = std::min(w, dst_w - x);
  h = std::min(h, dst_h - y);
  return w > 0 && h > 0;
}

// Channel values are kept times 256, so slow ramps don't lose their fractions. The divisor must
// not be 0. Steps are cut towards zero, so as long as no more than divisor steps are taken the
// colour stays between from and to. From 0 to 100 with divisor 11 the step is 2327, and after 10
// steps the channel is 23270 >> 8 = 90. start_steps enters the ramp part way, for lines that begin
// outside the bitmap.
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
  // A double holds 53 bits of precision, so for large values the root may be off by a little; the
  // two loops move it to the exact floor.
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Steps k of a walk a0 + s*k, 0 <= k <= steps, that land in 0..limit-1.
// Returns false when none do.
bool clip_walk(int64_t a0, int s, int64_t steps, int64_t limit, int64_t* k_first, int64_t* k_last) {
  // Solves 0 <= a0 + s*k <= limit - 1 for k, with s taken as +1 or -1. With a0 -3, s 1, 10 steps
  // and limit 5, k runs from 3 to 7.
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
  // The outputs stay unset here, so callers must test the result before using them.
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
  // Both ways of allocating are released with free(), so release() needs no record of which was
  // used. A null result is passed on for allocate() to handle.
  if (bytes < huge) return static_cast<uint32_t*>(std::malloc(bytes));
  // The size is rounded up to a multiple of the alignment, as aligned_alloc wants. 1920 by 1080
  // pixels take 8294400 bytes and are rounded to 8388608, four blocks of 2 MiB.
  const size_t rounded = (bytes + huge - 1) / huge * huge;
  void* p = std::aligned_alloc(huge, rounded);
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the memory works the same.
  if (p) (void)madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return static_cast<uint32_t*>(p);
}

// The device pixels covering pixels x1..x2 by y1..y2 (any order).
struct device_rect {
  // Both ends are inclusive, hence the s - 1: at scale 3 pixels 2..4 cover device pixels 6..14.
  // The 64-bit fields keep the products from overflowing an int.
  int64_t x1, y1, x2, y2;
  device_rect(int a1, int b1, int a2, int b2, int64_t s)
      : x1(std::min(a1, a2) * s),
        y1(std::min(b1, b2) * s),
        x2(std::max(a1, a2) * s + s - 1),
        y2(std::max(b1, b2) * s + s - 1) {}
};

// Divides rounding towards minus infinity (d > 0).
inline int64_t floor_div(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

}  // namespace

pelk_bitmap::pelk_bitmap() : pelk_bitmap(16, 16) {}

pelk_bitmap::pelk_bitmap(int width, int height) {
  allocate(width, height);
  if (pixels_) std::fill(pixels_, pixels_ + size_t(width_) * size_t(height_), pack(0, 0, 0));
}

// The pixels hold whatever the memory held, so the caller must write them before anything reads
// them.
pelk_bitmap::pelk_bitmap(int width, int height, undefined_pixels_t) { allocate(width, height); }

// Here width and height are in pixels, not device pixels. Limiting them to max_side / scale before
// multiplying keeps the device size within max_side, so allocate() doesn't clamp it again and both
// sides remain whole multiples of the scale.
pelk_bitmap::pelk_bitmap(int width, int height, int scale) {
  scale = std::clamp(scale, 1, max_scale);
  const int most = max_side / scale;
  allocate(std::clamp(width, 1, most) * scale, std::clamp(height, 1, most) * scale);
  if (!pixels_) return;
  scale_ = scale;
  std::fill(pixels_, pixels_ + size_t(width_) * size_t(height_), pack(0, 0, 0));
}

pelk_bitmap::pelk_bitmap(const pelk_bitmap& other) {
  // A source without pixels has size 0 by 0, which allocate() raises to 1 by 1; the copy is then a
  // single pixel filled below.
  allocate(other.width_, other.height_);
  if (pixels_) scale_ = other.scale_;
  if (pixels_ && other.pixels_)
    std::memcpy(pixels_, other.pixels_, size_t(width_) * size_t(height_) * sizeof(uint32_t));
  else if (pixels_) std::fill(pixels_, pixels_ + size_t(width_) * size_t(height_), pack(0, 0, 0));
}

pelk_bitmap& pelk_bitmap::operator=(const pelk_bitmap& other) {
  if (this == &other) return *this;
  // The buffer is reused when the device sizes match, whatever the scales: 10 by 10 at scale 2
  // fits 20 by 20 at scale 1, and scale_ is set afterwards. Otherwise the old buffer goes before
  // the new one is requested, so a failed allocation leaves no picture at all, not the former one.
  if (width_ != other.width_ || height_ != other.height_ || !pixels_) {
    release();
    allocate(other.width_, other.height_);
  }
  scale_ = pixels_ ? other.scale_ : 1;
  if (pixels_ && other.pixels_)
    std::memcpy(pixels_, other.pixels_, size_t(width_) * size_t(height_) * sizeof(uint32_t));
  return *this;
}

pelk_bitmap::pelk_bitmap(pelk_bitmap&& other) noexcept
    : pixels_(other.pixels_), width_(other.width_), height_(other.height_), scale_(other.scale_) {
  // A moved-from bitmap stays usable: 1 by 1 when memory allows.
  other.pixels_ = nullptr;
  // allocate() does not touch scale_, so it is reset by hand to match the one-pixel replacement.
  other.scale_ = 1;
  other.allocate(1, 1);
  if (other.pixels_) other.pixels_[0] = pack(0, 0, 0);
}

pelk_bitmap& pelk_bitmap::operator=(pelk_bitmap&& other) noexcept {
  if (this == &other) return *this;
  // Swapping hands the old buffer to other, whose destructor frees it; nothing is allocated or
  // copied.
  std::swap(pixels_, other.pixels_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(scale_, other.scale_);
  return *this;
}

pelk_bitmap::~pelk_bitmap() { release(); }

// Takes device sizes and overwrites pixels_ without freeing it, so an existing buffer must be
// released first. Sizes outside 1..max_side are clamped, zero and negative ones to 1.
void pelk_bitmap::allocate(int width, int height) {
  width = std::clamp(width, 1, max_side);
  height = std::clamp(height, 1, max_side);
  pixels_ = allocate_pixels(size_t(width) * size_t(height));
  if (!pixels_) {
    if (debug_level >= 1)
      debug_log("Error in pelk_bitmap::pelk_bitmap(), no memory for %d by %d pixels.\n", width,
                height);
    // With sizes of 0 every bounds test fails, so reads and writes find no pixel to touch.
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
  scale_ = 1;
}

// Takes over a picture of three colour bytes per pixel without row padding, and one alpha byte per
// pixel in a separate array. Without that array the alpha is 255. Returns 1 on success and 0 on
// failure; bad arguments leave the current picture as it was, while failed memory leaves none.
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
  // The data is stored one device pixel per pixel, so an earlier scale no longer applies.
  scale_ = 1;
  size_t n = size_t(width) * size_t(height);
  for (size_t i = 0; i < n; ++i)
    pixels_[i] = pack(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alpha ? alpha[i] : 255);
  return 1;
}

// Reads the top left device pixel of the pixel's block, which may differ from the rest of the
// block after a scaled line, circle or glyph. Outside the bitmap the result is 0.
uint32_t pelk_bitmap::GetPixel(int x, int y) const {
  if (scale_ == 1) return device_pixel(x, y);
  const int64_t dx = int64_t(x) * scale_, dy = int64_t(y) * scale_;
  if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) return 0;
  return device_pixel(int(dx), int(dy));
}

uint32_t pelk_bitmap::device_pixel(int x, int y) const {
  if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void pelk_bitmap::Clear(pelk_color c) {
  if (!pixels_) return log_pixel_failure("Clear");
  // Whole-word writes: the buffer's layout is fixed, so this is always the
  // fast path.
  std::fill(pixels_, pixels_ + size_t(width_) * size_t(height_), pack(c.r, c.g, c.b));
}

// Sets every alpha byte to 255 and keeps the colours.
void pelk_bitmap::ClearAlpha() {
  if (!pixels_) return log_pixel_failure("ClearAlpha");
  size_t n = size_t(width_) * size_t(height_);
  for (size_t i = 0; i < n; ++i) pixels_[i] |= alpha_mask;
}

void pelk_bitmap::SetPixel(int x, int y, pelk_color c) {
  if (scale_ > 1) {
    // The pixel becomes a block of s by s device pixels: pixel 2 at scale 3 fills 6..8. rect_px()
    // clips it.
    const int64_t s = scale_, dx = x * s, dy = y * s;
    return rect_px(dx, dy, dx + s - 1, dy + s - 1, c);
  }
  if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
  p = (p & alpha_mask) | rgb_of(c);
}

void pelk_bitmap::SetPixel(int x, int y, int r, int g, int b) {
  SetPixel(x, y, pelk_color(r, g, b));
}

// Colour-only fill of x1..x2 (x1 <= x2) on row y, clipped.
void pelk_bitmap::hline(int x1, int x2, int y, uint32_t rgb) {
  // Rows outside are dropped here. A span wholly to the left or right ends up with x1 above x2, so
  // the loop below does not run.
  if (!pixels_ || y < 0 || y >= height_) return;
  if (x1 < 0) x1 = 0;
  if (x2 >= width_) x2 = width_ - 1;
  uint32_t* row = pixels_ + size_t(y) * size_t(width_);
  for (int x = x1; x <= x2; ++x) row[x] = (row[x] & alpha_mask) | rgb;
}

void pelk_bitmap::DrawLine(int x1, int y1, int x2, int y2, pelk_color c) {
  // One colour serves as both ends, since without the gradient flag the second is not used.
  if (scale_ > 1) return thick_line(x1, y1, x2, y2, c, c, false);
  line_px(x1, y1, x2, y2, c);
}

void pelk_bitmap::DrawGradientLine(int x1, int y1, int x2, int y2, pelk_color from, pelk_color to) {
  if (scale_ > 1) return thick_line(x1, y1, x2, y2, from, to, true);
  gradient_line_px(x1, y1, x2, y2, from, to);
}

void pelk_bitmap::thick_line(int x1, int y1, int x2, int y2, pelk_color from, pelk_color to,
                             bool gradient) {
  // The line scaled up as it is (the same slope, so lines drawn side by
  // side meet without gaps), repeated from every device pixel of its first
  // pixel's block: as thick as a pixel, stepping at device resolution.
  const int64_t s = scale_;
  // The end points are multiplied in 64 bits, so far-off coordinates still give the right slope.
  // At scale 3 the loops draw nine shifted copies of the line.
  const int64_t ax1 = x1 * s, ay1 = y1 * s, ax2 = x2 * s, ay2 = y2 * s;
  for (int64_t oy = 0; oy < s; ++oy)
    for (int64_t ox = 0; ox < s; ++ox) {
      if (gradient) gradient_line_px(ax1 + ox, ay1 + oy, ax2 + ox, ay2 + oy, from, to);
      else line_px(ax1 + ox, ay1 + oy, ax2 + ox, ay2 + oy, from);
    }
}

void pelk_bitmap::line_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color c) {
  if (!pixels_) return;
  const uint32_t rgb = rgb_of(c);
  if (y1 == y2) {
    if (y1 < 0 || y1 >= height_) return;
    // The ends are clamped to just outside the bitmap, not to its edge, so they fit an int and a
    // line wholly outside stays outside. From -9 to -5, left is -1 and right is -5, and nothing is
    // drawn.
    const int64_t left = std::max<int64_t>(std::min(x1, x2), -1);
    const int64_t right = std::min<int64_t>(std::max(x1, x2), width_);
    if (left <= right) hline(int(left), int(right), int(y1), rgb);
    return;
  }

  // From here y1 and y2 differ, so the longer extent is at least 1 and the divisions by major
  // below are defined.
  int64_t dx = std::llabs(x2 - x1);
  int64_t dy = std::llabs(y2 - y1);
  bool x_major = dy < dx;
  // Walk from the smaller to the larger major coordinate.
  if ((x_major && x1 > x2) || (!x_major && y1 > y2)) {
    // Both ends are swapped together, so a line covers the same pixels whichever end is given
    // first.
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int64_t major = x_major ? dx : dy;
  int64_t minor = x_major ? dy : dx;
  int64_t a0 = x_major ? x1 : y1;  // major start
  int64_t b0 = x_major ? y1 : x1;  // minor start
  // For a vertical line minor is 0 and this gives -1, but the error term then doesn't drop, so the
  // minor coordinate stays put.
  int bs = x_major ? (y2 > y1 ? 1 : -1) : (x2 > x1 ? 1 : -1);
  int64_t major_limit = x_major ? width_ : height_;
  int64_t minor_limit = x_major ? height_ : width_;

  // The error term starts at major / 2 and loses minor per step; each time
  // it drops below 0 the minor coordinate moves and major is added back.
  // Skip straight to the first step inside the bitmap.
  int64_t k_first, k_last;
  if (!clip_walk(a0, 1, major, major_limit, &k_first, &k_last)) return;
  // Computes the state after k_first steps without walking them. With major 10, minor 4 and
  // k_first 5, u is 5 - 20 = -15, so the line has moved (15 + 9) / 10 = 2 times and err is 5, just
  // what five single steps give.
  int64_t u = major / 2 - k_first * minor;
  int64_t moves = u >= 0 ? 0 : (-u + major - 1) / major;
  int64_t err = u + moves * major;
  int64_t b = b0 + bs * moves;
  for (int64_t k = k_first; k <= k_last; ++k) {
    int64_t a = a0 + k;
    // A line that has not yet reached the bitmap in the minor direction keeps walking; the branch
    // below ends the loop once it has passed the far side.
    if (b >= 0 && b < minor_limit) {
      int64_t x = x_major ? a : b, y = x_major ? b : a;
      uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      p = (p & alpha_mask) | rgb;
    } else if ((bs > 0 && b >= minor_limit) || (bs < 0 && b < 0)) {
      break;  // left the bitmap for good
    }
    err -= minor;
    // One correction is enough, because minor is not larger than major.
    if (err < 0) {
      b += bs;
      err += major;
    }
  }
}

// Works like line_px() but keeps the direction from the first point to the second, because the
// colour runs that way. The walk may therefore go backwards, with as and bs as the signs of the
// two coordinates.
void pelk_bitmap::gradient_line_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color from,
                                   pelk_color to) {
  if (!pixels_) return;
  int64_t dx = std::llabs(x2 - x1);
  int64_t dy = std::llabs(y2 - y1);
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
  // as is 0 only when both points are the same. There is then no walk to clip, and the next line
  // tests the single pixel instead.
  if (as != 0 && !clip_walk(a0, as, major, major_limit, &k_first, &k_last)) return;
  if (as == 0 && (a0 < 0 || a0 >= major_limit)) return;
  // Error term: starts at -(major / 2), gains minor per step; at 0 or more
  // the minor coordinate moves and major is subtracted. State after k steps
  // in closed form so off-bitmap stretches cost nothing.
  int64_t e0 = -(major / 2);
  int64_t t = e0 + k_first * minor;
  // The counterpart of the jump in line_px(): with major 10, minor 4 and k_first 5, t is -5 + 20 =
  // 15, which gives 2 moves and an error of -5.
  int64_t moves = (major > 0 && t >= 0) ? floor_div(t, major) + 1 : 0;
  // Before the first step nothing can have moved. With major 1 the error starts at 0, and the
  // formula would already count one move.
  if (k_first == 0) moves = 0;
  int64_t err = t - moves * major;
  int64_t b = b0 + bs * moves;
  // The colour starts exactly at from, k_first steps along.
  color_ramp ramp(from, to, major + 1, k_first);
  // The ramp was divided by major + 1, which allows for a single point and stops one step short of
  // the end colour: 11 pixels from 0 to 100 finish at 90.
  for (int64_t k = k_first; k <= k_last; ++k) {
    int64_t a = a0 + as * k;
    if (b >= 0 && b < minor_limit) {
      int64_t x = x_major ? a : b, y = x_major ? b : a;
      uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      p = (p & alpha_mask) | ramp.rgb();
    }
    // The colour advances outside the bitmap too, so it depends on the place along the line and
    // not on the number of pixels drawn.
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
  // The corners may come in any order and both belong to the rectangle; device_rect sorts them and
  // widens them to whole blocks.
  const device_rect d(x1, y1, x2, y2, scale_);
  rect_px(d.x1, d.y1, d.x2, d.y2, c);
}

void pelk_bitmap::rect_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color c) {
  if (!pixels_) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Rectangles wholly outside are dropped before clamping, which would otherwise pull them onto an
  // edge row or column. After the clamp all four values fit an int.
  if (x2 < 0 || y2 < 0 || x1 >= width_ || y1 >= height_) return;
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, width_ - 1);
  y2 = std::min<int64_t>(y2, height_ - 1);
  const uint32_t rgb = rgb_of(c);
  for (int64_t y = y1; y <= y2; ++y) hline(int(x1), int(x2), int(y), rgb);
}

void pelk_bitmap::DrawXGradientRectangle(int x1, int y1, int x2, int y2, pelk_color from,
                                         pelk_color to) {
  if (!pixels_) return log_pixel_failure("DrawXGradientRectangle");
  // Ordered before scaling: the ramp runs from x1's side either way.
  if (x1 > x2) std::swap(x1, x2);
  // The vertical order has no effect on the colours here, as they change along x alone.
  if (y1 > y2) std::swap(y1, y2);
  const device_rect d(x1, y1, x2, y2, scale_);
  x_gradient_px(d.x1, d.y1, d.x2, d.y2, from, to);
}

void pelk_bitmap::DrawYGradientRectangle(int x1, int y1, int x2, int y2, pelk_color from,
                                         pelk_color to) {
  if (!pixels_) return log_pixel_failure("DrawYGradientRectangle");
  if (x1 > x2) std::swap(x1, x2);
  // After this swap the from colour belongs to the upper edge, whichever corner was given first.
  if (y1 > y2) std::swap(y1, y2);
  const device_rect d(x1, y1, x2, y2, scale_);
  y_gradient_px(d.x1, d.y1, d.x2, d.y2, from, to);
}

// Expects ordered corners and existing pixels, which the public call has checked. Each column gets
// one colour, computed once and written from top to bottom.
void pelk_bitmap::x_gradient_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color from,
                                pelk_color to) {
  if (x2 < 0 || y2 < 0 || x1 >= width_ || y1 >= height_) return;
  // The step comes from the unclipped span; the ramp starts at the clip edge.
  color_ramp ramp(from, to, x2 - x1 + 2);
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, width_ - 1);
  y2 = std::min<int64_t>(y2, height_ - 1);
  for (int64_t x = x1; x <= x2; ++x) {
    // Advancing before the first column, with a divisor one above the number of columns, keeps
    // both end colours out of the picture: 9 columns from 0 to 100 run from 10 to 90.
    ramp.advance();
    const uint32_t rgb = ramp.rgb();
    for (int64_t y = y1; y <= y2; ++y) {
      uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
      p = (p & alpha_mask) | rgb;
    }
  }
}

void pelk_bitmap::y_gradient_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color from,
                                pelk_color to) {
  if (x2 < 0 || y2 < 0 || x1 >= width_ || y1 >= height_) return;
  // The same ramp as in x_gradient_px(), one step per row: the divisor is the unclipped row count
  // plus 1, and rows cut off at the top don't advance it.
  color_ramp ramp(from, to, y2 - y1 + 2);
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, width_ - 1);
  y2 = std::min<int64_t>(y2, height_ - 1);
  for (int64_t y = y1; y <= y2; ++y) {
    ramp.advance();
    hline(int(x1), int(x2), int(y), ramp.rgb());
  }
}

void pelk_bitmap::DrawFilledCircle(int cx, int cy, int radius, pelk_color c) {
  if (!pixels_) return log_pixel_failure("DrawFilledCircle");
  // A negative radius counts as 0, which still draws one pixel.
  int64_t r = std::max(radius, 0);
  if (scale_ > 1) {
    // The disc of the same size at device resolution: centred on the
    // middle of pixel (cx, cy), its radius half a pixel more than r (what
    // the rounding out at scale 1 comes to); device pixels whose centre
    // lies inside are filled.
    const double s = scale_, mx = (cx + 0.5) * s, my = (cy + 0.5) * s;
    // For radius 0 at scale 2, R is 1 around the middle of the block; both of its rows reach both
    // of its columns, so the dot fills exactly the 2 by 2 block.
    const double R = (double(r) + 0.5) * s;
    const int64_t y_first = std::max<int64_t>(int64_t(std::floor(my - R)), 0);
    const int64_t y_last = std::min<int64_t>(int64_t(std::ceil(my + R)), height_ - 1);
    const uint32_t rgb = rgb_of(c);
    for (int64_t y = y_first; y <= y_last; ++y) {
      const double d = double(y) + 0.5 - my;
      // Rows whose centre lies on or outside the circle are skipped, which also keeps the square
      // root's argument positive.
      if (d * d >= R * R) continue;
      const double half = std::sqrt(R * R - d * d);
      // The centre of device pixel p is p + 0.5, hence the shift by half: ceil and floor pick the
      // first and last pixel whose centre lies in the span.
      const int64_t left = std::max<int64_t>(int64_t(std::ceil(mx - half - 0.5)), 0);
      const int64_t right = std::min<int64_t>(int64_t(std::floor(mx + half - 0.5)), width_ - 1);
      if (left <= right) hline(int(left), int(right), int(y), rgb);
    }
    return;
  }
  int64_t y_first = std::max<int64_t>(int64_t(cy) - r, 0);
  int64_t y_last = std::min<int64_t>(int64_t(cy) + r, height_ - 1);
  const uint32_t rgb = rgb_of(c);
  for (int64_t y = y_first; y <= y_last; ++y) {
    // For radius 2 the sum r * r + r is 6, so the rows at distance 0, 1 and 2 reach 2, 2 and 1
    // pixels to each side: widths 3, 5, 5, 5, 3 from top to bottom.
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
  // Polygons with too few or too many points are refused whole. The upper test also keeps the
  // vertex and edge arrays, sized polygon_max_points, from overflowing.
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

  // Vertices at the middle of their pixels' device blocks (the pixels
  // themselves at scale 1).
  int64_t xs[polygon_max_points], ys[polygon_max_points];
  // At scale 3 pixel 4 has its vertex at 4 * 3 + 1 = 13, the middle of device pixels 12..14.
  const int64_t s = scale_, half = scale_ / 2;
  for (int i = 0; i < count; ++i) {
    xs[i] = (int64_t(points[i].x) + offset_x) * s + half;
    ys[i] = (int64_t(points[i].y) + offset_y) * s + half;
  }
  // The fill goes first so that the outline covers its ragged rim and the bottom row.
  fill_polygon_px(count, xs, ys, fill);

  for (int i = 0; i < count; ++i) {
    const point& p = points[i];
    // The modulo joins the last point to the first, so callers need not repeat the starting point.
    const point& q = points[(i + 1) % count];
    DrawLine(p.x + offset_x, p.y + offset_y, q.x + offset_x, q.y + offset_y, outline);
  }
}

void pelk_bitmap::fill_polygon_px(int count, const int64_t* vx, const int64_t* vy,
                                  pelk_color fill) {
  // One side of the polygon, stored with its upper end first. inverse_slope is the change of x per
  // row: from (2, 0) to (8, 3) it is 2, so row 1 is crossed at x 4.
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
    const int j = (i + 1) % count;
    int64_t px = vx[i], py = vy[i];
    int64_t qx = vx[j], qy = vy[j];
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
  // Only rows inside the bitmap are scanned. Each crossing is computed from the edge's start, so
  // skipped rows need no catching up and rounding errors don't add up.
  int64_t y_first = std::max<int64_t>(y_min, 0);
  int64_t y_last = std::min<int64_t>(y_max, height_ - 1);
  double xs[polygon_max_points];
  for (int64_t y = y_first; y <= y_last; ++y) {
    int active = 0;
    for (int i = 0; i < edge_count; ++i) {
      const edge& e = edges[i];
      if (e.y_low <= y && y < e.y_high) {
        double x = e.x_low + double(y - e.y_low) * e.inverse_slope;
        // Inserts the crossing into the sorted list by shifting larger ones right. The pairing
        // below depends on this order from left to right.
        int j = active++;
        while (j > 0 && xs[j - 1] > x) {
          xs[j] = xs[j - 1];
          --j;
        }
        xs[j] = x;
      }
    }
    // The spans between crossings 1 and 2, 3 and 4 and so on are inside; those in between stay
    // unpainted, which gives notches and holes.
    for (int i = 0; i < active; i += 2) {
      if (i + 1 >= active) {
        if (debug_level >= 2) debug_log("Error in DrawPolygon(), unclosed poly for draw line?\n");
        break;
      }
      // Clamped first, because converting a double outside the int range is undefined. The limits
      // lie well inside that range, and hline() does the real clipping.
      double a = std::clamp(xs[i], -1.0e9, 1.0e9), b = std::clamp(xs[i + 1], -1.0e9, 1.0e9);
      int xa = int(a), xb = int(b);
      if (xa > xb) std::swap(xa, xb);
      hline(xa, xb, int(y), fill_rgb);
    }
  }
}

// Copies colour and alpha as they are, without blending. Direct row copies need both bitmaps at
// scale 1; all other combinations go through copy_from() with the position turned into device
// pixels.
void pelk_bitmap::DrawBitmap(const pelk_bitmap& source, int x, int y) {
  if (!pixels_) return log_glyph_failure("DrawBitmap", "dest");
  if (!source.pixels_) return log_glyph_failure("DrawBitmap", "src");
  if (scale_ > 1 || source.scale_ > 1)
    return copy_from(source, int64_t(x) * scale_, int64_t(y) * scale_, false);
  int sx, sy, w, h;
  if (!clip_copy(width_, height_, source.width_, source.height_, x, y, sx, sy, w, h)) return;
  for (int row = 0; row < h; ++row)
    std::memmove(pixels_ + size_t(y + row) * size_t(width_) + size_t(x),
                 source.pixels_ + size_t(sy + row) * size_t(source.width_) + size_t(sx),
                 size_t(w) * sizeof(uint32_t));
}

// Multiplies each source colour by its own alpha, as if laid over black, and keeps the target's
// alpha. The target's colour does not shine through: it is replaced even where the source alpha is
// 0.
void pelk_bitmap::DrawBitmapNukeAlpha(const pelk_bitmap& source, int x, int y) {
  if (!pixels_) return log_glyph_failure("DrawBitmapNukeAlpha", "dest");
  if (!source.pixels_) return log_glyph_failure("DrawBitmapNukeAlpha", "src");
  if (scale_ > 1 || source.scale_ > 1)
    return copy_from(source, int64_t(x) * scale_, int64_t(y) * scale_, true);
  int sx, sy, w, h;
  if (!clip_copy(width_, height_, source.width_, source.height_, x, y, sx, sy, w, h)) return;
  for (int row = 0; row < h; ++row) {
    uint32_t* d = pixels_ + size_t(y + row) * size_t(width_) + size_t(x);
    const uint32_t* s = source.pixels_ + size_t(sy + row) * size_t(source.width_) + size_t(sx);
    for (int i = 0; i < w; ++i) {
      uint32_t p = s[i];
      uint32_t a = p >> 24;
      uint32_t r = ((p >> 16) & 0xff) * a / 256;
      // Dividing by 256 cuts downwards: 200 at alpha 128 gives 100, and 255 at alpha 255 gives
      // 254.
      uint32_t g = ((p >> 8) & 0xff) * a / 256;
      uint32_t b = (p & 0xff) * a / 256;
      d[i] = (d[i] & alpha_mask) | (r << 16) | (g << 8) | b;
    }
  }
}

namespace {
// The same arithmetic as in DrawBitmapNukeAlpha(), for use by copy_from(). The two must change
// together, or the result would depend on the scale.
inline uint32_t nuke_alpha(uint32_t p) {
  uint32_t a = p >> 24;
  uint32_t r = ((p >> 16) & 0xff) * a / 256;
  uint32_t g = ((p >> 8) & 0xff) * a / 256;
  uint32_t b = (p & 0xff) * a / 256;
  return (r << 16) | (g << 8) | b;
}
}  // namespace

// The position is already in device pixels. Both bitmaps must have pixels, which the public calls
// check beforehand.
void pelk_bitmap::copy_from(const pelk_bitmap& source, int64_t x, int64_t y, bool nuke) {
  // The source covers its size in pixels times this bitmap's scale.
  const int64_t ds = scale_, ss = source.scale_;
  // Sizes in pixels are what count: a source 10 pixels wide covers 30 device pixels of a scale 3
  // target, whatever the source's own scale.
  const int64_t w = int64_t(source.GetWidth()) * ds, h = int64_t(source.GetHeight()) * ds;
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(x + w, width_), y1 = std::min<int64_t>(y + h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t dy = y0; dy < y1; ++dy) {
    // From scale 1 to scale 3 the offsets 0, 1 and 2 all read source row 0, and offset 3 reads row
    // 1. From scale 2 to scale 1 every second row is read.
    const uint32_t* s = source.pixels_ + size_t((dy - y) * ss / ds) * size_t(source.width_);
    uint32_t* d = pixels_ + size_t(dy) * size_t(width_);
    if (ss == ds && !nuke) {
      // With equal scales the mapping is one to one, so whole rows can be moved with their alpha.
      std::memmove(d + x0, s + (x0 - x), size_t(x1 - x0) * sizeof(uint32_t));
    } else if (ss == ds) {
      for (int64_t dx = x0; dx < x1; ++dx) d[dx] = (d[dx] & alpha_mask) | nuke_alpha(s[dx - x]);
    } else {
      // Nearest device pixel: every source pixel becomes a block (or the
      // blocks shrink), no blend between neighbours.
      for (int64_t dx = x0; dx < x1; ++dx) {
        const uint32_t p = s[(dx - x) * ss / ds];
        d[dx] = nuke ? (d[dx] & alpha_mask) | nuke_alpha(p) : p;
      }
    }
  }
}

void pelk_bitmap::DrawTextGlyph(const pelk_glyph& glyph, int x, int y, pelk_color fg,
                                pelk_color bg) {
  if (!pixels_) return log_glyph_failure("DrawTextGlyph", "dest");
  // The coverage holds one byte per glyph pixel. A glyph with less data than its size claims is
  // refused, since the loops index it by width and height alone.
  if (glyph.width <= 0 || glyph.height <= 0 ||
      glyph.coverage.size() < size_t(glyph.width) * size_t(glyph.height))
    return log_glyph_failure("DrawTextGlyph", "src");
  if (scale_ > 1) {
    // At larger scales the glyph is enlarged in blocks, with the blend of each coverage value
    // looked up in a table.
    uint32_t lut[256];
    blend_table(fg, bg, lut);
    return blend_glyph_blocks(glyph, int64_t(x) * scale_, int64_t(y) * scale_, scale_, lut);
  }
  // The first glyph column and row inside the bitmap: for a glyph at x -3 the first three columns
  // are skipped.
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
      // Uncovered pixels get the background exactly. The formula below would darken it, as 255 *
      // 255 / 256 is 254.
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
  if (scale_ > 1) return over_glyph(glyph, int64_t(x) * scale_, int64_t(y) * scale_, scale_, fg);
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
      // Uncovered pixels keep what lies beneath, which is the difference from DrawTextGlyph(). The
      // others blend with the colour already there, so drawing the same glyph twice makes its
      // edges heavier.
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

// Draws one glyph at scale 1 from the finished table. The caller must have checked the size of the
// coverage.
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
  if (!text) return;
  // The blend of every coverage value, the same formulas as DrawTextGlyph,
  // computed once per string instead of once per pixel.
  uint32_t lut[256];
  // Larger scales take the same table but place and enlarge the glyphs in text_scaled().
  if (scale_ > 1) {
    if (!pixels_) return log_glyph_failure("DrawTextGlyph", "dest");
    blend_table(fg, bg, lut);
    return text_scaled(font, text, length, x, y, lut, fg);
  }
  if (x > width_ || y > height_) return;
  if (!pixels_) return log_glyph_failure("DrawTextGlyph", "dest");
  blend_table(fg, bg, lut);
  // Drawing stops at the first glyph that would start beyond the right edge. The length is trusted
  // as given, so that many bytes must be readable.
  for (int i = 0; i < length && x < width_; ++i) {
    // The cast keeps bytes from 128 up from becoming negative indices. A character without a glyph
    // is neither drawn nor given any space.
    const pelk_glyph* g = font.glyph((unsigned char)text[i]);
    if (!g) continue;
    // Glyphs wholly left of the bitmap are not drawn but still move x on, so the visible part of
    // the text keeps its place.
    if (x + g->width > 0 && g->coverage.size() >= size_t(g->width) * size_t(g->height))
      blend_glyph(*g, x, y, lut);
    x += g->width;
  }
}

void pelk_bitmap::DrawTextTransparent(const pelk_glyph_set& font, const char* text, int length,
                                      int x, int y, pelk_color fg) {
  if (scale_ > 1) {
    if (!text) return;
    if (!pixels_) return log_glyph_failure("DrawTextGlyphTransparent", "dest");
    // The null table tells text_scaled() to blend over the existing pixels. No table can be
    // prepared here, as the background may change from pixel to pixel.
    return text_scaled(font, text, length, x, y, nullptr, fg);
  }
  if (!text || x > width_ || y > height_) return;
  for (int i = 0; i < length && x < width_; ++i) {
    const pelk_glyph* g = font.glyph((unsigned char)text[i]);
    if (!g) continue;
    if (x + g->width > 0) DrawTextGlyphTransparent(*g, x, y, fg);
    x += g->width;
  }
}

void pelk_bitmap::blend_table(pelk_color fg, pelk_color bg, uint32_t* lut) {
  // Entry 0 is the exact background, as in DrawTextGlyph(). The caller supplies room for 256
  // entries, one per coverage value.
  lut[0] = rgb_of(bg);
  for (int a = 1; a < 256; ++a) {
    int na = 255 - a;
    lut[a] = pack((bg.r * na + fg.r * a) / 256, (bg.g * na + fg.g * a) / 256,
                  (bg.b * na + fg.b * a) / 256, 0) &
             color_mask;
  }
}

// The device pixels (block by block each) a glyph at device (x, y) covers,
// clipped, walked row by row: visit(pixel, coverage).
template <class Visit>
void pelk_bitmap::for_glyph_pixels(const pelk_glyph& glyph, int64_t x, int64_t y, int block,
                                   Visit visit) {
  // Clips in device pixels, so a glyph may be cut in the middle of a block. Callers check the
  // coverage size first.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(x + int64_t(glyph.width) * block, width_);
  const int64_t y1 = std::min<int64_t>(y + int64_t(glyph.height) * block, height_);
  for (int64_t dy = y0; dy < y1; ++dy) {
    const uint8_t* cov = glyph.coverage.data() + size_t((dy - y) / block) * size_t(glyph.width);
    uint32_t* row = pixels_ + size_t(dy) * size_t(width_);
    // Dividing the offset by block repeats each coverage value: with block 3 and x 6, device
    // columns 6..8 read value 0 and column 9 reads value 1.
    for (int64_t dx = x0; dx < x1; ++dx) visit(row[dx], cov[(dx - x) / block]);
  }
}

void pelk_bitmap::blend_glyph_blocks(const pelk_glyph& glyph, int64_t x, int64_t y, int block,
                                     const uint32_t* lut) {
  for_glyph_pixels(glyph, x, y, block,
                   [lut](uint32_t& p, int a) { p = (p & alpha_mask) | lut[a]; });
}

// Blends as DrawTextGlyphTransparent() does at scale 1, reading the background anew for each
// device pixel.
void pelk_bitmap::over_glyph(const pelk_glyph& glyph, int64_t x, int64_t y, int block,
                             pelk_color fg) {
  for_glyph_pixels(glyph, x, y, block, [fg](uint32_t& p, int a) {
    if (a == 0) return;
    int na = 255 - a;
    int r = (int((p >> 16) & 0xff) * na + fg.r * a) / 256;
    int g = (int((p >> 8) & 0xff) * na + fg.g * a) / 256;
    int b = (int(p & 0xff) * na + fg.b * a) / 256;
    p = (p & alpha_mask) | (pack(r, g, b, 0) & color_mask);
  });
}

void pelk_bitmap::text_scaled(const pelk_glyph_set& font, const char* text, int length, int x,
                              int y, const uint32_t* lut, pelk_color fg) {
  // Glyphs advance by their widths in pixels, so the text keeps the place
  // and length it has at scale 1; each is drawn from the font's rendering
  // at the device size, or enlarged when the font has none.
  const int s = scale_;
  const pelk_glyph_set* big = font.device_glyphs(s);
  const int64_t dy = int64_t(y) * s;
  // Leaves early when the text lies below the bitmap, or so far above that even the tallest glyph
  // at the largest scale could not reach row 0.
  if (dy >= height_ || dy <= -int64_t(pelk_glyph_set::max_glyph_side) * max_scale) return;
  int64_t dx = int64_t(x) * s;
  for (int i = 0; i < length && dx < width_; ++i) {
    const unsigned char c = (unsigned char)text[i];
    const pelk_glyph* g = font.glyph(c);
    if (!g) continue;
    const pelk_glyph* d = big ? big->glyph(c) : nullptr;
    // The font's device-size glyph is used only when it exists and its coverage is complete. It is
    // drawn with blocks of 1, while the ordinary glyph is enlarged s times.
    const bool own = d && d->coverage.size() >= size_t(d->width) * size_t(d->height);
    const pelk_glyph* use = own ? d : g;
    const int block = own ? 1 : s;
    if (dx + int64_t(use->width) * block > 0 &&
        use->coverage.size() >= size_t(use->width) * size_t(use->height)) {
      // A table means text on a solid background; null means transparent text in fg.
      if (lut) blend_glyph_blocks(*use, dx, dy, block, lut);
      else over_glyph(*use, dx, dy, block, fg);
    }
    // The step comes from the ordinary glyph even when the device-size one was drawn: a width of 7
    // at scale 2 advances 14 device pixels, though the drawn glyph may be 13 wide. Text therefore
    // lines up with extents measured at scale 1.
    dx += int64_t(g->width) * s;
  }
}
