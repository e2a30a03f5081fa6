#include "app/core/background.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

const pelk_color colors[3] = {pelk_color(250, 240, 10), pelk_color(20, 200, 30), pelk_color(5, 6, 120)};
const pelk_color black(0, 0, 0);

std::set<uint32_t> colours_in(const pelk_bitmap& b) {
  std::set<uint32_t> seen;
  const uint32_t* p = b.pixels();
  for (size_t i = 0, n = size_t(b.GetWidth()) * b.GetHeight(); i < n; i++) seen.insert(p[i] & 0xFFFFFF);
  return seen;
}

uint32_t rgb(pelk_color c) { return pelk_bitmap::pack(c.r, c.g, c.b) & 0xFFFFFF; }

bool same_pixels(const pelk_bitmap& a, const pelk_bitmap& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         memcmp(a.pixels(), b.pixels(), size_t(a.GetWidth()) * a.GetHeight() * 4) == 0;
}

TEST(Background, SideGrowsToTheNextMultipleOf256Above) {
  struct {
    int old_side, needed, side;
  } cases[] = {
      {-1, 984, 1024}, {-1, 1024, 1280}, {-1, 1281, 1536}, {-1, 728, 768}, {-1, 1, 256},
      {1024, 990, 1280},  // the larger of the old and the needed side
      {768, 1030, 1280},
  };
  for (const auto& c : cases) EXPECT_EQ(pelk_background_side(c.old_side, c.needed), c.side) << c.needed;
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
