// Drawing into a bitmap of several device pixels per pixel (a panel on a
// scaled screen): the same picture in the same place as at scale 1, at the
// device resolution. Straight shapes and text without larger glyphs must be
// the scale-1 picture exactly, in blocks; slanted shapes must stay on the
// pixels they cover at scale 1; text with larger glyphs uses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "panels/automap_core.h"
#include "panels/bar_art.h"
#include "panels/bitmap.h"
#include "panels/drawing.h"
#include "panels/glyph_set.h"
#include "panels/group_rows.h"
#include "panels/sky.h"
#include "panels/status_bar_core.h"
#include "panels/themes.h"
#include "panels/vitals.h"
#include "tests/panels/automap_fixture.h"

namespace {

const pelk_color black(0, 0, 0), white(255, 255, 255), red(255, 0, 0), green(0, 200, 0),
    blue(0, 0, 160), grey(90, 90, 90);

pelk_glyph_set block_font() {
  pelk_glyph_set f;
  f.fill_block_glyphs(3, 5);
  // One glyph with detail, so a misplaced coverage pixel shows.
  const uint8_t a[15] = {0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0, 255, 128, 0, 64};
  f.set_glyph('a', 3, 5, a);
  return f;
}

using drawing = std::function<void(pelk_bitmap&)>;
struct shape {
  const char* name;
  drawing draw;
};

pelk_bitmap drawn(const drawing& d, int w, int h, int scale) {
  pelk_bitmap b(w, h, scale);
  b.Clear(black);
  d(b);
  return b;
}

// Every device pixel of scaled is the pixel of plain whose block it is in.
testing::AssertionResult same_in_blocks(const pelk_bitmap& plain, const pelk_bitmap& scaled) {
  const int s = scaled.scale();
  if (scaled.GetWidth() != plain.GetWidth() || scaled.GetHeight() != plain.GetHeight())
    return testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < scaled.device_height(); ++y)
    for (int x = 0; x < scaled.device_width(); ++x)
      if (scaled.device_pixel(x, y) != plain.GetPixel(x / s, y / s))
        return testing::AssertionFailure()
               << "device pixel " << x << "," << y << " is " << std::hex
               << scaled.device_pixel(x, y) << ", its pixel at 1 " << plain.GetPixel(x / s, y / s);
  return testing::AssertionSuccess();
}

bool lit_near(const pelk_bitmap& plain, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (x + dx >= 0 && y + dy >= 0 && x + dx < plain.GetWidth() && y + dy < plain.GetHeight() &&
          plain.GetPixelColor(x + dx, y + dy) != black)
        return true;
  return false;
}

// Each pixel drawn at 1 has something drawn in its block at the device
// pixels, and nothing is drawn at the device pixels away from what is
// drawn at 1 (its neighbours allow for the finer steps; on the edge rows
// and columns the neighbours beyond, cut off at 1, cannot tell).
testing::AssertionResult on_the_same_pixels(const pelk_bitmap& plain, const pelk_bitmap& scaled) {
  const int s = scaled.scale();
  for (int y = 0; y < plain.GetHeight(); ++y)
    for (int x = 0; x < plain.GetWidth(); ++x) {
      bool any = false;
      for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) {
          const bool lit = pelk_bitmap::unpack(scaled.device_pixel(x * s + i, y * s + j)) != black;
          any = any || lit;
          const bool edge =
              x == 0 || y == 0 || x == plain.GetWidth() - 1 || y == plain.GetHeight() - 1;
          if (lit && !edge && !lit_near(plain, x, y))
            return testing::AssertionFailure()
                   << "stray device pixel in the block of " << x << "," << y;
        }
      if (plain.GetPixelColor(x, y) != black && !any)
        return testing::AssertionFailure() << "pixel " << x << "," << y << " lost";
    }
  return testing::AssertionSuccess();
}

