// Pixel-exact checks of the software drawing primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "panels/bitmap.h"
#include "panels/glyph_set.h"
#include "tests/support/log_capture.h"

namespace {

// Draws into small bitmaps and compares the result pixel by pixel with pictures worked out by
// hand, or, for lines, with a slow reference walk over thousands of random cases. The tests share
// only these colours and the helpers below; each builds its own bitmaps and usually clears them to
// a known colour, so that a stray pixel shows up in a count. Glyph sets are checked both through
// the text they draw and through their measurements.
const pelk_color black(0, 0, 0);
const pelk_color white(255, 255, 255);
const pelk_color red(255, 0, 0);
const pelk_color green(0, 255, 0);

// Paired with checks of single pixels, a total proves that nothing else was painted.
int count_color(const pelk_bitmap& b, pelk_color c) {
  int n = 0;
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (b.GetPixelColor(x, y) == c) ++n;
  return n;
}

// Lit pixels of one row as a string of '#' and '.'.
std::string row_pattern(const pelk_bitmap& b, int y, pelk_color c) {
  // The colour may also be the background: the polygon tests pass black, and there '#' marks the
  // pixels left untouched.
  std::string s;
  for (int x = 0; x < b.GetWidth(); ++x) s += b.GetPixelColor(x, y) == c ? '#' : '.';
  return s;
}

// The line rule walked pixel by pixel with no clipping shortcuts, to check
// the clipped fast walk against.
void reference_line(std::vector<std::pair<int, int>>& out, int x1, int y1, int x2, int y2) {
  out.clear();
  if (x1 == x2 && y1 == y2) {
    out.push_back({x1, y1});
    return;
  }
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  // The comparison is strict, so an exact diagonal is walked by rows in the else branch.
  if (dy < dx) {
    // Swapping the ends makes the walk always go left to right, so a line and its reverse cover
    // the same pixels.
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // From (0,0) to (4,1) err starts at 2 and runs 1, 0, -1. The step comes after the third pixel,
    // so y reads 0, 0, 0, 1, 1.
    int err = dx / 2, ys = y2 > y1 ? 1 : -1, y = y1;
    for (int x = x1; x <= x2; ++x) {
      out.push_back({x, y});
      err -= dy;
      if (err < 0) {
        y += ys;
        err += dx;
      }
    }
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // On an exact diagonal dx equals dy, so err drops below zero after each row and x moves every
    // time.
    int err = dy / 2, xs = x2 > x1 ? 1 : -1, x = x1;
    for (int y = y1; y <= y2; ++y) {
      out.push_back({x, y});
      err -= dx;
      if (err < 0) {
        x += xs;
        err += dy;
      }
    }
  }
}

// The gradient line rule walked pixel by pixel from the first point.
void reference_gradient_line(pelk_bitmap& b, int x1, int y1, int x2, int y2, pelk_color from,
                             pelk_color to) {
  // The ends are not swapped here, because the colour has to run from the first point whichever
  // way the line goes.
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  bool x_major = dy < dx;
  int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  // A zero direction matters for very short lines. From (0,0) to (1,0) err starts at 0 and passes
  // the test below at once; sy = 0 then keeps y in place.
  int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0), sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  int r = from.r * 256, g = from.g * 256, bl = from.b * 256;
  // Dividing by major + 1 keeps the ramp short of the final colour and avoids a division by zero
  // for a single point. From 200 to 0 over major 9 the step is -5120, that is -20, and the last
  // pixel gets 20.
  int step_r = (to.r - from.r) * 256 / (major + 1), step_g = (to.g - from.g) * 256 / (major + 1),
      step_b = (to.b - from.b) * 256 / (major + 1);
  // Starting below zero and stepping at zero moves a tie one pixel earlier than reference_line
  // does: (0,0) to (4,1) gives y = 0, 0, 1, 1, 1. The two walks are therefore not interchangeable.
  int err = -(major / 2), x = x1, y = y1;
  for (int i = 0; i <= major; ++i) {
    b.SetPixel(x, y, pelk_color(r >> 8, g >> 8, bl >> 8));
    r += step_r;
    g += step_g;
    bl += step_b;
    err += minor;
    if (err >= 0) {
      if (x_major) y += sy;
      else x += sx;
      err -= major;
    }
    if (x_major) x += sx;
    else y += sy;
  }
}

}  // namespace

