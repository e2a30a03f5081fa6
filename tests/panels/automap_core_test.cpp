// The automap's behaviour without a window: slides, the queue, jolts,
// scales, clearing and the mouse zones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/automap_core.h"
#include "tests/panels/automap_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// A map whose centre room's seed tells maps apart.
std::string map_payload(char move, int seed, char effect = 0) {
  pelk_automap_grid g;
  // Only the centre room is set. Tests read its seed back through grid() to learn which map is on
  // show.
  g.set_room(11, 11, 3, 0, seed);
  return encode_automap(g, move, effect).text;
}

void show(pelk_automap_core& m, const std::string& payload) {
  m.display_map(payload.data(), int(payload.size()));
}

// Ticks (with r = 0) until the animation ends; the number of ticks.
int run_out(pelk_automap_core& m, int limit = 10000) {
  int ticks = 0;
  // The limit keeps an animation that never ends from hanging the test.
  while (m.animating() && ticks < limit) {
    m.animation_step(0);
    ++ticks;
  }
  return ticks;
}

pelk_automap_core connected_core(int scale = 11) {
  pelk_automap_core m(scale);
  m.set_connected(true);
  return m;
}

TEST(AutomapCore, MoveSlidesTwoRoomsFromTheMoveDirection) {
  const struct {
    char move;
    int x, y;
  } rows[] = {{'@', 0, 0},    {'A', 0, 22},    {'B', -22, 0},  {'C', 0, -22}, {'D', 22, 0},
              {'E', -22, 22}, {'F', -22, -22}, {'G', 22, -22}, {'H', 22, 22}, {'x', 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.move);
    pelk_automap_core m = connected_core(11);
    show(m, map_payload(r.move, 5));
    EXPECT_EQ(m.offset_x(), r.x);
    EXPECT_EQ(m.offset_y(), r.y);
    // This holds for '@' and 'x' too: a map with no offset to slide still counts as animating
    // until a later tick ends it.
    EXPECT_TRUE(m.animating());
    EXPECT_EQ(m.grid().seed(11, 11), 5);
  }
}

TEST(AutomapCore, SlideComesToRestAtTheNewRoom) {
  pelk_automap_core m = connected_core(11);
  show(m, map_payload('A', 5));
  // step = ((r + s) >> 2) + speed: 2 pixels per tick at s 11 with r 0, 3 with r 1.
  std::vector<int> ys;
  while (m.offset_y() != 0) {
    EXPECT_TRUE(m.animation_step(1));
    ys.push_back(m.offset_y());
  }
  // With r = 1 the step is (1 + 11) >> 2 = 3, so 22 falls to 19, 16 and on down to 1. The last
  // step is cut short to land on 0 instead of passing it to -2.
  EXPECT_EQ(ys, (std::vector<int>{19, 16, 13, 10, 7, 4, 1, 0}));
  // The tick that reached 0 ended the slide; idle ticks change nothing.
  EXPECT_FALSE(m.animating());
  EXPECT_FALSE(m.animation_step(0));
}

TEST(AutomapCore, EmptyPayloadShowsAnEmptyMapWithoutAnimation) {
  pelk_automap_core m = connected_core();
  show(m, map_payload('@', 5));
  // The first map has to finish, since a map that arrives during an animation is queued instead of
  // shown.
  run_out(m);
  m.display_map("", 0);
  EXPECT_FALSE(m.grid().room_exists(11, 11));
  EXPECT_FALSE(m.animating());
}

TEST(AutomapCore, MapsDuringASlideWaitAndAreShownInOrder) {
  pelk_automap_core m = connected_core(11);
  show(m, map_payload('A', 1));
  show(m, map_payload('B', 2));
  EXPECT_EQ(m.queued(), 1);
  EXPECT_EQ(m.grid().seed(11, 11), 1);
  // The slide ends, then the waiting map starts its own.
  while (m.grid().seed(11, 11) == 1) m.animation_step(0);
  // The tick that finishes map 1 also takes map 2 from the queue, so its full starting offset of
  // two rooms, 2 * 11, is visible here before any step of its own.
  EXPECT_EQ(m.offset_x(), -22);
  EXPECT_EQ(m.queued(), 0);
  run_out(m);
  EXPECT_EQ(m.grid().seed(11, 11), 2);
}

