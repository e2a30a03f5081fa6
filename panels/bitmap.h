// The off-screen 32-bit picture every panel draws into, with the software
// primitives the panels use. Pixels live in the program's own buffer (no
// toolkit), one uint32_t per pixel in native-endian 0xAARRGGBB with straight
// alpha: the layout of a cairo RGB24/ARGB32 image surface, so the screen copy
// needs no conversion.
//
// Every primitive clips to the bitmap; any coordinates are allowed. Only
// Clear, ClearAlpha and DrawBitmap write alpha; the others write the colour
// channels and keep each pixel's alpha.
//
// A bitmap may hold scale device pixels per pixel (a panel on a scaled
// screen): its size and every primitive's coordinates are then in pixels,
// while the drawing happens at the device pixels: a line is scale device
// pixels thick, circles and polygon edges step by device pixels, and text
// uses its font rendered scale times larger. pixels() and device_width()
// give the device pixels. At scale 1 both are the same.
#pragma once

#include <cstdint>

#include "panels/color.h"

class pelk_glyph_set;
struct pelk_glyph;

class pelk_bitmap {
 public:
  // Largest accepted width or height; larger requests are cut to it.
  static constexpr int max_side = 16384;

  // A 16 by 16 bitmap.
  pelk_bitmap();
  // width by height (each clamped to 1..max_side), fully opaque black.
  pelk_bitmap(int width, int height);
  // The same with the pixels left undefined, for a caller that draws every
  // pixel next (saves a pass over a large picture's memory).
  struct undefined_pixels_t {};
  pelk_bitmap(int width, int height, undefined_pixels_t);
  // width by height pixels of scale (1..max_scale) device pixels each,
  // opaque black; each side is cut so its device pixels fit max_side.
  static constexpr int max_scale = 4;
  pelk_bitmap(int width, int height, int scale);
  // Deep copies: two bitmaps never share pixels.
  pelk_bitmap(const pelk_bitmap& other);
  pelk_bitmap& operator=(const pelk_bitmap& other);
  pelk_bitmap(pelk_bitmap&& other) noexcept;
  pelk_bitmap& operator=(pelk_bitmap&& other) noexcept;
  ~pelk_bitmap();

  // Replaces the content with a width by height picture from RGB bytes
  // (3 per pixel) and optional alpha bytes (1 per pixel; none = opaque),
  // at scale 1. Returns 1, or 0 (logged) when the size is out of range.
  int assign_rgba(int width, int height, const uint8_t* rgb, const uint8_t* alpha);

  // The size in pixels.
  int GetWidth() const { return width_ / scale_; }
  int GetHeight() const { return height_ / scale_; }
  // Device pixels per pixel, and the size in device pixels.
  int scale() const { return scale_; }
  int device_width() const { return width_; }
  int device_height() const { return height_; }
  // False only when the pixel memory could not be had; then every
  // primitive logs and draws nothing.
  bool IsOk() const { return pixels_ != nullptr; }

  // Row-major, device_width() device pixels per row.
  uint32_t* pixels() { return pixels_; }
  const uint32_t* pixels() const { return pixels_; }