TEST(Bitmap, NewBitmapIsOpaqueAndCopiesAreIndependent) {
  pelk_bitmap a(4, 3);
  EXPECT_EQ(a.GetWidth(), 4);
  EXPECT_EQ(a.GetHeight(), 3);
  EXPECT_EQ(a.GetAlpha(3, 2), 255);
  // Copying and assigning must both duplicate the pixels: a later write to b may not show in a.
  pelk_bitmap b(a);
  b.SetPixel(1, 1, red);
  EXPECT_EQ(a.GetPixelColor(1, 1), black);
  a = b;
  b.SetPixel(1, 1, green);
  EXPECT_EQ(a.GetPixelColor(1, 1), red);
  pelk_bitmap d;
  EXPECT_EQ(d.GetWidth(), 16);
  EXPECT_EQ(d.GetHeight(), 16);
  // A width or height below 1 is raised to 1, so a bitmap is never empty.
  pelk_bitmap clamped(0, -5);
  EXPECT_EQ(clamped.GetWidth(), 1);
  EXPECT_EQ(clamped.GetHeight(), 1);
}

TEST(Bitmap, ClearSetPixelAndClearAlpha) {
  pelk_bitmap b(5, 5);
  uint8_t rgb[3 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint8_t alpha[4] = {0, 10, 20, 30};
  // The bitmap takes on the new 2 by 2 size, which the count of 4 after Clear() confirms. Colours
  // and alpha come from separate arrays in row order, so pixel (1, 0) gets bytes 4, 5, 6 and alpha
  // 10.
  ASSERT_EQ(b.assign_rgba(2, 2, rgb, alpha), 1);
  EXPECT_EQ(b.GetPixel(1, 0), pelk_bitmap::pack(4, 5, 6, 10));
  b.ClearAlpha();
  EXPECT_EQ(b.GetPixel(1, 0), pelk_bitmap::pack(4, 5, 6, 255));
  b.Clear(pelk_color(9, 8, 7));
  EXPECT_EQ(count_color(b, pelk_color(9, 8, 7)), 4);
  // Outside coordinates are ignored, not wrapped.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
    b.SetPixel(x, y, red);
  EXPECT_EQ(count_color(b, red), 0);
  b.SetPixel(1, 1, 255, 0, 0);
  EXPECT_EQ(b.GetPixelColor(1, 1), red);
}

TEST(Bitmap, FilledCircleRows) {
  // A negative radius draws the single centre pixel, as 0 does. Radius 1 fills a whole 3 by 3
  // square; the corners are cut only from radius 2 on.
  struct {
    int radius;
    std::vector<std::string> rows;  // rows cy-2 .. cy+2 of a 7-wide bitmap, centre 3
  } cases[] = {
      {0, {".......", ".......", "...#...", ".......", "......."}},
      {-3, {".......", ".......", "...#...", ".......", "......."}},
      {1, {".......", "..###..", "..###..", "..###..", "......."}},
      {2, {"..###..", ".#####.", ".#####.", ".#####.", "..###.."}},
  };
  for (const auto& c : cases) {
    pelk_bitmap b(7, 5);
    b.Clear(black);
    b.DrawFilledCircle(3, 2, c.radius, white);
    for (int y = 0; y < 5; ++y)
      EXPECT_EQ(row_pattern(b, y, white), c.rows[y]) << "radius " << c.radius << " row " << y;
  }
  // A disc mostly outside is clipped, not wrapped.
  pelk_bitmap b(4, 4);
  b.Clear(black);
  // Row 0 is one below the centre, where the disc spans x = -3 to 1, leaving two pixels. Row 1 is
  // two below, spanning -2 to 0, leaving one.
  b.DrawFilledCircle(-1, -1, 2, white);
  EXPECT_EQ(row_pattern(b, 0, white), "##..");
  EXPECT_EQ(row_pattern(b, 1, white), "#...");
  EXPECT_EQ(count_color(b, white), 3);
}

TEST(Bitmap, LineToItselfAndClippedLines) {
  pelk_bitmap b(10, 10);
  b.Clear(black);
  b.DrawLine(4, 6, 4, 6, white);
  EXPECT_EQ(count_color(b, white), 1);
  EXPECT_EQ(b.GetPixelColor(4, 6), white);

  b.Clear(black);
  b.DrawLine(-5, -5, 20, 20, white);  // leaves through two corners
  EXPECT_EQ(count_color(b, white), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b.GetPixelColor(i, i), white);

  b.Clear(black);
  b.DrawLine(-1000000000, 5, 1000000000, 5, white);  // far ends cost nothing
  EXPECT_EQ(row_pattern(b, 5, white), "##########");
  EXPECT_EQ(count_color(b, white), 10);

  b.Clear(black);
  // The distance between the ends is 4000000000, which does not fit in a 32-bit int, whereas the
  // 2000000000 of the horizontal line above still does.
  b.DrawLine(3, -2000000000, 3, 2000000000, white);
  EXPECT_EQ(count_color(b, white), 10);
}

TEST(Bitmap, LinesMatchThePlainWalkEverywhere) {
  // Lines of every slope, partly or wholly outside a 23 by 17 bitmap.
  std::vector<std::pair<int, int>> expected;
  // A fixed seed repeats the same lines on each run, so a failure can be reproduced from the
  // coordinates it prints.
  srand(7);
  for (int i = 0; i < 3000; ++i) {
    // The ends fall in x from -20 to 39 and y from -16 to 33, so they lie on either side of all
    // four edges.
    int x1 = rand() % 60 - 20, y1 = rand() % 50 - 16, x2 = rand() % 60 - 20, y2 = rand() % 50 - 16;
    pelk_bitmap b(23, 17);
    b.Clear(black);
    b.DrawLine(x1, y1, x2, y2, white);
    pelk_bitmap want(23, 17);
    want.Clear(black);
    reference_line(expected, x1, y1, x2, y2);
    // The reference has no clipping of its own; it relies on SetPixel() ignoring points outside
    // the bitmap.
    for (auto [x, y] : expected) want.SetPixel(x, y, white);
    // Four bytes per pixel are compared, so a difference in alpha fails as well as one in colour.
    ASSERT_EQ(0, memcmp(b.pixels(), want.pixels(), 23 * 17 * 4))
        << x1 << "," << y1 << " - " << x2 << "," << y2;

    b.Clear(black);
    b.DrawGradientLine(x1, y1, x2, y2, pelk_color(10, 200, 30), pelk_color(250, 0, 90));
    want.Clear(black);
    reference_gradient_line(want, x1, y1, x2, y2, pelk_color(10, 200, 30), pelk_color(250, 0, 90));
    ASSERT_EQ(0, memcmp(b.pixels(), want.pixels(), 23 * 17 * 4))
        << "gradient " << x1 << "," << y1 << " - " << x2 << "," << y2;
  }
}

TEST(Bitmap, GradientLineRunsFromFirstColourToNearlyLast) {
  pelk_bitmap b(12, 3);
  b.Clear(black);
  b.DrawGradientLine(0, 1, 9, 1, pelk_color(0, 0, 0), pelk_color(250, 100, 10));
  // Step = (to - from) * 256 / (9 + 1) per channel in 8.8 fixed point.
  EXPECT_EQ(b.GetPixelColor(0, 1), pelk_color(0, 0, 0));
  EXPECT_EQ(b.GetPixelColor(1, 1), pelk_color(25, 10, 1));
  // Nine steps of 25, 10 and 1 have been added by the last pixel; the tenth, which would reach the
  // final colour, is never taken.
  EXPECT_EQ(b.GetPixelColor(9, 1), pelk_color(225, 90, 9));
  EXPECT_EQ(b.GetPixelColor(10, 1), black);

  // Walked from the first point, both ends drawn, also when clipped.
  b.Clear(black);
  b.DrawGradientLine(11, 0, -4, 2, white, red);
  EXPECT_EQ(b.GetPixelColor(11, 0), white);
  int lit = 0;
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 3; ++y) lit += b.GetPixelColor(x, y) != black;
  // The line runs from x = 11 to -4 and is flatter than a diagonal, so it has one pixel per
  // column, and 12 of its 16 columns are visible.
  EXPECT_EQ(lit, 12);
}