TEST(ScaledBitmap, SizeInPixelsPixelsAtTheDevice) {
  pelk_bitmap b(10, 7, 2);
  EXPECT_EQ(b.GetWidth(), 10);
  EXPECT_EQ(b.GetHeight(), 7);
  EXPECT_EQ(b.scale(), 2);
  EXPECT_EQ(b.device_width(), 20);
  EXPECT_EQ(b.device_height(), 14);
  b.SetPixel(3, 2, red);
  EXPECT_EQ(b.GetPixelColor(3, 2), red);
  EXPECT_EQ(pelk_bitmap::unpack(b.device_pixel(7, 5)), red);
  EXPECT_EQ(pelk_bitmap::unpack(b.device_pixel(8, 5)), black);
  EXPECT_EQ(b.GetPixel(10, 0), 0u);
  // Copies and moves keep the scale; so does assignment.
  pelk_bitmap copy(b);
  EXPECT_EQ(copy.scale(), 2);
  EXPECT_EQ(copy.GetPixelColor(3, 2), red);
  pelk_bitmap assigned;
  assigned = b;
  EXPECT_EQ(assigned.scale(), 2);
  EXPECT_EQ(assigned.device_width(), 20);
  pelk_bitmap moved(std::move(copy));
  EXPECT_EQ(moved.scale(), 2);
  EXPECT_EQ(copy.scale(), 1);
  // Scales and sides are cut to what fits; an image assigned is at 1.
  EXPECT_EQ(pelk_bitmap(4, 4, 0).scale(), 1);
  EXPECT_EQ(pelk_bitmap(4, 4, 9).scale(), pelk_bitmap::max_scale);
  const pelk_bitmap wide(pelk_bitmap::max_side, 1, 2);
  EXPECT_EQ(wide.device_width(), pelk_bitmap::max_side);
  EXPECT_EQ(wide.GetWidth(), pelk_bitmap::max_side / 2);
  const uint8_t rgb[3] = {1, 2, 3};
  ASSERT_EQ(b.assign_rgba(1, 1, rgb, nullptr), 1);
  EXPECT_EQ(b.scale(), 1);
  EXPECT_EQ(b.GetPixelColor(0, 0), pelk_color(1, 2, 3));
}

