/*
 * Checks a parser for hex colours and a list of colour fades that run by ticks. Words are parsed
 * into a list, and run() then asks it for one colour per tick, writing (-1, -1, -1) where the list
 * has nothing to show. A step of n ticks shows n + 1 colours, both ends included, and parse()
 * returns the sum over its steps. Fades in one list play at the same time, so a test that wants a
 * fresh start clears it first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/color_flash.h"
#include "tests/support/log_capture.h"

namespace {

std::vector<pelk_color> run(pelk_color_flash_list& list, int ticks) {
  std::vector<pelk_color> shown;
  for (int i = 0; i < ticks; i++) {
    pelk_color c(-1, -1, -1);
    shown.push_back(list.current_flash_color(&c) ? c : pelk_color(-1, -1, -1));
  }
  return shown;
}

TEST(ColorFlash, HexColours) {
  log_capture log;
  EXPECT_EQ(GetColorFromHexString("ff8001"), pelk_color(255, 128, 1));
  EXPECT_EQ(GetColorFromHexString("A0b0C0 more"), pelk_color(160, 176, 192));
  EXPECT_EQ(GetColorFromHexString("fff"), pelk_color());
  EXPECT_TRUE(log.contains("pelk_textctrl::GetColorFromHexString() - string too short.\n"));
  // Five digits and more words: the blank is not a hex digit.
  EXPECT_EQ(GetColorFromHexString("fffff 10"), pelk_color());
  EXPECT_TRUE(log.contains("string doesn't appear to be hex.\n"));
}

TEST(ColorFlash, FadesToTargetInDurationTicksThenEnds) {
  pelk_color_flash_list list;
  EXPECT_EQ(list.parse("000000 ff0000 10"), 11);
  const auto shown = run(list, 12);
  EXPECT_EQ(shown[0], pelk_color(0, 0, 0));
  // Integer division truncates here: tick 3 expects 255 * 3 / 10 = 76.
  for (int i = 1; i <= 10; i++) EXPECT_EQ(shown[i].r, 255 * i / 10) << i;
  EXPECT_EQ(shown[11], pelk_color(-1, -1, -1));  // back to the display's own background
  EXPECT_TRUE(list.empty());
}

TEST(ColorFlash, StepsFollowEachOtherAndOverlapsTakeTheBrighterComponent) {
  pelk_color_flash_list list;
  EXPECT_EQ(list.parse("ff0000 ff0000 4 000000 2"), 5 + 3);
  EXPECT_EQ(list.parse("0000ff 0000ff 4"), 5);
  // The red entry holds for ticks 0 to 4 and fades over ticks 5 to 7 as 255, 127, 0. The blue one
  // covers ticks 0 to 4 only, so tick 8 is the first with no colour.
  const auto shown = run(list, 9);
  EXPECT_EQ(shown[0], pelk_color(255, 0, 255));  // magenta while both are bright
  EXPECT_EQ(shown[5], pelk_color(255, 0, 0));    // blue done; red fades next
  EXPECT_EQ(shown[6], pelk_color(127, 0, 0));
  EXPECT_EQ(shown[7], pelk_color(0, 0, 0));
  EXPECT_EQ(shown[8], pelk_color(-1, -1, -1));
}

TEST(ColorFlash, BadOrMissingWordsAndOutOfRangeDurations) {
  log_capture log;
  pelk_color_flash_list list;
  struct {
    const char* args;
    int total;
  } cases[] = {
      {"", 0},
      {"ff0000", 0},
      {"ff0000 00ff00", 0},
      {"ff0000 00ff00 x", 0},
      {"ff0000 00ff00 -", 0},
      {"ff0000 00ff00 12x", 0},
      {"ff0000 00ff00 0", 2},  // brought up to one tick
      {"ff0000 00ff00 -50", 2},
      {"ff0000 00ff00 99999999999", pelk_color_flash_list::max_duration + 1},
      {"ff0000 00ff00 3 0000ff", 4},  // a pair without duration ends it
      {"ff0000 00ff00 3 0000ff y 00ff00 5", 4},
  };
  for (const auto& c : cases) {
    // parse() adds to the list, so without this an entry from an earlier case would make the
    // empty() check fail.
    list.clear();
    EXPECT_EQ(list.parse(c.args), c.total) << c.args;
    EXPECT_EQ(list.empty(), c.total == 0) << c.args;
  }
  EXPECT_TRUE(log.contains("pelk_textctrl::parse_colorflash() - bad duration.\n"));
  EXPECT_TRUE(log.contains("pelk_textctrl::parse_colorflash() - bad subsequent duration.\n"));
  // A zero-length step completes without dividing by zero.
  list.clear();
  // The duration becomes 1, so ticks 0 and 1 show the two ends and tick 2 shows nothing.
  list.parse("ff0000 00ff00 0");
  const auto shown = run(list, 3);
  EXPECT_EQ(shown[1], pelk_color(0, 255, 0));
  EXPECT_EQ(shown[2], pelk_color(-1, -1, -1));
}

TEST(ColorFlash, ListAndStepsAreCapped) {
  pelk_color_flash_list list;
  for (int i = 0; i < 100; i++) list.parse("ff0000 00ff00 1000");
  EXPECT_EQ(list.count(), pelk_color_flash_list::max_flashes);
  std::string args = "000000";
  for (int i = 0; i < 100; i++) args += " ffffff 1";
  list.clear();
  // Each one-tick step counts 2, so the total shows that only max_steps of the 100 steps given
  // were kept.
  EXPECT_EQ(list.parse(args.c_str()), 2 * pelk_color_flash_list::max_steps);
}

}  // namespace