TEST(Bitmap, GradientRectanglesStepBeforeEachLine) {
  // Step = (to - from) * 256 / (span + 2); the first painted column is one
  // step away from the from colour and the to colour is never reached.
  pelk_bitmap b(12, 4);
  b.Clear(black);
  // The corners are given right to left and bottom to top. They are put in order first, so the
  // from colour still belongs to the left side.
  b.DrawXGradientRectangle(9, 2, 0, 1, pelk_color(0, 0, 0), pelk_color(255, 110, 0));
  // 65280 / 11 is cut to 5934, so the first column gets 23 and the tenth 59340 >> 8 = 231. For
  // green 28160 / 11 is exactly 2560, giving 10 and 100.
  const int step = 255 * 256 / 11, step_g = 110 * 256 / 11;
  EXPECT_EQ(b.GetPixelColor(0, 1), pelk_color(step >> 8, step_g >> 8, 0));
  EXPECT_EQ(b.GetPixelColor(9, 2), pelk_color(10 * step >> 8, 10 * step_g >> 8, 0));
  EXPECT_EQ(b.GetPixelColor(0, 0), black);
  EXPECT_EQ(b.GetPixelColor(10, 1), black);

  pelk_bitmap c(3, 12);
  c.Clear(black);
  c.DrawYGradientRectangle(0, 0, 2, 9, pelk_color(255, 110, 0), pelk_color(0, 0, 0));
  // A falling ramp subtracts the same steps before the shift: (65280 - 5934) >> 8 = 231 in the
  // first row and 5940 >> 8 = 23 in the last.
  EXPECT_EQ(c.GetPixelColor(1, 0),
            pelk_color((255 * 256 - step) >> 8, (110 * 256 - step_g) >> 8, 0));
  EXPECT_EQ(c.GetPixelColor(2, 9),
            pelk_color((255 * 256 - 10 * step) >> 8, (110 * 256 - 10 * step_g) >> 8, 0));

  // Clipped on the left: the ramp starts again at the clip edge.
  b.Clear(black);
  b.DrawXGradientRectangle(-5, 0, 4, 0, pelk_color(0, 0, 0), pelk_color(255, 0, 0));
  // The step still comes from the full span of 9, but column 0 gets one step, 23, and not the six
  // steps, 139, it would have if the hidden columns counted.
  EXPECT_EQ(b.GetPixelColor(0, 0), pelk_color(step >> 8, 0, 0));
  // Wholly outside: nothing.
  b.Clear(black);
  b.DrawYGradientRectangle(20, 0, 30, 3, white, white);
  EXPECT_EQ(count_color(b, black), 48);
}

