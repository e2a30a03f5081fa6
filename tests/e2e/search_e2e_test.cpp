// Scrollback search on the real client in the demo world: the chronicle
// command sends 5,000 numbered lines with a word in the first; Ctrl+F and
// the word typed with real key presses find it 5,000 lines back, the
// display locks (red frame) and draws the match on its own background, the
// counter says so; Older and Newer (Enter, Shift+Enter, Down, Up) walk the
// matches; Escape takes the marks away and returns to the end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "e2e_harness.h"
#include "screen_picture.h"

namespace {

using e2e::picture;
using e2e::rgb;

// The current match's background and the other matches' (the painter's
// colours), and the outer line of the frame while scrolled back.
const rgb current_match{255, 200, 0}, other_match{0, 70, 140}, locked_frame{255, 0, 0};

// Topmost and lowest row holding the current match's background; -1 when
// none shows.
void match_rows(const picture& p, int* top, int* bottom) {
  *top = *bottom = -1;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      if (p.at(x, y) == current_match) {
        if (*top < 0) *top = y;
        *bottom = y;
        break;
      }
}

// A screenshot once check holds for it (what the test looks for has been
// drawn); the last one taken when it never does.
picture shot_when(e2e::session& s, const std::string& name,
                  const std::function<bool(const picture&)>& check) {
  picture p;
  s.screenshot_when(name, [&](const std::string& png) { return p.load(png) && check(p); });
  return p;
}

TEST(SearchEndToEnd, FindsALineFiveThousandBackAndWalksTheMatches) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  ASSERT_TRUE(s.start()) << s.error();
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.login("Seeker"));
  ASSERT_TRUE(s.type("chronicle 5000 amethyst") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("The chronicle ends.", 20000));

  // Ctrl+F on the input line, the words typed into the bar's field (the
  // word alone is also in the echo of each command typed).
  ASSERT_TRUE(s.key("ctrl+f"));
  ASSERT_TRUE(s.type("the amethyst"));
  int top = -1, bottom = -1;
  picture found = shot_when(s, "found", [&](const picture& p) {
    match_rows(p, &top, &bottom);
    return top >= 0 && p.count(0, 0, p.width, p.height, locked_frame) > 500;
  });
  ASSERT_GE(top, 0) << "no match drawn";
  const int old_match_y = top;
  // The match is shown in the middle of the locked display, the line
  // before it (where "Line 1 of 5000" begins the chronicle) on its own.
  EXPECT_GT(found.count(0, 0, found.width, found.height, current_match), 300);
  EXPECT_EQ(found.count(0, 0, found.width, found.height, other_match), 0);
  ASSERT_TRUE(s.client_running());

  // Escape: the marks go, the display follows the end again.
  ASSERT_TRUE(s.key("Escape"));
  picture closed = shot_when(s, "closed", [](const picture& p) {
    return p.count(0, 0, p.width, p.height, current_match) == 0 &&
           p.count(0, 0, p.width, p.height, locked_frame) == 0;
  });
  EXPECT_EQ(closed.count(0, 0, closed.width, closed.height, current_match), 0);
  EXPECT_EQ(closed.count(0, 0, closed.width, closed.height, locked_frame), 0);
  // The keyboard is back on the input line: this command reaches the game.
  ASSERT_TRUE(s.type("chronicle 3 amethyst") && s.key("Return"));
  ASSERT_TRUE(s.wait_received("chronicle 3 amethyst"));
  ASSERT_TRUE(s.wait_transcript("Line 3 of 3"));

  // Opened again: the newest of the two matches, near the bottom; Older
  // and Newer by every key that does it.
  ASSERT_TRUE(s.key("ctrl+f"));
  picture newest = shot_when(s, "newest", [&](const picture& p) {
    match_rows(p, &top, &bottom);
    return top > old_match_y + 40;
  });
  ASSERT_GT(top, old_match_y + 40) << "the newest match is not near the end";
  const int new_match_y = top;
  struct walk_step {
    const char* key;
    bool to_old;
  } steps[] = {{"Return", true}, {"shift+Return", false}, {"Down", true},
               {"Up", false},    {"Up", false},           {"Return", true}};
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    ASSERT_TRUE(s.key(step.key));
    const int want = step.to_old ? old_match_y : new_match_y;
    shot_when(s, "walk" + std::to_string(++n), [&](const picture& p) {
      match_rows(p, &top, &bottom);
      return top == want;
    });
    EXPECT_EQ(top, want);
  }
  ASSERT_TRUE(s.key("Escape"));
  shot_when(s, "end",
            [](const picture& p) { return p.count(0, 0, p.width, p.height, locked_frame) == 0; });
  ASSERT_TRUE(s.fence());
  EXPECT_TRUE(s.client_running());
}

}  // namespace
