// The demo world of the local game server on the real client's screen: a
// player walks to the clearing, fights the giant rat, and the vitals, the
// group column, the sky and the state icons show what the world sent.
#include <gtest/gtest.h>

#include <string>

#include "e2e_harness.h"
#include "screen_picture.h"

namespace {

using e2e::hp_body;
using e2e::mana_body;
using e2e::move_body;
using e2e::picture;
using e2e::regions;
using e2e::rgb;

TEST(DemoPanelsEndToEnd, AFightWithTheRatShowsOnEveryPanel) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  ASSERT_TRUE(s.start()) << s.error();
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.login("Tester"));
  // Town square, south gate, forest path, the clearing with the rat.
  for (const char* room : {"South Gate", "Forest Path", "Sunny Clearing"}) {
    ASSERT_TRUE(s.type("south") && s.key("Return"));
    ASSERT_TRUE(s.wait_transcript(room)) << room;
  }

  picture before = e2e::shot(s, "before");
  ASSERT_GT(before.width, 300);
  const regions r(before);
  const int hp_before = before.count(r.left, r.vitals_top, r.right, r.vitals_bottom, hp_body);
  EXPECT_GT(hp_before, 100);

  ASSERT_TRUE(s.type("kill rat") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("You attack a giant rat!"));
  ASSERT_TRUE(s.wait_transcript("A giant rat is dead! R.I.P.", 20000));
  ASSERT_TRUE(s.wait_transcript("Another rat scurries"));
  picture p = e2e::shot(s, "after");
  ASSERT_EQ(p.width, before.width);
  ASSERT_EQ(p.height, before.height);

  // Vitals: four bites took 28 of 120 health, so the hp bar lost about a
  // quarter of its body; mana, movement and the two experience layers
  // are drawn.
  const int hp_after = p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, hp_body);
  EXPECT_LT(hp_after, hp_before * 9 / 10);
  EXPECT_GT(hp_after, hp_before / 2);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, mana_body), 100);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, move_body), 100);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, rgb{48, 0, 48}), 0);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, rgb{80, 0, 80}), 0);

  // Group column: the frame, the missing health of the wounded members
  // (bars are inverted by default) and four names.
  const int group_top = r.group_bottom - 120;
  EXPECT_GT(p.count(0, group_top, r.left, r.group_bottom, rgb{48, 48, 192}), 100);
  EXPECT_GT(p.count(0, group_top, r.left, r.group_bottom, rgb{160, 0, 0}), 0);
  EXPECT_GT(p.count(0, group_top, r.left, r.group_bottom,
                    [](rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
            40);

  // Status bar: a morning sky over the open clearing (blue, not the black
  // of a hidden sky), and only the first icon (no weapon wielded) lit.
  auto sky_blue = [](rgb c) { return c.b > 120 && c.b > c.r + 30; };
  EXPECT_GT(p.count(r.left + 100, r.status_top + 1, r.right - 200, r.status_bottom - 1, sky_blue),
            500);
  auto lit = [](rgb c) { return c.r + c.g + c.b > 60; };
  EXPECT_GT(p.count(r.left + 2, r.status_top + 2, r.left + 19, r.status_top + 19, lit), 20);
  EXPECT_EQ(p.count(r.left + 20, r.status_top + 2, r.left + 91, r.status_top + 19, lit), 0);
}

}  // namespace