TEST(Bitmap, FilledRectangleIncludesBothCornersAndClips) {
  pelk_bitmap b(6, 6);
  b.Clear(black);
  // The corners come in reverse order and both belong to the rectangle: columns 1 to 4 and rows 2
  // to 4, so 4 * 3 pixels.
  b.DrawFilledRectangle(4, 4, 1, 2, white);
  EXPECT_EQ(count_color(b, white), 4 * 3);
  EXPECT_EQ(b.GetPixelColor(1, 2), white);
  EXPECT_EQ(b.GetPixelColor(4, 4), white);
  // Of the rows -10 to 0 only row 0 lies inside, and it must be covered over the full width.
  b.DrawFilledRectangle(-10, -10, 100, 0, red);
  EXPECT_EQ(row_pattern(b, 0, red), "######");
}

TEST(Bitmap, PolygonPointLimitsAreRefusedWithTheirLogLines) {
  std::vector<pelk_bitmap::point> pts(1000, {1, 1});
  for (int count : {2, 1000}) {
    pelk_bitmap b(8, 8);
    b.Clear(black);
    log_capture log(1);
    b.DrawPolygon(count, pts.data(), 0, 0, white, red);
    // All 8 * 8 pixels are still black, so the count is refused before anything is drawn.
    EXPECT_EQ(count_color(b, black), 64) << count;
    if (count == 2)
      EXPECT_TRUE(log.contains(
          "Error in pelk_bitmap::DrawPolygon(), only got 2 points, need a minimum of 3.\n"));
    else
      EXPECT_TRUE(
          log.contains("Error in pelk_bitmap::DrawPolygon(), got 1000 points, max is 1000.\n"));
  }
}

