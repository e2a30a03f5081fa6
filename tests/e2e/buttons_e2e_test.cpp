// Popup windows, the button bars and the channel tabs of the real client
// against the demo world: keys and clicks from xdotool, the exact lines the
// server received, and what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

// A screenshot of the client's window as RGB pixels.
struct picture {
  int width = 0;
  int height = 0;
  std::string rgb;
  bool at(int x, int y, int* r, int* g, int* b) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    *r = (unsigned char)rgb[i];
    *g = (unsigned char)rgb[i + 1];
    *b = (unsigned char)rgb[i + 2];
    return true;
  }
  bool is(int x, int y, int r, int g, int b) const {
    int pr, pg, pb;
    return at(x, y, &pr, &pg, &pb) && pr == r && pg == g && pb == b;
  }
  // Pixels of the label red of unread tabs in a box.
  int red_in(int x0, int y0, int x1, int y1) const {
    int n = 0, r, g, b;
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++)
        if (at(x, y, &r, &g, &b) && r > 180 && g < 80 && b < 80) n++;
    return n;
  }
};

picture take(e2e::session& s, const std::string& name) {
  picture p;
  const std::string png = s.screenshot(name);
  std::string size;
  if (png.empty() || e2e::run_tool({"identify", "-format", "%w %h", png}, &size, 20000) != 0)
    return p;
  if (sscanf(size.c_str(), "%d %d", &p.width, &p.height) != 2) return p;
  e2e::run_tool({"convert", png, "-depth", "8", "rgb:-"}, &p.rgb, 20000);
  if (p.rgb.size() != size_t(p.width) * size_t(p.height) * 3) p.width = p.height = 0;
  return p;
}

// Where the client area starts below the menu bar: the main display's
// white outer frame line over its grey inner one, in the middle column.
int client_top(const picture& p) {
  for (int y = 0; y + 1 < p.height; y++)
    if (p.is(p.width / 2, y, 255, 255, 255) && p.is(p.width / 2, y + 1, 128, 128, 128)) return y;
  return -1;
}

std::string char_file(const e2e::session& s, const std::string& name) {
  return s.dir() + "/appdata/Vornhold/char_configs/" + name + ".cfg";
}

bool set_file_settings(const std::string& path,
                       const std::vector<std::pair<std::string, int>>& values) {
  std::string text = e2e::read_file(path);
  for (const auto& v : values) {
    const std::regex key("<" + v.first + ">\\s*-?[0-9]+\\s*</" + v.first + ">");
    if (!std::regex_search(text, key)) return false;
    text = std::regex_replace(
        text, key, "<" + v.first + ">" + std::to_string(v.second) + "</" + v.first + ">");
  }
  std::ofstream(path, std::ios::binary) << text;
  return true;
}

// The visible window titled exactly title; empty when there is none.
std::string visible_window(const std::string& title) {
  std::string out;
  e2e::run_tool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &out, 3000);
  return out.substr(0, out.find('\n'));
}

int count_line(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

TEST(ButtonsEndToEnd, PopupShortcutTellsTheServerAndItsPlaceSurvivesARestart) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();

  // Ctrl+1: the newest bar popup of the demo world, the journal.
  ASSERT_TRUE(s.key("ctrl+1"));
  ASSERT_TRUE(s.wait_received("journal"));
  std::vector<std::string> lines = s.received();
  auto open = std::find(lines.begin(), lines.end(), "kxlwindow open journal");
  ASSERT_NE(open, lines.end());
  ASSERT_NE(open + 1, lines.end());
  EXPECT_EQ(*(open + 1), "journal");
  std::string journal;
  ASSERT_TRUE(
      e2e::wait_until([&] { return !(journal = visible_window("Journal")).empty(); }, 5000));

  // Moved by the player, closed again with the same key.
  ASSERT_EQ(e2e::run_tool({"xdotool", "windowmove", "--sync", journal, "300", "250"}), 0);
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.key("ctrl+1"));
  ASSERT_TRUE(s.wait_received("kxlwindow close journal"));
  EXPECT_TRUE(e2e::wait_until([&] { return visible_window("Journal").empty(); }, 5000));

  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.key("ctrl+1"));
  ASSERT_TRUE(e2e::wait_until(
      [&] { return count_line(s.received(), "kxlwindow open journal") == 2; }, 10000));
  ASSERT_TRUE(
      e2e::wait_until([&] { return !(journal = visible_window("Journal")).empty(); }, 5000));
  std::string geometry;
  ASSERT_EQ(e2e::run_tool({"xdotool", "getwindowgeometry", journal}, &geometry), 0);
  EXPECT_NE(geometry.find("Position: 300,250"), std::string::npos) << geometry;
}