  static constexpr uint32_t pack(int r, int g, int b, int a = 255) {
    return (uint32_t(a & 0xff) << 24) | (uint32_t(r & 0xff) << 16) | (uint32_t(g & 0xff) << 8) |
           uint32_t(b & 0xff);
  }
  static constexpr pelk_color unpack(uint32_t p) {
    return pelk_color(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
  }

  // Reading back (tests, hit checks). Outside the bitmap: 0. GetPixel
  // reads the top left device pixel of pixel (x, y).
  uint32_t GetPixel(int x, int y) const;
  uint32_t device_pixel(int x, int y) const;
  pelk_color GetPixelColor(int x, int y) const { return unpack(GetPixel(x, y)); }
  int GetAlpha(int x, int y) const { return int(GetPixel(x, y) >> 24); }

  void Clear(pelk_color c);
  void ClearAlpha();
  void SetPixel(int x, int y, pelk_color c);
  void SetPixel(int x, int y, int r, int g, int b);
  // Bresenham, both end points included.
  void DrawLine(int x1, int y1, int x2, int y2, pelk_color c);
  void DrawGradientLine(int x1, int y1, int x2, int y2, pelk_color from, pelk_color to);
  // Both corners included.
  void DrawFilledRectangle(int x1, int y1, int x2, int y2, pelk_color c);
  void DrawXGradientRectangle(int x1, int y1, int x2, int y2, pelk_color from, pelk_color to);
  void DrawYGradientRectangle(int x1, int y1, int x2, int y2, pelk_color from, pelk_color to);
  void DrawFilledCircle(int cx, int cy, int radius, pelk_color c);

  struct point {
    int x;
    int y;
  };
  static constexpr int polygon_max_points = 1000;
  // 3..999 points, moved by (offset_x, offset_y); even-odd fill, then the
  // outline.
  void DrawPolygon(int count, const point* points, int offset_x, int offset_y, pelk_color outline,
                   pelk_color fill);

  // Copies the source's pixels (alpha included) with their top left at (x, y).
  // A source of another scale is resized to this one's on the way (nearest
  // device pixel, so a small icon stays crisp).
  void DrawBitmap(const pelk_bitmap& source, int x, int y);
  // Writes each colour channel as source channel times source alpha / 256
  // (transparent parts become black); the destination keeps its alpha.
  void DrawBitmapNukeAlpha(const pelk_bitmap& source, int x, int y);

  // One glyph blended between background and foreground by its coverage
  // (at a scale above 1 its coverage pixels become blocks: DrawText uses
  // the font's own larger glyphs instead when it has them).
  void DrawTextGlyph(const pelk_glyph& glyph, int x, int y, pelk_color fg, pelk_color bg);
  // One glyph blended over the pixels already there.
  void DrawTextGlyphTransparent(const pelk_glyph& glyph, int x, int y, pelk_color fg);
  // Strings of glyphs; characters without a glyph advance by nothing.
  void DrawText(const pelk_glyph_set& font, const char* text, int x, int y, pelk_color fg,
                pelk_color bg);
  void DrawTextTransparent(const pelk_glyph_set& font, const char* text, int x, int y,
                           pelk_color fg);
  // The same for the first length bytes of text (no terminator needed).
  void DrawText(const pelk_glyph_set& font, const char* text, int length, int x, int y,
                pelk_color fg, pelk_color bg);
  void DrawTextTransparent(const pelk_glyph_set& font, const char* text, int length, int x, int y,
                           pelk_color fg);

 private:
  void allocate(int width, int height);
  void release();
  void hline(int x1, int x2, int y, uint32_t p);
  // The primitives in device pixels.
  void line_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color c);
  void gradient_line_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color from,
                        pelk_color to);
  void rect_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color c);
  void x_gradient_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color from,
                     pelk_color to);
  void y_gradient_px(int64_t x1, int64_t y1, int64_t x2, int64_t y2, pelk_color from,
                     pelk_color to);
  void fill_polygon_px(int count, const int64_t* xs, const int64_t* ys, pelk_color fill);
  // A logical line as scale device lines side by side.
  void thick_line(int x1, int y1, int x2, int y2, pelk_color from, pelk_color to, bool gradient);
  // Source pixels onto device pixels at (x, y) (device), resized by scale
  // when the scales differ; nuke selects DrawBitmapNukeAlpha's blend.
  void copy_from(const pelk_bitmap& source, int64_t x, int64_t y, bool nuke);
  // DrawTextGlyph with the blend of each coverage value precomputed.
  void blend_glyph(const pelk_glyph& glyph, int x, int y, const uint32_t* lut);
  // Glyph drawing at device (x, y), each coverage value a block of block
  // device pixels: through a blend table, or over the pixels there.
  template <class Visit>
  void for_glyph_pixels(const pelk_glyph& glyph, int64_t x, int64_t y, int block, Visit visit);
  void blend_glyph_blocks(const pelk_glyph& glyph, int64_t x, int64_t y, int block,
                          const uint32_t* lut);
  void over_glyph(const pelk_glyph& glyph, int64_t x, int64_t y, int block, pelk_color fg);
  static void blend_table(pelk_color fg, pelk_color bg, uint32_t* lut);
  // Strings at a scale above 1: through lut, or over the pixels when null.
  void text_scaled(const pelk_glyph_set& font, const char* text, int length, int x, int y,
                   const uint32_t* lut, pelk_color fg);

  uint32_t* pixels_ = nullptr;
  int width_ = 0;  // device pixels
  int height_ = 0;
  int scale_ = 1;
};