TEST(AutomapCore, AMapArrivingWhileOthersWaitGoesBehindThem) {
  pelk_automap_core m = connected_core(11);
  show(m, map_payload('A', 1));
  show(m, map_payload('@', 2));
  show(m, map_payload('@', 3));
  // The slide has ended but the queue has not been drained yet: the new
  // map must still go to the back.
  while (m.offset_y() != 0) m.animation_step(0);
  // The tick that brought the offset to 0 also took map 2, which has no move and so keeps the
  // offset at 0. That stops the loop with map 3 still waiting.
  ASSERT_EQ(m.grid().seed(11, 11), 2);
  ASSERT_EQ(m.queued(), 1);
  show(m, map_payload('@', 4));
  std::vector<int> seen{2};
  while (m.animating()) {
    m.animation_step(0);
    // A map can stay up for several ticks, so a seed is recorded only when it differs from the
    // last one.
    if (seen.empty() || seen.back() != m.grid().seed(11, 11)) seen.push_back(m.grid().seed(11, 11));
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
}

TEST(AutomapCore, BurstsRaiseTheScrollSpeedStepByStep) {
  pelk_automap_core m = connected_core(11);
  for (int i = 1; i <= 5; ++i) show(m, map_payload('A', i));
  EXPECT_EQ(m.queued(), 4);
  // Speed after each queued map is taken: 3 waiting, 2 waiting, then one
  // (speed kept below 2), then none.
  std::vector<int> speeds;
  int shown = 1;
  while (m.animating()) {
    m.animation_step(0);
    // A new seed marks the tick on which a waiting map was taken, so the speed is read before a
    // later tick can change it.
    if (m.grid().seed(11, 11) != shown) {
      shown = m.grid().seed(11, 11);
      speeds.push_back(m.scroll_speed());
    }
  }
  EXPECT_EQ(speeds, (std::vector<int>{1, 2, 1, 1}));
  EXPECT_EQ(shown, 5);
  // The speed falls back to 0 once the last slide is over and nothing waits.
  EXPECT_EQ(m.scroll_speed(), 0);
}

TEST(AutomapCore, QueueKeepsTheNewestMapsAndCutsOverlongOnes) {
  pelk_automap_core m = connected_core(11);
  show(m, map_payload('A', 1));
  for (int i = 2; i <= 50; ++i) show(m, map_payload('A', i));
  // Map 1 is sliding, so 49 maps arrive for the queue. It stays at its capacity, and since map 50
  // must be the last one shown, older maps make room for newer ones.
  EXPECT_EQ(m.queued(), pelk_automap_core::queue_capacity);
  run_out(m);
  EXPECT_EQ(m.grid().seed(11, 11), 50);

  log_capture log(2);
  // Starts a slide so that the oversized map has to go through the queue, where its length is
  // checked.
  show(m, map_payload('A', 1));
  std::string big = map_payload('@', 7);
  // The padding goes after the encoded map, so the centre room is still read with seed 7 once the
  // excess is cut.
  big.resize(5000, '\n');
  show(m, big);
  EXPECT_EQ(log.text(), "queue_socket_data() - automap too big, got len 5000.\n");
  run_out(m);
  EXPECT_EQ(m.grid().seed(11, 11), 7);
}

TEST(AutomapCore, WalkFailJoltsTwoThirdsOfARoom) {
  const struct {
    const char* payload;
    int x, y;
  } rows[] = {{"0", 0, -7}, {"1", 7, 0}, {"2", 0, 7},  {"3", -7, 0},
              {"4", 7, -7}, {"5", 7, 7}, {"6", -7, 7}, {"7", -7, -7}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.payload);
    pelk_automap_core m = connected_core(11);
    // At scale 11 the jolt is 2 * 11 / 3 = 7 pixels. Digits 0 to 7 follow the order of the moves
    // 'A' to 'H' but push the opposite way: 'A' starts at y = 22, "0" at y = -7.
    EXPECT_TRUE(m.walk_failed(r.payload));
    EXPECT_EQ(m.offset_x(), r.x);
    EXPECT_EQ(m.offset_y(), r.y);
    run_out(m);
    EXPECT_EQ(m.offset_x(), 0);
    EXPECT_EQ(m.offset_y(), 0);
  }
  pelk_automap_core m = connected_core(11);
  // The entry " 2" shows that leading blanks are not skipped, as a plain number conversion would
  // do.
  for (const char* ignored : {"8", "-1", "x", "", " 2"})
    EXPECT_FALSE(m.walk_failed(ignored)) << ignored;
  EXPECT_FALSE(m.walk_failed(nullptr));
  EXPECT_FALSE(m.animating());
}