// Straight shapes, text from glyphs without larger renderings, copies of
// other bitmaps and the panels built from them: exactly the scale-1
// picture with each pixel a block.
TEST(ScaledBitmap, StraightDrawingIsTheScaleOnePictureInBlocks) {
  create_themes();
  const pelk_glyph_set font = block_font();
  pelk_bitmap image(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      image.pixels()[y * 5 + x] = pelk_bitmap::pack(40 * x, 60 * y, 200, 255 - 50 * x);
  const shape shapes[] = {
      {"pixels",
       [](pelk_bitmap& b) {
         b.SetPixel(3, 4, red);
         b.SetPixel(-1, 0, red);
         b.SetPixel(0, 0, green);
         b.SetPixel(b.GetWidth() - 1, b.GetHeight() - 1, white);
       }},
      {"lines along and across, clipped and reversed",
       [](pelk_bitmap& b) {
         b.DrawLine(2, 3, 20, 3, red);
         b.DrawLine(5, 30, 5, 1, green);
         b.DrawLine(-5, 7, 300, 7, white);
         b.DrawLine(22, -3, 22, 40, blue);
         b.DrawLine(9, 9, 9, 9, red);
         b.DrawLine(40, 12, 12, 12, green);
       }},
      {"rectangles",
       [](pelk_bitmap& b) {
         b.DrawFilledRectangle(18, 12, 4, 2, red);
         b.DrawFilledRectangle(-3, -3, 2, 2, green);
         b.DrawFilledRectangle(30, 9, 260, 40, blue);
       }},
      {"frame, bevel and face",
       [](pelk_bitmap& b) {
         draw_face(b, grey, PELK_BEVEL_SUNKEN);
         draw_bevel(b, 20, 12, blue, PELK_BEVEL_RAISED);
         draw_frame(b, red, 30, 14);
       }},
      {"text",
       [&font](pelk_bitmap& b) {
         b.DrawText(font, "ab c", 2, 3, white, blue);
         b.DrawTextTransparent(font, "xa", -1, 10, red);
         b.DrawText(font, "aaaa", 3, b.GetWidth() - 5, 20, green, black);
         b.DrawTextTransparent(font, "a", 40, -2, white);
         b.DrawTextGlyph(*font.glyph('a'), b.GetWidth() - 2, 30, white, grey);
         b.DrawTextGlyphTransparent(*font.glyph('a'), 60, b.GetHeight() - 3, red);
       }},
      {"bitmaps of scale 1",
       [&image](pelk_bitmap& b) {
         b.DrawBitmap(image, 3, 2);
         b.DrawBitmap(image, -2, b.GetHeight() - 2);
         b.DrawBitmapNukeAlpha(image, 10, 5);
         b.DrawBitmapNukeAlpha(image, b.GetWidth() - 3, -1);
       }},
      {"bitmaps of the same scale: button images",
       [&font](pelk_bitmap& b) {
         pelk_bitmap images[PELK_IMAGE_COUNT];
         render_button_images(active_button_theme(), font, "abba", 30, 16, false, true, images,
                              b.scale());
         b.DrawBitmap(images[PELK_IMAGE_UP_HOVER], 4, 2);
         render_fkey_images(active_button_theme(), font, font, 3, "aa", "b", true, 24, 20, images,
                            b.scale());
         b.DrawBitmap(images[PELK_IMAGE_DOWN], 40, 20);
         render_channel_tab_images(active_button_theme(), font, "tab", 30, 12, images, b.scale());
         b.DrawBitmap(images[PELK_IMAGE_UP], 70, 2);
       }},
      {"vitals",
       [&font](pelk_bitmap& b) {
         pelk_vitals v;
         v.set_switches(1, 1, 1);
         v.update_vitals("60 120 80 100 30 100");
         v.update_enemy("50 a rat", 1, 1, 1);
         v.update_experience("250 900", 1);
         v.compute_layout(b.GetWidth(), b.GetHeight(), font);
         v.paint(b, font, 15, pelk_flash_counter());
       }},
      {"group",
       [&font](pelk_bitmap& b) {
         pelk_group g;
         g.measure(font);
         g.update("95 110 40 60 80 100 Tester\n50 100 40 60 80 100 Bryn\n-pack mule\n");
         g.paint(b, font, PELK_GROUP_COLUMN, 1, 1, pelk_color(48, 48, 192));
       }},
      {"status bar with its icons",
       [&font, &image](pelk_bitmap& b) {
         pelk_status_bar_core s;
         s.compute_layout(b.GetWidth(), b.GetHeight(), font);
         s.update_ping(42);
         s.set_time("1:15 pm");
         s.set_icons("10001");
         const pelk_bitmap* icons[5] = {&image, &image, &image, &image, &image};
         s.paint(b, font, false, image, icons, 15, pelk_flash_counter());
       }},
      {"map title",
       [&font](pelk_bitmap& b) {
         paint_automap_title(b, &font, true, false, "Testlands", pelk_color(48, 48, 192));
       }},
  };
  for (const shape& sh : shapes)
    for (const int scale : {2, 3}) {
      SCOPED_TRACE(testing::Message() << sh.name << " at " << scale);
      EXPECT_TRUE(same_in_blocks(drawn(sh.draw, 240, 44, 1), drawn(sh.draw, 240, 44, scale)));
    }
}

// Slanted shapes step at the device pixels but cover the same pixels.
TEST(ScaledBitmap, SlantedShapesStayOnTheirPixels) {
  const pelk_bitmap::point arrow[7] = {{0, -8}, {8, 0}, {4, 0}, {4, 6}, {-4, 6}, {-4, 0}, {-8, 0}};
  const shape shapes[] = {
      {"lines",
       [](pelk_bitmap& b) {
         b.DrawLine(1, 1, 30, 14, red);
         b.DrawLine(38, 2, 3, 17, green);
         b.DrawLine(0, 19, 23, 0, white);
         b.DrawLine(44, 0, 47, 19, blue);
         b.DrawLine(-20, 5, 60, 25, red);
       }},
      {"gradient lines",
       [](pelk_bitmap& b) {
         b.DrawGradientLine(2, 2, 40, 12, red, green);
         b.DrawGradientLine(45, 18, 40, 1, white, blue);
       }},
      {"discs",
       [](pelk_bitmap& b) {
         b.DrawFilledCircle(4, 4, 0, red);
         b.DrawFilledCircle(10, 10, 1, green);
         b.DrawFilledCircle(20, 9, 3, white);
         b.DrawFilledCircle(38, 10, 8, blue);
         b.DrawFilledCircle(0, 19, 5, red);
         b.DrawFilledCircle(30, 4, -2, green);
       }},
      {"polygons",
       [&arrow](pelk_bitmap& b) {
         b.DrawPolygon(7, arrow, 12, 10, white, red);
         b.DrawPolygon(7, arrow, 45, 15, green, blue);
       }},
      {"gradient rectangles",
       [](pelk_bitmap& b) {
         b.DrawXGradientRectangle(2, 2, 20, 8, red, white);
         b.DrawYGradientRectangle(-4, 12, 40, 30, green, blue);
       }},
      {"sky",
       [](pelk_bitmap& b) {
         pelk_sky sky;
         pelk_sky_state st;
         st.outdoors = 1;
         st.visible = 1;
         st.minute = 400;
         sky.set_state(st);
         sky.paint(b);
       }},
  };
  for (const shape& sh : shapes)
    for (const int scale : {2, 3}) {
      SCOPED_TRACE(testing::Message() << sh.name << " at " << scale);
      EXPECT_TRUE(on_the_same_pixels(drawn(sh.draw, 48, 20, 1), drawn(sh.draw, 48, 20, scale)));
    }
}

// Walls and passages are drawn as lines side by side: at the device
// pixels they must still close up, as at scale 1. Diagonals fill every
// device pixel of the pixels they cover at 1; other bundles at least the
// inside of what they cover (pixels whose four neighbours are drawn too).
TEST(ScaledBitmap, LinesSideBySideLeaveNoGaps) {
  struct bundle {
    const char* name;
    bool diagonal;
    drawing draw;
  };
  const bundle bundles[] = {
      {"a wall's edge: parallel diagonals of different lengths", true,
       [](pelk_bitmap& b) {
         const int h = 4, g = 12, q = 6;
         const int edges[][4] = {
             {0, -q, q, 0}, {1, -q, q, -1}, {2, -q, q, -2}, {2, -q - 1, q + 1, -2}};
         for (const auto& e : edges) b.DrawLine(h + e[0], g + e[1], h + e[2], g + e[3], white);
       }},
      {"nested diagonals up to one corner", true,
       [](pelk_bitmap& b) {
         for (int i = 0; i < 8; ++i) b.DrawLine(14 + i, 12, 26, i, white);
       }},
      {"a gradient triangle", true,
       [](pelk_bitmap& b) {
         for (int j = 1; j <= 6; ++j) b.DrawGradientLine(29, 19 - j, 28 + j, 18, red, blue);
       }},
      {"a shallow bundle", false,
       [](pelk_bitmap& b) {
         for (int i = 0; i < 5; ++i) b.DrawLine(30, 3 + i, 46, 7 + i, white);
       }},
  };
  for (const bundle& bu : bundles) {
    const pelk_bitmap plain = drawn(bu.draw, 48, 20, 1);
    auto lit = [&plain](int x, int y) { return plain.GetPixelColor(x, y) != black; };
    for (const int scale : {2, 3}) {
      SCOPED_TRACE(testing::Message() << bu.name << " at " << scale);
      const pelk_bitmap b = drawn(bu.draw, 48, 20, scale);
      int checked = 0;
      for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 47; ++x) {
          if (!lit(x, y)) continue;
          if (!bu.diagonal &&
              (!lit(x - 1, y) || !lit(x + 1, y) || !lit(x, y - 1) || !lit(x, y + 1)))
            continue;
          ++checked;
          for (int j = 0; j < scale; ++j)
            for (int i = 0; i < scale; ++i)
              ASSERT_NE(pelk_bitmap::unpack(b.device_pixel(x * scale + i, y * scale + j)), black)
                  << "a gap in the block of " << x << "," << y;
        }
      EXPECT_GT(checked, 2);
    }
  }
}

