/*
 * Checks how saved settings and the panels that exist so far are combined into the input for the
 * window layout. A panel counts only when it is both switched on and built; settings that are not
 * a panel's own switch pass through regardless. The two helpers supply the fullest case, and each
 * test takes something away from it.
 */
#include <gtest/gtest.h>

#include "app/core/layout_input.h"

namespace {

// The numeric settings mostly differ from one another, so a value copied into the wrong field
// would show up.
pelk_layout_settings everything_on() {
  pelk_layout_settings s;
  s.current_layout = 2;
  s.direction_button_enable = 1;
  s.hint_button_enable = 1;
  s.automap_display = 1;
  s.automap_docked = 1;
  s.group_status_display = 2;
  s.fkey_button_display = 1;
  s.popup_display = 1;
  s.status_bar = 1;
  s.input_height = 60;
  s.hpbar_enable = 1;
  s.exp_display = 1;
  s.enemy_hpbar_enable = 1;
  s.channel_window_enable = 1;
  s.channel_window_height = 40;
  return s;
}

// The sizes are all different, which tells automap width, automap height and group height apart.
pelk_layout_panels all_built() {
  pelk_layout_panels p;
  p.direction_buttons = p.hint_buttons = p.fkey_buttons = p.popup_buttons = true;
  p.channel_window = p.status_bar = p.vitals = p.group_display = p.automap = true;
  p.automap_width = 170;
  p.automap_height = 180;
  p.group_height = 77;
  return p;
}

TEST(LayoutInput, SettingsOfBuiltPanelsPassThrough) {
  const pelk_layout_input in = pelk_make_layout_input(everything_on(), all_built(), 900, 600, true);
  EXPECT_EQ(in.width, 900);
  EXPECT_EQ(in.height, 600);
  EXPECT_EQ(in.current_layout, 2);
  EXPECT_EQ(in.group_status_display, 2);
  EXPECT_EQ(in.input_height, 60);
  EXPECT_EQ(in.channel_window_height, 40);
  EXPECT_EQ(in.logged_in, 1);
  EXPECT_EQ(in.automap_width, 170);
  EXPECT_EQ(in.automap_height, 180);
  EXPECT_EQ(in.group_height, 77);
  EXPECT_TRUE(in.direction_button_enable && in.hint_button_enable && in.automap_display &&
              in.automap_docked && in.fkey_button_display && in.popup_display && in.status_bar &&
              in.hpbar_enable && in.exp_display && in.enemy_hpbar_enable &&
              in.channel_window_enable);
}

// A default-constructed panel set has nothing built, so every switch must come out off although
// the settings turn them all on.
TEST(LayoutInput, PanelsNotYetBuiltTakeNoRoom) {
  const pelk_layout_input in =
      pelk_make_layout_input(everything_on(), pelk_layout_panels(), 900, 600, false);
  EXPECT_FALSE(in.direction_button_enable || in.hint_button_enable || in.automap_display ||
               in.group_status_display || in.fkey_button_display || in.popup_display ||
               in.status_bar || in.hpbar_enable || in.exp_display || in.enemy_hpbar_enable ||
               in.channel_window_enable);
  // Sizes of panels that are not there count for nothing either.
  pelk_layout_panels sizes_only;
  // Sizes are filled in while the built flags stay false: a size of 170 must still arrive as 0.
  sizes_only.automap_width = 170;
  sizes_only.automap_height = 180;
  sizes_only.group_height = 77;
  const pelk_layout_input bare =
      pelk_make_layout_input(everything_on(), sizes_only, 900, 600, false);
  EXPECT_EQ(bare.automap_width, 0);
  EXPECT_EQ(bare.automap_height, 0);
  EXPECT_EQ(bare.group_height, 0);
  // What is not a panel's own switch stays as set.
  EXPECT_EQ(bare.current_layout, 2);
  // Docking says where the automap goes, not whether it is shown, so it survives even without the
  // panel.
  EXPECT_EQ(bare.automap_docked, 1);
  EXPECT_EQ(bare.logged_in, 0);
}

TEST(LayoutInput, UnsetInputHeightTakesTheDefault) {
  // Zero and negative heights both count as unset and become 48, while the 60 in the first test is
  // kept.
  for (int height : {0, -5}) {
    pelk_layout_settings s = everything_on();
    s.input_height = height;
    EXPECT_EQ(pelk_make_layout_input(s, all_built(), 900, 600, true).input_height, 48) << height;
  }
}

}  // namespace