TEST(Bitmap, PolygonTriangleIsFilledAndOutlined) {
  pelk_bitmap b(16, 16);
  b.Clear(black);
  pelk_bitmap::point tri[] = {{0, 0}, {10, 0}, {0, 10}};
  // The first colour is the outline and the second the fill. The offset puts the corners at (2,
  // 3), (12, 3) and (2, 13).
  b.DrawPolygon(3, tri, 2, 3, white, red);  // offset moves every point
  EXPECT_EQ(b.GetPixelColor(2, 3), white);
  EXPECT_EQ(b.GetPixelColor(12, 3), white);
  EXPECT_EQ(b.GetPixelColor(2, 13), white);
  EXPECT_EQ(b.GetPixelColor(4, 5), red);
  EXPECT_EQ(b.GetPixelColor(6, 7), red);
  EXPECT_EQ(b.GetPixelColor(1, 3), black);
  // Without the offset this is (8, 7). Its sum of 15 is more than the 10 along the slanted side,
  // so it lies outside.
  EXPECT_EQ(b.GetPixelColor(10, 10), black);
  EXPECT_EQ(b.GetPixelColor(2, 14), black);
  // Every row between the outlines is filled, nothing outside them.
  for (int y = 4; y < 13; ++y) {
    // Here '.' means painted. Between the first and the last painted pixel of a row no black '#'
    // may remain.
    std::string row = row_pattern(b, y, black);
    size_t first = row.find('.'), last = row.rfind('.');
    EXPECT_EQ(row.substr(first, last - first + 1).find('#'), std::string::npos) << "row " << y;
  }
}

TEST(Bitmap, PolygonRowsThroughSideVerticesStayFilled) {
  // A diamond: its widest row passes through two side vertices.
  pelk_bitmap b(11, 11);
  b.Clear(black);
  pelk_bitmap::point diamond[] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  {
    log_capture log(2);
    // Two edges meet at (10, 5) and two at (0, 5), so row 5 touches four edge ends. It must be
    // filled from side to side without the log line.
    b.DrawPolygon(4, diamond, 0, 0, white, red);
    EXPECT_FALSE(log.contains("unclosed poly"));
  }
  EXPECT_EQ(row_pattern(b, 5, black), "...........");
  EXPECT_EQ(b.GetPixelColor(5, 5), red);
  EXPECT_EQ(b.GetPixelColor(0, 5), white);
  EXPECT_EQ(b.GetPixelColor(10, 5), white);
  // A concave arrow: two spans on the rows through the notch.
  pelk_bitmap c(12, 12);
  c.Clear(black);
  pelk_bitmap::point arrow[] = {{0, 0}, {10, 5}, {0, 10}, {4, 5}};
  c.DrawPolygon(4, arrow, 0, 0, white, red);
  // The vertex (4, 5) cuts into the left side, so on this row the shape begins only at x = 4.
  EXPECT_EQ(c.GetPixelColor(2, 5), black);  // inside the notch
  EXPECT_EQ(c.GetPixelColor(7, 5), red);
  EXPECT_EQ(c.GetPixelColor(1, 2), red);
}