// A font that has its own glyphs for twice the size: each a distinct
// pattern, narrower than two of its pixels, so a test tells the larger glyph
// from a doubled one and sees where it starts.
class two_size_font : public pelk_glyph_set {
 public:
  two_size_font() {
    fill_block_glyphs(3, 5);
    std::vector<uint8_t> cells(5 * 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 5; ++x) cells[size_t(y * 5 + x)] = uint8_t((x + y) % 2 ? 255 : 0);
    big_.fill_block_glyphs(5, 10);
    big_.set_glyph('a', 5, 10, cells.data());
  }
  const pelk_glyph_set* device_glyphs(int scale) const override {
    return scale == 2 ? &big_ : nullptr;
  }

 private:
  pelk_glyph_set big_;
};

TEST(ScaledBitmap, TextUsesTheFontsOwnLargerGlyphsAtTheSameAdvance) {
  const two_size_font font;
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    pelk_bitmap b(20, 10, 2);
    b.Clear(blue);
    if (transparent) b.DrawTextTransparent(font, "aba", 2, 1, white);
    else b.DrawText(font, "aba", 2, 1, white, black);
    // Each glyph starts where it does at scale 1 (3 pixels apart), drawn
    // from the larger glyph: its checkerboard, then the gap to the next.
    for (const int start : {4, 16}) {
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x) {
          const pelk_color want =
              (x + y) % 2 ? pelk_color(254, 254, 254) : (transparent ? blue : black);
          ASSERT_EQ(pelk_bitmap::unpack(b.device_pixel(start + x, 2 + y)), want)
              << "glyph at " << start << ", " << x << "," << y;
        }
      EXPECT_EQ(pelk_bitmap::unpack(b.device_pixel(start + 5, 4)), blue);
    }
    // The 'b' between them is the larger set's solid block.
    EXPECT_EQ(pelk_bitmap::unpack(b.device_pixel(10, 2)), pelk_color(254, 254, 254));
    EXPECT_EQ(pelk_bitmap::unpack(b.device_pixel(14, 11)), pelk_color(254, 254, 254));
    EXPECT_EQ(pelk_bitmap::unpack(b.device_pixel(10, 12)), blue);
  }
  // Measuring stays in pixels.
  int w = 0, h = 0;
  font.GetTextExtent("aba", &w, &h);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 5);
}

