/*
 * Checks the rectangles pelk_compute_layout derives from a frame size and a set of display
 * switches, down to the pixel. The tests share no state: each starts from the same plain 1000 by
 * 700 input, turns on the parts it is about and computes the layout anew. Together the expected
 * numbers describe a frame with a column at the left for map and group, one at the right for
 * direction and hint, rows stacked upwards from the bottom, and the main display in what remains.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/core/layout.h"

// Readable failures: gtest finds this by the argument's namespace.
void PrintTo(const pelk_rect& r, std::ostream* os) {
  *os << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

namespace {

pelk_rect R(int x, int y, int w, int h) {
  pelk_rect r;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  return r;
}

// Sets only the frame size and input height; the other fields keep the defaults of
// pelk_layout_input. The tests count on those defaults leaving every optional part off, which the
// bare frame test confirms.
pelk_layout_input base() {
  pelk_layout_input in;
  in.width = 1000;
  in.height = 700;
  in.input_height = 48;
  return in;
}

TEST(Layout, BareFrameIsInputUnderMainDisplay) {
  const pelk_layout l = pelk_compute_layout(base());
  EXPECT_EQ(l.input, R(0, 652, 1000, 48));
  EXPECT_EQ(l.main, R(0, 0, 1000, 652));
  EXPECT_FALSE(l.direction_visible || l.hint_visible || l.fkey_visible || l.popup_visible);
  EXPECT_FALSE(l.status_bar_placed || l.vitals_placed || l.channel_visible || l.group_placed);
}

TEST(Layout, RightColumnAndBottomStack) {
  pelk_layout_input in = base();
  in.direction_button_enable = 1;
  in.hint_button_enable = 1;
  in.fkey_button_display = 1;
  in.popup_display = 1;
  in.status_bar = 1;
  in.hpbar_enable = 1;
  in.enemy_hpbar_enable = 1;
  const pelk_layout l = pelk_compute_layout(in);
  // The right column takes 101 pixels: 97 for the buttons and 2 on either side, so the parts left
  // of it end at 1000 - 101 = 899. The hint starts 2 below the direction button, at 2 + 130 + 2 =
  // 134.
  EXPECT_EQ(l.direction, R(901, 2, 97, 130));
  EXPECT_EQ(l.hint, R(901, 134, 97, 700 - 134));
  EXPECT_EQ(l.fkey, R(0, 654, 358, 46));
  EXPECT_EQ(l.popup, R(358, 654, 1000 - 358, 46));  // to the frame's edge
  // Each row sits directly on the one below: 700 - 46 = 654 for the buttons, 654 - 21 = 633 here,
  // 633 - 48 = 585 for the input, 585 - 42 = 543 for the vitals.
  EXPECT_EQ(l.status_bar, R(0, 633, 899, 21));
  EXPECT_EQ(l.input, R(0, 585, 899, 48));
  EXPECT_EQ(l.vitals, R(0, 543, 899, 42));  // two rows: vitals and enemy
  EXPECT_EQ(l.main, R(0, 0, 899, 543));
}

TEST(Layout, VitalsTakeOneRowUnlessVitalsAndEnemyBothShow) {
  struct {
    int hp, exp, enemy;
    bool placed;
    int height;
  } cases[] = {
      {0, 0, 0, false, 0}, {1, 0, 0, true, 21}, {0, 1, 0, true, 21}, {0, 0, 1, true, 21},
      {1, 1, 0, true, 21}, {1, 0, 1, true, 42}, {1, 1, 1, true, 42},
  };
  for (const auto& c : cases) {
    pelk_layout_input in = base();
    in.hpbar_enable = c.hp;
    in.exp_display = c.exp;
    in.enemy_hpbar_enable = c.enemy;
    const pelk_layout l = pelk_compute_layout(in);
    // The switches are printed in a row to name the failing case: 101 is hp and enemy without exp.
    EXPECT_EQ(l.vitals_placed, c.placed) << c.hp << c.exp << c.enemy;
    if (c.placed) {
      EXPECT_EQ(l.vitals.height, c.height);
      EXPECT_EQ(l.main.height, 652 - c.height);
    }
  }
}

TEST(Layout, ChannelWindowSharesHeightOnlyWhileLoggedIn) {
  pelk_layout_input in = base();
  in.channel_window_enable = 1;
  in.channel_window_height = 25;
  // Enabling the window is not enough; the same input must give a visible one once logged_in is
  // set.
  EXPECT_FALSE(pelk_compute_layout(in).channel_visible);
  in.logged_in = 1;
  const pelk_layout l = pelk_compute_layout(in);
  ASSERT_TRUE(l.channel_visible);
  EXPECT_EQ(l.channel, R(0, 0, 1000, 163));  // 652 * 25 / 100
  EXPECT_EQ(l.main, R(0, 163, 1000, 652 - 163));
}

TEST(Layout, LeftTopWithNeitherMapNorGroupKeepsLeftAtZero) {
  pelk_layout_input in = base();
  in.current_layout = 1;
  const pelk_layout l = pelk_compute_layout(in);
  EXPECT_FALSE(l.automap_placed);
  EXPECT_FALSE(l.group_placed);
  EXPECT_EQ(l.main.x, 0);
  EXPECT_EQ(l.input.x, 0);
}

TEST(Layout, LeftTopStacksMapThenGroup) {
  pelk_layout_input in = base();
  in.current_layout = 1;
  in.automap_display = 1;
  in.automap_docked = 1;
  in.automap_width = 253;
  in.automap_height = 253;
  in.group_status_display = 1;
  in.group_height = 80;
  const pelk_layout l = pelk_compute_layout(in);
  EXPECT_TRUE(l.automap_placed);
  EXPECT_EQ(l.automap_x, 2);
  EXPECT_EQ(l.automap_y, 2);
  // The group starts 10 pixels under the map, 2 + 253 + 10 = 265, and takes the map's width. The
  // column then ends at 2 + 253 + 2 = 257, where the main display begins.
  EXPECT_EQ(l.group, R(2, 265, 253, 80));
  EXPECT_EQ(l.main.x, 257);
  EXPECT_EQ(l.main.width, 1000 - 257);
}

TEST(Layout, LeftBottomPutsMapInCornerGroupAboveAndRowBesideIt) {
  pelk_layout_input in = base();
  in.current_layout = 2;
  in.automap_display = 1;
  in.automap_docked = 1;
  in.automap_width = 253;
  in.automap_height = 253;
  in.group_status_display = 2;
  in.group_height = 80;
  in.fkey_button_display = 1;
  const pelk_layout l = pelk_compute_layout(in);
  EXPECT_EQ(l.automap_x, 2);
  // The map's bottom edge stays 2 pixels above the frame's, so its y is 445 and the group above it
  // ends at 435.
  EXPECT_EQ(l.automap_y + in.automap_height, 700 - 2);
  EXPECT_EQ(l.group.y + l.group.height, l.automap_y - 10);
  EXPECT_EQ(l.group.width, 253);
  EXPECT_EQ(l.fkey.x, 257);
}

TEST(Layout, LeftBottomGroupWithoutMapClearsTheBottomRow) {
  pelk_layout_input in = base();
  in.current_layout = 2;
  in.group_status_display = 1;
  in.group_height = 60;
  in.popup_display = 1;
  const pelk_layout l = pelk_compute_layout(in);
  // The popup row's 46 pixels are kept free below the group. Without a map to set the width the
  // group is 160 wide, which puts the main display at 2 + 160 + 2 = 164.
  EXPECT_EQ(l.group, R(2, 700 - 2 - 46 - 60, 160, 60));
  EXPECT_EQ(l.main.x, 164);
  EXPECT_EQ(l.popup, R(164, 654, 1000 - 164, 46));
}

// current_layout stays at its default here, and then even a docked map and an enabled group get no
// place.
TEST(Layout, EmbeddedModeHasNoLeftColumn) {
  pelk_layout_input in = base();
  in.automap_display = 1;
  in.automap_docked = 1;
  in.automap_width = 253;
  in.automap_height = 253;
  in.group_status_display = 1;
  const pelk_layout l = pelk_compute_layout(in);
  EXPECT_FALSE(l.automap_placed);
  EXPECT_FALSE(l.group_placed);
  EXPECT_EQ(l.main.x, 0);
}

TEST(Layout, TinyFramesNeverGiveEmptyRectangles) {
  pelk_layout_input in = base();
  in.width = 50;
  in.height = 30;
  in.current_layout = 1;
  in.group_status_display = 1;
  in.direction_button_enable = 1;
  in.hint_button_enable = 1;
  in.status_bar = 1;
  in.hpbar_enable = 1;
  in.channel_window_enable = 1;
  in.logged_in = 1;
  const pelk_layout l = pelk_compute_layout(in);
  // At 50 by 30 the parts need more room than there is, so sizes found by subtraction would fall
  // to zero or below; each must come out as at least 1.
  for (const pelk_rect& r : {l.hint, l.status_bar, l.input, l.vitals, l.channel, l.main, l.group}) {
    EXPECT_GE(r.width, 1);
    EXPECT_GE(r.height, 1);
  }
  // The left column pushed past the right edge: right follows left.
  EXPECT_EQ(l.main.x, 164);
}

}  // namespace
