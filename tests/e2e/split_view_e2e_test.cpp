// The real client against a scripted server that keeps sending: with
// Preferences > "Split Scrollback" on, Page Up splits the main display into
// the history (red frame, standing still) and a lower part that goes on
// showing the server's new lines; Escape, the wheel and a right click join
// and split it again. A selection dragged with the real mouse lands in the
// X primary selection (read back with xclip), and a middle click in the
// input line pastes it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/screen_picture.h"

namespace {

// The main display's parts on a screenshot: the red frame of the history
// and, below it, the frame of the part that follows. found is false while
// the display is whole (no red frame).
struct split_parts {
  bool found = false;
  int left = 0, right = 0;  // the frames' outer columns
  int upper_top = 0, upper_bottom = 0, lower_top = 0, lower_bottom = 0;  // outer rows
};

bool is_red(e2e::rgb c) { return c.r == 255 && c.g == 0 && c.b == 0; }
bool is_white(e2e::rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }
// The bright green of the server's new lines.
bool is_green(e2e::rgb c) { return c.g > 150 && c.r < 120 && c.b < 120; }

split_parts find_parts(const e2e::picture& p) {
  split_parts s;
  // Rows that are mostly red are the history frame's top and bottom.
  int first = -1, last = -1;
  for (int y = 0; y < p.height; y++)
    if (p.count(0, y, p.width, y + 1, is_red) > p.width / 4) {
      if (first < 0) first = y;
      last = y;
    }
  if (first < 0 || last - first < 20) return s;
  s.left = 0;
  while (s.left < p.width && !is_red(p.at(s.left, first))) s.left++;
  s.right = p.width - 1;
  while (s.right > s.left && !is_red(p.at(s.right, first))) s.right--;
  s.upper_top = first;
  s.upper_bottom = last;
  // The lower frame: white from the row under the red one to the next
  // row that is white across.
  s.lower_top = last + 1;
  const int span = s.right - s.left + 1;
  for (int y = s.lower_top + 2; y < p.height; y++)
    if (p.count(s.left, y, s.right + 1, y + 1, is_white) > span * 9 / 10) {
      s.lower_bottom = y;
      s.found = is_white(p.at(s.left, s.lower_top));
      break;
    }
  return s;
}

// Pixels that differ between two screenshots inside [x0, x1) x [y0, y1).
int differing(const e2e::picture& a, const e2e::picture& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) n += !(a.at(x, y) == b.at(x, y));
  return n;
}

// Preferences > Split Scrollback with the keyboard (its underlined "t").
bool switch_split_setting(e2e::session& s) { return s.open_menu("p") && s.key("t") && s.fence(); }

