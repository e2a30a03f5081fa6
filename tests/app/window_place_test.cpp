// A remembered window's place against the screens of this run.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/window_place.h"

namespace {

// Frame sizes are left at their defaults; a test that needs borders sets them on the result.
pelk_window_place at(int x, int y, int w, int h, bool maximized = false) {
  pelk_window_place p;
  p.has_position = true;
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  p.maximized = maximized;
  return p;
}

// has_position is left at its default, which must be false for the rows that expect a dropped
// position.
pelk_window_place sized(int w, int h) {
  pelk_window_place p;
  p.width = w;
  p.height = h;
  return p;
}

TEST(WindowPlace, ClampedToTheScreensPresent) {
  // One 1280x1024 screen, and a 1920x1080 one to its right whose work
  // area starts below a 30-pixel panel.
  const std::vector<pelk_screen_rect> one = {{0, 0, 1280, 1024}};
  const std::vector<pelk_screen_rect> two = {{0, 0, 1280, 1024}, {1280, 30, 1920, 1050}};
  struct row {
    const char* what;
    const std::vector<pelk_screen_rect>* screens;
    pelk_window_place saved;
    pelk_window_place want;
  };
  // Worked numbers: a window at 900 and 800 wide ends at 1700, past 1280, so x becomes 1280 - 800
  // = 480. One at 1000 shows 280 pixels on the first screen and 520 on the second, so it moves to
  // 1280. With 20 pixels showing the position is dropped, with 48 it is kept, so the limit lies
  // between. One bad side clears both sizes. In the last row 2147483000 + 800 exceeds a 32-bit
  // int, so edges must be worked out in a wider type or without that sum.
  const row rows[] = {
      {"inside stays", &one, at(100, 50, 800, 600), at(100, 50, 800, 600)},
      {"maximised flag kept", &one, at(10, 20, 800, 600, true), at(10, 20, 800, 600, true)},
      {"hanging off the right edge moves in", &one, at(900, 100, 800, 600), at(480, 100, 800, 600)},
      {"above the top moves down", &one, at(100, -200, 800, 600), at(100, 0, 800, 600)},
      {"larger than the screen is cut and placed at its corner", &one, at(50, 50, 3000, 2000),
       at(0, 0, 1280, 1024)},
      {"on the second screen stays there", &two, at(1500, 300, 800, 600), at(1500, 300, 800, 600)},
      {"under the second screen's panel moves below it", &two, at(1500, 0, 800, 600),
       at(1500, 30, 800, 600)},
      {"across both goes to the one showing more", &two, at(1000, 100, 800, 600),
       at(1280, 100, 800, 600)},
      {"second screen gone: off every screen, position dropped", &one, at(1500, 300, 800, 600),
       sized(800, 600)},
      {"far negative dropped", &two, at(-5000, -5000, 800, 600), sized(800, 600)},
      {"a sliver on screen is not enough", &one, at(1280 - 20, 100, 800, 600), sized(800, 600)},
      {"just enough to grab stays, moved fully in", &one, at(1280 - 48, 100, 800, 600),
       at(480, 100, 800, 600)},
      {"no position: size cut to the largest screen", &two, sized(2500, 1500), sized(1920, 1050)},
      {"damaged size dropped, position kept", &one, at(100, 100, 5, 0), at(100, 100, 0, 0)},
      {"negative size dropped", &one, at(100, 100, -800, 600), at(100, 100, 0, 0)},
      {"near the overflow edge", &one, at(2147483000, 2147483000, 800, 600), sized(800, 600)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const pelk_window_place got =
        pelk_clamp_window_place(r.saved, r.screens->data(), r.screens->size());
    EXPECT_EQ(got.has_position, r.want.has_position);
    // Coordinates mean something only where a position was kept; a differing flag has already been
    // reported above.
    if (got.has_position && r.want.has_position) {
      EXPECT_EQ(got.x, r.want.x);
      EXPECT_EQ(got.y, r.want.y);
    }
    EXPECT_EQ(got.width, r.want.width);
    EXPECT_EQ(got.height, r.want.height);
    EXPECT_EQ(got.maximized, r.want.maximized);
  }
}

TEST(WindowPlace, TheWholeWindowFitsTheScreen) {
  // A menu bar of 25 and borders of 4 around the client area.
  const pelk_screen_rect screen = {0, 0, 1280, 1024};
  pelk_window_place big = at(100, 100, 4000, 3000);
  big.frame_width = 4;
  big.frame_height = 29;
  pelk_window_place got = pelk_clamp_window_place(big, &screen, 1);
  // Sizes are of the client area, so the frame comes off the screen first: 1280 - 4 = 1276 and
  // 1024 - 29 = 995.
  EXPECT_EQ(got.width, 1276);
  EXPECT_EQ(got.height, 995);
  EXPECT_EQ(got.x, 0);
  EXPECT_EQ(got.y, 0);
  pelk_window_place low = at(0, 1024 - 100, 800, 600);
  low.frame_height = 29;
  got = pelk_clamp_window_place(low, &screen, 1);
  // The height fits, so only y changes: 600 and the 29 of the frame need 629 pixels above the
  // bottom edge, which gives 395.
  EXPECT_EQ(got.y, 1024 - 629);
}

// With nothing to measure against, even x = -9000 is kept, while a height of 10 is still too small
// and clears the width too.
TEST(WindowPlace, WithoutScreensOnlyTheSizeIsChecked) {
  const pelk_window_place got = pelk_clamp_window_place(at(-9000, 40, 800, 10), nullptr, 0);
  EXPECT_TRUE(got.has_position);
  EXPECT_EQ(got.x, -9000);
  EXPECT_EQ(got.width, 0);
  const std::vector<pelk_screen_rect> empty = {{0, 0, 0, 0}};
  // A screen of zero size counts as no screen, so the position survives instead of being dropped
  // as off screen.
  EXPECT_EQ(pelk_clamp_window_place(at(100, 100, 800, 600), empty.data(), 1).x, 100);
}

}  // namespace