TEST(AutomapCore, WalkFailDuringASlideIsIgnored) {
  pelk_automap_core m = connected_core(11);
  show(m, map_payload('A', 1));
  m.animation_step(0);
  EXPECT_FALSE(m.walk_failed("2"));
  // The slide for 'A' runs along y only, so a jolt that got through could not be told from x here;
  // the return value above is what shows the refusal.
  EXPECT_EQ(m.offset_x(), 0);
  run_out(m);
  EXPECT_TRUE(m.walk_failed("2"));
  EXPECT_EQ(m.offset_y(), 7);
}

TEST(AutomapCore, ClearDuringASlideLetsTheNextMapShowAtOnce) {
  pelk_automap_core m = connected_core(11);
  show(m, map_payload('A', 1));
  show(m, map_payload('A', 2));
  m.set_exits(5);
  show(m, map_payload('@', 3, 'A'));
  m.animation_step(0);
  // At this point a slide is under way, two maps wait and exits are set, so the zeros checked
  // after the clear are real resets and not just starting values.
  m.set_connected(false);
  m.clear_map();
  EXPECT_EQ(m.offset_x(), 0);
  EXPECT_EQ(m.offset_y(), 0);
  EXPECT_EQ(m.square_count(), 0);
  EXPECT_EQ(m.queued(), 0);
  EXPECT_EQ(m.exits(), 0);
  EXPECT_EQ(m.scroll_speed(), 0);
  EXPECT_FALSE(m.animating());
  EXPECT_FALSE(m.grid().room_exists(11, 11));
  // Reconnected: the next map is shown, not queued behind a dead slide.
  m.set_connected(true);
  show(m, map_payload('C', 9));
  EXPECT_EQ(m.grid().seed(11, 11), 9);
  EXPECT_EQ(m.queued(), 0);
  run_out(m);
  EXPECT_EQ(m.grid().seed(11, 11), 9);
}