TEST(Bitmap, BitmapCopiesClipAndNukeAlphaScalesByAlpha) {
  pelk_bitmap src(3, 2);
  uint8_t rgb[18] = {200, 100, 50, 10,  20,  30,  40,  50,  60,
                     70,  80,  90, 100, 110, 120, 130, 140, 150};
  uint8_t alpha[6] = {128, 255, 0, 255, 255, 255};
  ASSERT_EQ(src.assign_rgba(3, 2, rgb, alpha), 1);

  pelk_bitmap d(4, 4);
  d.Clear(white);
  // The destination's old colour plays no part: over white, a source pixel with alpha 0 comes out
  // black, and the result is opaque.
  d.DrawBitmapNukeAlpha(src, 0, 0);
  EXPECT_EQ(d.GetPixelColor(0, 0), pelk_color(100, 50, 25));  // channel * 128 / 256
  // Even alpha 255 darkens a little, because the division is by 256: 10 becomes 9.
  EXPECT_EQ(d.GetPixelColor(1, 0), pelk_color(10 * 255 / 256, 20 * 255 / 256, 30 * 255 / 256));
  EXPECT_EQ(d.GetPixelColor(2, 0), black);
  EXPECT_EQ(d.GetAlpha(0, 0), 255);

  d.Clear(white);
  d.DrawBitmap(src, -1, 3);  // left column and bottom row cut off
  EXPECT_EQ(d.GetPixel(0, 3), src.GetPixel(1, 0));
  EXPECT_EQ(d.GetPixel(1, 3), src.GetPixel(2, 0));
  EXPECT_EQ(d.GetAlpha(1, 3), 0);  // whole pixels, alpha included
  EXPECT_EQ(d.GetPixelColor(2, 3), white);
  // Two columns of one row land inside, so 16 - 2 = 14 pixels stay white.
  EXPECT_EQ(count_color(d, white), 14);
  d.DrawBitmap(src, 4, 0);  // wholly outside
  // The copy covers x and y from -3 up to -1 at most, so it ends just short of the first pixel.
  d.DrawBitmap(src, -3, -3);
  EXPECT_EQ(count_color(d, white), 14);
}

TEST(Bitmap, GlyphBlendingFormulas) {
  const pelk_color fg(200, 100, 40), bg(10, 20, 30);
  // The weights are coverage and 255 - coverage, but the sum is divided by 256. Coverage 0 is a
  // case of its own that keeps the colour exactly: the formula would turn 10 into 9.
  struct {
    uint8_t coverage;
    pelk_color opaque;       // DrawTextGlyph over anything
    pelk_color transparent;  // DrawTextGlyphTransparent over (60, 70, 80)
  } cases[] = {
      {0, bg, pelk_color(60, 70, 80)},
      {128,
       pelk_color((10 * 127 + 200 * 128) / 256, (20 * 127 + 100 * 128) / 256,
                  (30 * 127 + 40 * 128) / 256),
       pelk_color((60 * 127 + 200 * 128) / 256, (70 * 127 + 100 * 128) / 256,
                  (80 * 127 + 40 * 128) / 256)},
      {255, pelk_color(200 * 255 / 256, 100 * 255 / 256, 40 * 255 / 256),
       pelk_color(200 * 255 / 256, 100 * 255 / 256, 40 * 255 / 256)},
  };
  for (const auto& c : cases) {
    pelk_glyph g;
    g.width = 1;
    g.height = 1;
    g.coverage = {c.coverage};
    pelk_bitmap b(2, 2);
    b.Clear(pelk_color(60, 70, 80));
    b.DrawTextGlyph(g, 1, 1, fg, bg);
    EXPECT_EQ(b.GetPixelColor(1, 1), c.opaque) << int(c.coverage);
    // The glyph is a single pixel at (1, 1), so its neighbour must keep the cleared colour.
    EXPECT_EQ(b.GetPixelColor(0, 0), pelk_color(60, 70, 80));
    b.Clear(pelk_color(60, 70, 80));
    b.DrawTextGlyphTransparent(g, 1, 1, fg);
    EXPECT_EQ(b.GetPixelColor(1, 1), c.transparent) << int(c.coverage);
  }
}

TEST(Bitmap, TextSkipsCharactersWithoutGlyphsAndClips) {
  // Full coverage gives fg * 255 / 256, so black text stays exactly black.
  pelk_glyph_set font;
  font.fill_block_glyphs(2, 3);
  pelk_bitmap b(12, 4);
  b.Clear(green);
  // The literal is split because a hex escape takes in as many hex digits as follow; written
  // together, the c would become part of it.
  b.DrawText(font,
             "a\tb\n\xc1"
             "c",
             1, 0, black, red);
  // The three characters with glyphs take 2 pixels each from x = 1. The tab, the newline and the
  // high byte neither draw nor advance.
  EXPECT_EQ(row_pattern(b, 0, black), ".######.....");
  EXPECT_EQ(row_pattern(b, 3, black), "............");
  b.Clear(green);
  // Eight glyphs of width 2 cover x = -3 to 12, more than the 12 columns, and of their three rows
  // only two fit below y = 2.
  b.DrawTextTransparent(font, "abcdefgh", -3, 2, black);  // cut on the left, right and bottom
  EXPECT_EQ(row_pattern(b, 2, black), "############");
  EXPECT_EQ(row_pattern(b, 3, black), "############");
  b.Clear(green);
  // A null string is accepted and draws nothing.
  b.DrawText(font, nullptr, 0, 0, black, red);
  b.DrawText(font, "abc", 13, 0, black, red);  // starts beyond the bitmap
  EXPECT_EQ(count_color(b, green), 48);
}