TEST(SplitViewEndToEnd, NewLinesShowBelowWhileTheHistoryStaysStill) {
  std::string script;
  for (int i = 1; i <= 300; i++)
    script += "line history line " + std::to_string(i) + " of the old days\n";
  script += "line History done.\n";
  // One new green line every 100 ms for a minute at most.
  for (int i = 1; i <= 600; i++)
    script += "sleep 100\nline \\e[1m\\e[32mnew line " + std::to_string(i) + "\\e[0m\n";
  script += "timeout 60000\nexpect never\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_TRUE(s.wait_transcript("History done.")) << s.transcript();
  ASSERT_TRUE(switch_split_setting(s));

  for (int i = 0; i < 4; i++) ASSERT_TRUE(s.key("Prior"));  // Page Up, on the input line
  e2e::picture before;
  split_parts parts;
  ASSERT_FALSE(s.screenshot_when("split-before", [&](const std::string& png) {
                  before = e2e::picture();
                  if (!before.load(png)) return false;
                  parts = find_parts(before);
                  return parts.found;
                }).empty());
  ASSERT_TRUE(parts.found) << "no split display on " << s.dir();
  const int x0 = parts.left + 2, x1 = parts.right - 1;
  const int upper_y0 = parts.upper_top + 2, upper_y1 = parts.upper_bottom - 1;
  const int lower_y0 = parts.lower_top + 2, lower_y1 = parts.lower_bottom - 1;
  const int upper_height = upper_y1 - upper_y0, lower_height = lower_y1 - lower_y0;
  // A quarter of the height below (the two frames' edges between them).
  EXPECT_NEAR(lower_height + 4, (upper_height + lower_height + 8) / 4, 8);
  EXPECT_EQ(before.count(x0, upper_y0, x1, upper_y1, is_green), 0);

  // More new lines arrive: they show below, the history does not move.
  const int seen = e2e::count_of(s.transcript(), "new line ");
  ASSERT_TRUE(e2e::wait_until(
      [&] { return e2e::count_of(s.transcript(), "new line ") >= seen + 5; }, 10000));
  e2e::picture after;
  ASSERT_FALSE(s.screenshot_when("split-after", [&](const std::string& png) {
                  after = e2e::picture();
                  return after.load(png) && after.width == before.width &&
                         differing(before, after, x0, lower_y0, x1, lower_y1) > 0;
                }).empty());
  EXPECT_GT(differing(before, after, x0, lower_y0, x1, lower_y1), 0);
  EXPECT_GT(after.count(x0, lower_y0, x1, lower_y1, is_green), 0);
  EXPECT_EQ(differing(before, after, x0, upper_y0, x1, upper_y1), 0) << s.dir();
  EXPECT_TRUE(find_parts(after).found);

  // Escape joins: no red frame, the newest lines at the bottom.
  ASSERT_TRUE(s.key("Escape"));
  e2e::picture joined;
  const auto is_joined = [&](const std::string& png) {
    joined = e2e::picture();
    return joined.load(png) && joined.count(0, 0, joined.width, joined.height, is_red) == 0;
  };
  ASSERT_FALSE(s.screenshot_when("joined", is_joined).empty());
  EXPECT_EQ(joined.count(0, 0, joined.width, joined.height, is_red), 0);
  EXPECT_GT(joined.count(x0, lower_y0, x1, lower_y1, is_green), 0);

  // The wheel over the text splits again, a right click joins.
  const int mx = (x0 + x1) / 2, my = (upper_y0 + upper_y1) / 2;
  ASSERT_TRUE(s.click_button(mx, my, 4));
  ASSERT_FALSE(s.screenshot_when("wheel", [&](const std::string& png) {
                  e2e::picture p;
                  return p.load(png) && find_parts(p).found;
                }).empty());
  ASSERT_TRUE(s.click_button(mx, my + 20, 3));  // the pointer must move: xdotool waits for it
  ASSERT_FALSE(s.screenshot_when("right-click", is_joined).empty());
  EXPECT_TRUE(s.client_running());
}

TEST(PrimarySelectionEndToEnd, ADraggedSelectionIsPrimaryAndAMiddleClickPastesIt) {
  std::string unused;
  if (e2e::run_tool({"xclip", "-version"}, &unused) != 0) GTEST_SKIP() << "xclip is not installed";
  // Every row of the display is the same words, so a drag along any row
  // selects some of them.
  std::string script;
  for (int i = 0; i < 60; i++) script += "line alpha bravo charlie delta echo foxtrot golf hotel\n";
  script += "line Words done.\ntimeout 60000\nexpect~ [a-z] [a-z]\nline Pasted.\nexpect never\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_TRUE(s.wait_transcript("Words done.")) << s.transcript();

  ASSERT_TRUE(s.drag(240, 200, 520, 200));
  std::string primary;
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        return e2e::run_tool({"xclip", "-o", "-selection", "primary"}, &primary) == 0 &&
               primary.find(' ') != std::string::npos;
      },
      5000))
      << primary;
  EXPECT_EQ(primary.find('\n'), std::string::npos) << primary;
  EXPECT_NE(std::string("alpha bravo charlie delta echo foxtrot golf hotel").find(primary),
            std::string::npos)
      << primary;
  std::string clipboard;  // the clipboard copy stays
  EXPECT_EQ(e2e::run_tool({"xclip", "-o", "-selection", "clipboard"}, &clipboard), 0);
  EXPECT_EQ(clipboard, primary);

  // A middle click in the input line (above the status bar and the popup
  // button row) pastes it; Enter sends it.
  int width = 0, height = 0;
  ASSERT_TRUE(s.window_size(&width, &height));
  ASSERT_TRUE(s.click_button(width / 2, height - e2e::regions::popup_row - 21 - 24, 2));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_received(primary)) << s.script_result();
  ASSERT_TRUE(s.wait_transcript("Pasted."));
  EXPECT_TRUE(s.client_running());
}

}  // namespace
