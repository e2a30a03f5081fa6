/*
 * Steps the exit countdown by hand, one tick() per call, and compares the returned steps. Nothing
 * happens until request() starts the count; the orderly step then comes one tick before the forced
 * one, and after that the countdown is idle again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/core/exit_countdown.h"

namespace {

std::vector<pelk_exit_step> run(pelk_exit_countdown& c, int ticks) {
  std::vector<pelk_exit_step> steps;
  for (int i = 0; i < ticks; i++) steps.push_back(c.tick());
  return steps;
}

TEST(ExitCountdown, OrderlyStepOnTheNinthTickForcedExitOnTheTenth) {
  pelk_exit_countdown c;
  EXPECT_EQ(run(c, 20), std::vector<pelk_exit_step>(20, PELK_EXIT_WAIT));
  EXPECT_FALSE(c.running());

  c.request();
  EXPECT_EQ(c.remaining(), pelk_exit_countdown::ticks);
  EXPECT_TRUE(c.running());
  // The extra entry at the end shows that the forced step is reported once and does not repeat.
  std::vector<pelk_exit_step> expected(pelk_exit_countdown::ticks, PELK_EXIT_WAIT);
  expected[pelk_exit_countdown::ticks - 2] = PELK_EXIT_ORDERLY;
  expected[pelk_exit_countdown::ticks - 1] = PELK_EXIT_FORCED;
  expected.push_back(PELK_EXIT_WAIT);
  EXPECT_EQ(run(c, pelk_exit_countdown::ticks + 1), expected);
}

TEST(ExitCountdown, OnlyTheOrderlyStepsCloseIsTheFramesOwn) {
  pelk_exit_countdown c;
  c.request();
  run(c, 4);
  EXPECT_FALSE(c.closing());
  // A second request starts the count over.
  c.request();
  EXPECT_EQ(c.remaining(), pelk_exit_countdown::ticks);
  // Stops right after the orderly step, the only stretch in which closing() may be true.
  run(c, pelk_exit_countdown::ticks - 1);
  EXPECT_TRUE(c.closing());
  EXPECT_EQ(c.tick(), PELK_EXIT_FORCED);
  EXPECT_FALSE(c.closing());
}

}  // namespace