TEST(AutomapCore, SquareEffects) {
  pelk_automap_core m = connected_core(11);
  show(m, map_payload('@', 1, 'A'));
  std::vector<int> grow;
  while (m.square_count() != 0) {
    grow.push_back(m.square_count());
    m.animation_step(0);
  }
  // The count is read before each tick, so the list begins with the 1 set by display_map(). The
  // ninth tick takes it from 9 to 0.
  EXPECT_EQ(grow, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Lets any remaining animation end, so that the next map is shown at once and not queued.
  run_out(m);
  show(m, map_payload('@', 1, 'B'));
  EXPECT_EQ(m.square_count(), 9);
  EXPECT_EQ(m.square_direction(), 2);
  // A map during the effect waits for it.
  show(m, map_payload('@', 2));
  EXPECT_EQ(m.queued(), 1);
  // The ten ticks cover the effect and the waiting map together, because animating() stays true
  // across the change from one to the other.
  EXPECT_EQ(run_out(m), 10);
  EXPECT_EQ(m.grid().seed(11, 11), 2);
}

TEST(AutomapCore, ScaleIsOddAndBounded) {
  const struct {
    int n, s;
  } sizes[] = {{10, 11}, {7, 7},    {15, 15}, {4, 5},       {-3, 5},
               {0, 5},   {400, 41}, {41, 41}, {1 << 30, 41}};
  for (const auto& r : sizes) {
    pelk_automap_core m(11);
    m.set_map_size(r.n);
    // Even sizes go up to the next odd one (10 to 11), and the result is held between 5 and 41,
    // also for negative and very large requests.
    EXPECT_EQ(m.scale(), r.s) << r.n;
    EXPECT_EQ(m.map_bitmap().GetWidth(), 23 * r.s + 1);
    // At scale 11 the bitmap is 23 * 11 + 1 = 254 pixels wide and the view 18 * 11 + 3 = 201.
    EXPECT_EQ(m.view_size(), 18 * r.s + 3);
  }
  pelk_automap_core m(5);
  m.decrease_map_size();
  EXPECT_EQ(m.scale(), 5);
  m.increase_map_size();
  // One step is 2, which keeps the scale odd.
  EXPECT_EQ(m.scale(), 7);
  m.set_map_size(41);
  m.increase_map_size();
  EXPECT_EQ(m.scale(), 41);
  // The constructor applies the same bounds as set_map_size().
  EXPECT_EQ(pelk_automap_core(1).scale(), 5);
  EXPECT_EQ(pelk_automap_core(400).scale(), 41);
}

TEST(AutomapCore, ClickZones) {
  pelk_automap_core m(11);  // view 201, centre 100
  // With v = 201 the corner points come to 84 * 201 / 100 = 168 and 16 * 201 / 100 = 32. The click
  // at (150, 150) falls short of that corner and is a plain southeast.
  const int v = m.view_size();
  const struct {
    int x, y;
    const char* word;
  } clicks[] = {
      {100, 100, nullptr},     {112, 88, nullptr},  // inside the centre box (s + 1)
      {150, 150, "southeast"}, {180, 100, "east"},
      {100, 180, "south"},     {20, 100, "west"},
      {100, 20, "north"},      {40, 160, "southwest"},
      {40, 40, "northwest"},   {150, 50, "northeast"},
      {v - 1, v - 1, "down"},  {84 * v / 100, 84 * v / 100, "down"},
      {v - 1, 0, "up"},        {84 * v / 100, 16 * v / 100, "up"},
      {180, 98, "east"},       {180, 102, "east"},  // both sides of the x axis
  };
  for (const auto& c : clicks) {
    const char* word = pelk_automap_core::zone_command(m.zone_at(c.x, c.y));
    // EXPECT_STREQ treats two null pointers as equal, which is how the clicks in the centre box
    // are checked.
    EXPECT_STREQ(word, c.word) << c.x << "," << c.y;
  }
}

TEST(AutomapCore, HoverChangesAskForARepaintOnlyWhenSomethingChanged) {
  pelk_automap_core m(11);
  EXPECT_TRUE(m.mouse_enter());
  EXPECT_FALSE(m.mouse_enter());
  EXPECT_TRUE(m.mouse_move(180, 100));
  EXPECT_EQ(m.hover_zone(), 1);
  // One pixel further is still the same zone, so no repaint is asked for.
  EXPECT_FALSE(m.mouse_move(181, 100));
  // Moving to the centre leaves the east zone, which counts as a change even though the centre has
  // no command.
  EXPECT_TRUE(m.mouse_move(100, 100));
  EXPECT_TRUE(m.mouse_leave());
  EXPECT_FALSE(m.hovered());
  EXPECT_FALSE(m.mouse_leave());
}

}  // namespace
