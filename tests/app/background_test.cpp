#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "app/core/background.h"
#include "support/random.h"

namespace {

const pelk_color colors[3] = {pelk_color(250, 240, 10), pelk_color(20, 200, 30),
                              pelk_color(5, 6, 120)};
const pelk_color black(0, 0, 0);

std::set<uint32_t> colours_in(const pelk_bitmap& b) {
  std::set<uint32_t> seen;
  const uint32_t* p = b.pixels();
  for (size_t i = 0, n = size_t(b.GetWidth()) * b.GetHeight(); i < n; i++)
    seen.insert(p[i] & 0xFFFFFF);
  return seen;
}

uint32_t rgb(pelk_color c) { return pelk_bitmap::pack(c.r, c.g, c.b) & 0xFFFFFF; }

bool same_pixels(const pelk_bitmap& a, const pelk_bitmap& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         memcmp(a.pixels(), b.pixels(), size_t(a.GetWidth()) * a.GetHeight() * 4) == 0;
}

// The styles drawn stroke by stroke with the bitmap's own line and disc
// primitives: the painter's direct writes must give exactly this.
void reference_draw(pelk_bitmap& b, int style, const pelk_color c[3]) {
  b.Clear(style == PELK_BG_SOLID ? c[2] : black);
  if (style == PELK_BG_NONE || style == PELK_BG_SOLID) return;
  const int w = b.GetWidth(), h = b.GetHeight();
  if (style == PELK_BG_BUBBLES) {
    for (uint32_t pass = 0; pass < 4; pass++) {
      const pelk_color ring = pass < 2 ? c[2] : pass == 2 ? c[1] : c[0];
      for (int y = 0; y < h; y += 16) {
        background_random_rekey((uint32_t(y) + 137u) * (pass + 1234567u));
        for (int x = -16; x < w; x += 16) {
          const int a = int(background_random_next() & 15);
          const int d = int(background_random_next() & 15);
          const int r = int((background_random_next() >> 2) & 3);
          b.DrawFilledCircle(x + a, y + d, r + 2, ring);
          b.DrawFilledCircle(x + a, y + d, r + 1, black);
        }
      }
    }
    return;
  }
  for (int y = 0; y < h; y += 5) {
    background_random_rekey(uint32_t(y));
    for (int x = 0; x < w; x += 5) {
      const uint32_t v = background_random_next();
      if (style == PELK_BG_MAZE3) {
        const pelk_color col = (v & 2) ? c[1] : c[0];
        if (v & 1) b.DrawLine(x, y, x + 5, y + 5, col);
        else b.DrawLine(x + 5, y, x, y + 5, col);
        continue;
      }
      const pelk_color col = style == PELK_BG_MAZE1 || (v & 0x1C) ? c[1] : c[0];
      const int ends[4][2] = {{x + 5, y}, {x, y + 5}, {x - 5, y}, {x, y - 5}};
      b.DrawLine(x, y, ends[v & 3][0], ends[v & 3][1], col);
    }
  }
}

TEST(Background, EveryStyleMatchesTheStrokeByStrokePicture) {
  // Odd sizes clip strokes and discs at every edge; the drawn-on bitmap
  // starts with leftovers to show that every pixel is written.
  for (int style : {PELK_BG_NONE, PELK_BG_SOLID, PELK_BG_MAZE1, PELK_BG_MAZE2, PELK_BG_MAZE3,
                    PELK_BG_BUBBLES}) {
    for (const auto& size : {std::pair<int, int>{301, 203}, {17, 9}, {1, 1}}) {
      pelk_bitmap expected(size.first, size.second);
      pelk_bitmap drawn(size.first, size.second, pelk_bitmap::undefined_pixels_t{});
      drawn.Clear(pelk_color(1, 2, 3));
      reference_draw(expected, style, colors);
      pelk_draw_background(drawn, style, colors);
      EXPECT_TRUE(same_pixels(expected, drawn))
          << style << " at " << size.first << "x" << size.second;
    }
  }
}

TEST(Background, UncoveredPartsAreExactlyThePixelsNoCoverHides) {
  struct {
    const char* name;
    pelk_rect area;
    std::vector<pelk_rect> covered;
  } cases[] = {
      {"nothing over it", {0, 0, 40, 30}, {}},
      {"a hole in the middle", {0, 0, 40, 30}, {{10, 5, 20, 10}}},
      {"covers reaching outside", {5, 5, 30, 20}, {{-10, -10, 20, 60}, {30, 0, 100, 12}}},
      {"overlapping covers", {0, 0, 40, 30}, {{0, 0, 25, 25}, {20, 20, 25, 25}, {10, 10, 5, 5}}},
      {"fully covered", {3, 4, 10, 10}, {{0, 0, 40, 40}}},
      {"empty covers hide nothing", {0, 0, 8, 8}, {{2, 2, 0, 5}, {2, 2, 5, -1}}},
      {"empty area", {0, 0, 0, 10}, {}},
  };
  for (const auto& c : cases) {
    std::vector<pelk_rect> parts = {{100, 100, 1, 1}};  // appended to, kept
    pelk_uncovered_parts(c.area, c.covered, &parts);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts[0], (pelk_rect{100, 100, 1, 1})) << c.name;
    // Count, per pixel of a grid around the area, how many parts hold it.
    for (int y = -12; y < 60; y++) {
      for (int x = -12; x < 60; x++) {
        auto inside = [x, y](const pelk_rect& r) {
          return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        };
        bool hidden = false;
        for (const pelk_rect& r : c.covered) hidden = hidden || inside(r);
        int holders = 0;
        for (size_t i = 1; i < parts.size(); i++) holders += inside(parts[i]) ? 1 : 0;
        ASSERT_EQ(holders, inside(c.area) && !hidden ? 1 : 0) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(Background, SideGrowsToTheNextMultipleOf256Above) {
  struct {
    int old_side, needed, side;
  } cases[] = {
      {-1, 984, 1024},   {-1, 1024, 1280},  {-1, 1281, 1536}, {-1, 728, 768},
      {-1, 1, 256},      {1024, 990, 1280},  // the larger of the old and the needed side
      {768, 1030, 1280},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pelk_background_side(c.old_side, c.needed), c.side) << c.needed;
}

TEST(Background, EachStyleDrawsTheSamePictureTwiceInItsOwnColours) {
  struct {
    int style;
    std::set<uint32_t> allowed;
  } cases[] = {
      {PELK_BG_NONE, {rgb(black)}},
      {PELK_BG_SOLID, {rgb(colors[2])}},
      {PELK_BG_MAZE1, {rgb(black), rgb(colors[1])}},
      {PELK_BG_MAZE2, {rgb(black), rgb(colors[1]), rgb(colors[0])}},
      {PELK_BG_MAZE3, {rgb(black), rgb(colors[1]), rgb(colors[0])}},
      {PELK_BG_BUBBLES, {rgb(black), rgb(colors[2]), rgb(colors[1]), rgb(colors[0])}},
  };
  for (const auto& c : cases) {
    pelk_bitmap first(300, 200), second(300, 200);
    pelk_draw_background(first, c.style, colors);
    // Something else drawn in between must not change the next picture.
    pelk_bitmap other(64, 64);
    pelk_draw_background(other, PELK_BG_BUBBLES, colors);
    pelk_draw_background(second, c.style, colors);
    EXPECT_TRUE(same_pixels(first, second)) << c.style;
    // Every allowed colour shows up, and no other.
    EXPECT_EQ(colours_in(first), c.allowed) << c.style;
  }
  // Different styles give different pictures; an unknown one draws Maze2.
  pelk_bitmap maze1(300, 200), maze2(300, 200), unknown(300, 200);
  pelk_draw_background(maze1, PELK_BG_MAZE1, colors);
  pelk_draw_background(maze2, PELK_BG_MAZE2, colors);
  pelk_draw_background(unknown, 9, colors);
  EXPECT_FALSE(same_pixels(maze1, maze2));
  EXPECT_TRUE(same_pixels(maze2, unknown));
}

TEST(Background, RebuiltOnlyWhenOutgrownOrASettingChanges) {
  pelk_background bg;
  EXPECT_EQ(bg.bitmap(), nullptr);
  EXPECT_EQ(bg.rebuild(984, 728, PELK_BG_MAZE2, 2, colors, false), 1);
  EXPECT_EQ(bg.width(), 1024);
  EXPECT_EQ(bg.height(), 768);
  const pelk_bitmap* first = bg.bitmap();

  // Growing a little, or shrinking, keeps the picture.
  EXPECT_EQ(bg.rebuild(1000, 760, PELK_BG_MAZE2, 2, colors, false), 0);
  EXPECT_EQ(bg.rebuild(400, 300, PELK_BG_MAZE2, 2, colors, false), 0);
  EXPECT_EQ(bg.bitmap(), first);

  // Outgrown in one direction: both sides keep at least their old size.
  EXPECT_EQ(bg.rebuild(1025, 700, PELK_BG_MAZE2, 2, colors, false), 1);
  EXPECT_EQ(bg.width(), 1280);
  EXPECT_EQ(bg.height(), 1024);  // 768 was the larger, rounded up again

  // Style, theme and a forced rebuild each redraw, at the size it has: a
  // player switching themes all evening must not grow it every time.
  EXPECT_EQ(bg.rebuild(10, 10, PELK_BG_BUBBLES, 2, colors, false), 1);
  EXPECT_EQ(bg.rebuild(10, 10, PELK_BG_BUBBLES, 40, colors, false), 1);
  EXPECT_EQ(bg.rebuild(10, 10, PELK_BG_BUBBLES, 40, colors, false), 0);
  for (int i = 0; i < 5; i++) EXPECT_EQ(bg.rebuild(10, 10, PELK_BG_BUBBLES, 40, colors, true), 1);
  EXPECT_EQ(bg.width(), 1280);
  EXPECT_EQ(bg.height(), 1024);
  EXPECT_EQ(colours_in(*bg.bitmap()).count(rgb(colors[0])), 1u);
}

}  // namespace