TEST(Bitmap, TextBlendsLikeSingleGlyphs) {
  // Glyphs with every coverage value: a string must blend exactly as its
  // glyphs drawn one by one.
  pelk_glyph_set font;
  std::vector<uint8_t> cov(16 * 16);
  for (int i = 0; i < 256; ++i) cov[i] = uint8_t(i);
  font.set_glyph('a', 16, 16, cov.data());
  std::reverse(cov.begin(), cov.end());
  // Both glyphs hold 256 values, as 16 by 16 and as 8 by 32, so the two shapes read the same
  // amount of coverage in different row lengths.
  font.set_glyph('b', 8, 32, cov.data());
  const pelk_color fg(250, 128, 3), bg(7, 90, 200);
  pelk_bitmap text(40, 40), glyphs(40, 40);
  text.Clear(green);
  glyphs.Clear(green);
  // The string is 16 + 8 + 16 + 8 = 48 wide and runs from x = -5 to 42, so it is cut at both sides
  // of the 40-pixel bitmap.
  text.DrawText(font, "ab\tab", -5, 3, fg, bg);
  int x = -5;
  // The tab is left out here, since it has no glyph and must not move the ones after it.
  for (char c : std::string("abab")) {
    glyphs.DrawTextGlyph(*font.glyph(c), x, 3, fg, bg);
    x += font.glyph(c)->width;
  }
  EXPECT_EQ(0, memcmp(text.pixels(), glyphs.pixels(), 40 * 40 * 4));
}

TEST(GlyphSet, ExtentsAndFitChars) {
  pelk_glyph_set font;
  uint8_t cov[4 * 5] = {};
  font.fill_block_glyphs(3, 4);
  ASSERT_EQ(font.set_glyph('W', 4, 5, cov), 1);
  // Code 127 and a zero width are both refused with 0, where a stored glyph returns 1.
  EXPECT_EQ(font.set_glyph(127, 1, 1, cov), 0);
  EXPECT_EQ(font.set_glyph('x', 0, 1, cov), 0);
  int w = -1, h = -1;
  font.glyph_size('W', &w, &h);
  // Packs width and height into one number, so 45 means 4 by 5. Both start at -1, which shows that
  // a missing glyph sets them to 0 instead of leaving them alone.
  EXPECT_EQ(w * 10 + h, 45);
  font.glyph_size('\t', &w, &h);
  EXPECT_EQ(w * 10 + h, 0);
  EXPECT_EQ(font.glyph(0xc1), nullptr);

  font.GetTextExtent("aW\tb", &w, &h);
  EXPECT_EQ(w, 3 + 4 + 3);
  EXPECT_EQ(h, 4);  // height of the last glyph found
  font.GetTextExtent("\n\t", &w, &h);
  EXPECT_EQ(w * 10 + h, 0);

  // The usable width is two pixels less than the one given. With glyphs 3 wide, 8 leaves 6 and
  // fits two, while 7 leaves 5 and fits one.
  struct {
    const char* text;
    int width;
    int expect;
  } cases[] = {
      {"", 100, 1},                       // empty text still gives 1
      {"abcdef", 0, 1},                   // nothing fits: never below 1
      {"abcdef", 8, 2},                   // 2 * 3 <= 8 - 2
      {"abcdef", 7, 1}, {"abc", 100, 3},  // stops at the end of the text
      {"a\tb", 8, 3},                     // a tab measures nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(fit_chars(font, c.text, c.width), c.expect) << c.text << " in " << c.width;
  std::string longer(400, 'a');
  pelk_glyph_set narrow;
  uint8_t one = 255;
  narrow.set_glyph('a', 1, 1, &one);
  // Neither the 400 characters nor the width of 10000 is the limit here: the result is capped at
  // 254.
  EXPECT_EQ(fit_chars(narrow, longer.c_str(), 10000), 254);
}