// The map is painted at the view's device pixels: the same view in the
// same place, its clicks in pixels.
TEST(ScaledBitmap, MapViewAtTheDevicePixelsIsTheSameView) {
  const std::string payload = encode_automap(feature_grid(), '@').text;
  pelk_automap_core plain(11), scaled(11);
  scaled.set_device_scale(2);
  for (pelk_automap_core* m : {&plain, &scaled}) {
    m->set_connected(true);
    m->display_map(payload.data(), int(payload.size()));
  }
  EXPECT_EQ(scaled.map_bitmap().GetWidth(), plain.map_bitmap().GetWidth());
  EXPECT_EQ(scaled.map_bitmap().scale(), 2);
  const int v = plain.view_size();
  pelk_bitmap one(v, v), two(v, v, 2);
  plain.paint_view(one, nullptr);
  scaled.paint_view(two, nullptr);
  // Terrain, walls and roads where they are at 1; only the blends and the
  // slanted edges may differ.
  int same = 0;
  for (int y = 0; y < v; ++y)
    for (int x = 0; x < v; ++x) same += one.GetPixel(x, y) == two.GetPixel(x, y);
  EXPECT_GT(same, v * v * 9 / 10);
  for (const int x : {10, v / 2, v - 5})
    EXPECT_EQ(scaled.zone_at(x, v / 3), plain.zone_at(x, v / 3));
  // Back at 1, the map bitmap is the plain one again.
  scaled.set_device_scale(1);
  EXPECT_EQ(scaled.map_bitmap().scale(), 1);
  pelk_bitmap again(v, v);
  scaled.paint_view(again, nullptr);
  EXPECT_TRUE(same_in_blocks(one, again));
}

}  // namespace
