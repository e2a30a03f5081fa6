// Switching before the themes are built falls back to Blue with a log line.
#include <gtest/gtest.h>

#include "panels/themes.h"
#include "tests/support/log_capture.h"

// Selects a button and a background theme before create_themes() has run, then a button theme
// after it. The order matters: with the themes already built, index 0 would give Yellow at once
// and the fallback would go untested.
TEST(ThemeFallback, MissingThemeGivesBlueAndLogs) {
  log_capture log(2);
  select_button_theme(0);
  ASSERT_NE(pelk_current_button_theme, nullptr);
  EXPECT_STREQ(pelk_current_button_theme->name, "Blue");
  EXPECT_TRUE(log.contains("Error in switch_button_theme() - null theme for index 0.\n"));
  select_background_theme(40);
  ASSERT_NE(pelk_current_background_theme, nullptr);
  EXPECT_STREQ(pelk_current_background_theme->name, "Blue");
  EXPECT_TRUE(log.contains("Error in switch_background_theme() - null theme for index 40.\n"));
  create_themes();
  select_button_theme(0);
  EXPECT_STREQ(pelk_current_button_theme->name, "Yellow");
}