TEST(ButtonsEndToEnd, ButtonsSendTheirCommandsAndTabsShowUnreadChat) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  int top = -1;
  e2e::wait_until([&] { return (top = client_top(take(s, "plain"))) > 0; }, 10000);
  ASSERT_GT(top, 0);
  // The bars and the channel window on, in the layout without a left
  // column, for the next start.
  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  ASSERT_TRUE(set_file_settings(char_file(s, "Aldric"), {{"current_layout", 0},
                                                         {"direction_button_enable", 1},
                                                         {"fkey_button_display", 1},
                                                         {"hint_button_enable", 1},
                                                         {"channel_window_enable", 1},
                                                         {"channel_window_dupe", 0}}));
  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(e2e::wait_until([&] { return count_line(s.received(), "Aldric") == 2; }, 5000));
  // Until the tab strip is drawn, with its unread (red) tabs.
  picture shot;
  e2e::wait_until(
      [&] {
        shot = take(s, "bars");
        return shot.red_in(0, top, shot.width - 99, top + 20) > 10;
      },
      10000);
  ASSERT_GT(shot.width, 0);
  const int W = shot.width, H = shot.height - top;
  const int column = W - 99;  // the right column's buttons

  // The chat of the login went to the channel tabs only, which are red.
  EXPECT_EQ(s.transcript().find("Welcome to Eastmere"), std::string::npos);
  // The gossip tab: the first idle or unread tab border (grey) in the tab
  // strip; "(all)" before it is the shown tab (white border).
  const int row = top + 5;
  int gossip = -1, gossip_end = -1;
  for (int x = 0; x < column; x++) {
    if (!shot.is(x, row, 128, 128, 128)) continue;
    if (gossip < 0) {
      gossip = x;
      x += 2;
    } else {
      gossip_end = x + 1;
      break;
    }
  }
  ASSERT_GT(gossip, 0);
  ASSERT_GT(gossip_end, gossip + 10);
  EXPECT_GT(shot.red_in(gossip, top, gossip_end, top + 20), 10);
  const int red_everywhere = shot.red_in(0, top, column, top + 20);
  ASSERT_TRUE(s.click(gossip + 8, top + 7));
  e2e::wait_until(
      [&] {
        shot = take(s, "gossip-read");
        return shot.red_in(gossip, top, gossip_end, top + 20) == 0;
      },
      10000);
  EXPECT_EQ(shot.red_in(gossip, top, gossip_end, top + 20), 0);
  EXPECT_GT(shot.red_in(0, top, column, top + 20), 0);  // newbie still unread
  EXPECT_LT(shot.red_in(0, top, column, top + 20), red_everywhere);

  // F3 sends its name, the pad's NE its direction, a hint its command.
  ASSERT_TRUE(s.click(91 + 20, top + H - 46 + 3 + 20));
  ASSERT_TRUE(s.wait_received("f03")) << "F3";
  ASSERT_TRUE(s.click(column + 66 + 15, top + 2 + 33 + 15));
  ASSERT_TRUE(s.wait_received("neast")) << "NE";
  ASSERT_TRUE(s.click(column + 48, top + 150 + 33 + 13));  // hint 2, "Score"
  ASSERT_TRUE(s.wait_received("score")) << "hint";
  // The F3 key sends the same as its button.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.key("F3"));
  EXPECT_TRUE(e2e::wait_until([&] { return count_line(s.received(), "f03") == 2; }, 5000))
      << "F3 key";
  const std::vector<std::string> lines = s.received();
  EXPECT_EQ(count_line(lines, "f03"), 2);
  EXPECT_EQ(count_line(lines, "neast"), 1);
  EXPECT_EQ(count_line(lines, "score"), 1);
}

// With button_tooltips on, the pointer over a function key that cuts its
// text ("cast 'burning hands'" on F3) brings up a tooltip wide enough for the
// whole text and the key's command.
TEST(ButtonsEndToEnd, CutFunctionKeyShowsItsWholeTextInATooltip) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  int top = -1;
  e2e::wait_until([&] { return (top = client_top(take(s, "plain"))) > 0; }, 10000);
  ASSERT_GT(top, 0);
  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  ASSERT_TRUE(set_file_settings(
      char_file(s, "Aldric"),
      {{"current_layout", 0}, {"fkey_button_display", 1}, {"button_tooltips", 1}}));
  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(e2e::wait_until([&] { return count_line(s.received(), "Aldric") == 2; }, 5000));
  int w = 0, h = 0;
  ASSERT_TRUE(s.window_size(&w, &h));
  const std::vector<std::string> before = s.client_windows();
  // F3: the third 41-pixel key of the bottom row (no left column), 44
  // pixels apart.
  ASSERT_EQ(e2e::run_tool({"xdotool", "mousemove", "--sync", "--window", s.window(),
                           std::to_string(3 + 2 * 44 + 20), std::to_string(h - 46 + 3 + 20)}),
            0);
  std::string tip;
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        for (const std::string& id : s.client_windows())
          if (std::find(before.begin(), before.end(), id) == before.end()) tip = id;
        return !tip.empty();
      },
      10000));
  std::string geometry;
  ASSERT_EQ(e2e::run_tool({"xdotool", "getwindowgeometry", tip}, &geometry), 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(geometry, m, std::regex("Geometry: ([0-9]+)x")));
  EXPECT_GT(std::stoi(m[1].str()), 120) << geometry;
}

}  // namespace
