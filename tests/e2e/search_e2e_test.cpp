// Scrollback search on the real client in the demo world: the chronicle
// command sends 5,000 numbered lines with a word in the first; Ctrl+F and
// the word typed with real key presses find it 5,000 lines back, the
// display locks (red frame) and draws the match on its own background, the
// counter says so (read from the accessibility bus); Older and Newer (Enter, Shift+Enter, Down, Up)
// walk the matches; Escape takes the marks away and returns to the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "screen_picture.h"

namespace {

using e2e::picture;
using e2e::rgb;

// A session bus of the test's own: the client's accessibility bridge
// starts the accessibility bus on it (the daemon activates its service),
// and the find bar's counter is read from there as a screen reader reads
// it. Without dbus-daemon or Debian's python3-pyatspi it stays unusable.
class accessibility_bus {
 public:
  accessibility_bus() {
    std::string out, unused;
    if (access("/usr/bin/python3", X_OK) != 0 ||
        e2e::run_tool({"/usr/bin/python3", "-c", "import pyatspi"}, &unused) != 0 ||
        e2e::run_tool({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"},
                      &out) != 0)
      return;
    std::istringstream lines(out);
    std::string pid;
    std::getline(lines, address_);
    std::getline(lines, pid);
    pid_ = atoi(pid.c_str());
    if (pid_ <= 0) address_.clear();
  }
  ~accessibility_bus() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  bool usable() const { return !address_.empty(); }
  const std::string& address() const { return address_; }
  // Whether a label of the client reads text, within timeout_ms.
  bool shows_label(const std::string& text, int timeout_ms = 10000) const {
    const char* d = getenv("VH_SOURCE_DIR");
    const std::string script =
        std::string(d && *d ? d : VH_E2E_SOURCE_DIR) + "/tests/e2e/a11y_labels.py";
    return e2e::wait_until(
        [&] {
          std::string labels;
          return e2e::run_tool({"/usr/bin/python3", script, address_}, &labels) == 0 &&
                 ("\n" + labels).find("\n" + text + "\n") != std::string::npos;
        },
        timeout_ms);
  }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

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
  accessibility_bus bus;
  if (bus.usable()) s.set_client_environment("DBUS_SESSION_BUS_ADDRESS", bus.address());
  // The counter's text as the accessibility bus reads it (when it can).
  auto counter_reads = [&](const std::string& text) {
    if (!bus.usable()) return true;
    const bool shown = bus.shows_label(text);
    EXPECT_TRUE(shown) << "the counter does not read \"" << text << "\"";
    return shown;
  };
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
  counter_reads("1 of 1");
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

  // Opened again, from File > "Find in Scrollback...": the newest of the
  // two matches, near the bottom; Older and Newer by every key that does it
  // (the field has the keyboard).
  ASSERT_TRUE(s.open_menu("f"));
  ASSERT_TRUE(s.key("f"));
  picture newest = shot_when(s, "newest", [&](const picture& p) {
    match_rows(p, &top, &bottom);
    return top > old_match_y + 40;
  });
  ASSERT_GT(top, old_match_y + 40) << "the newest match is not near the end";
  counter_reads("1 of 2");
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
    counter_reads(step.to_old ? "2 of 2" : "1 of 2");
  }
  ASSERT_TRUE(s.key("Escape"));
  shot_when(s, "end",
            [](const picture& p) { return p.count(0, 0, p.width, p.height, locked_frame) == 0; });
  ASSERT_TRUE(s.fence());
  EXPECT_TRUE(s.client_running());
}

}  // namespace
