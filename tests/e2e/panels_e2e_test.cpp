// The vitals display, group display and status bar of the real client fed
// by the local game server: what a fight, a group, the sky and the icons
// put on the screen, the server's display commands with the status report
// that answers them and the settings they leave behind a restart, and the
// ping every 15 seconds shown in the status bar.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "screen_picture.h"

namespace {

using e2e::picture;
using e2e::regions;
using e2e::rgb;
using e2e::shot;

using e2e::enemy_body;
using e2e::hp_body;
using e2e::mana_body;
using e2e::move_body;

TEST(PanelsEndToEnd, AFightAGroupTheSkyAndIconsOnTheScreen) {
  const std::string script =
      "expect~ ^_Tarnlink \\S+ \\S+$\n"
      "line Welcome!\n"
      "tag login Tester\n"
      "expect~ ^kxlstatus\n"
      "tag hp 60 120 80 100 100 100\n"
      "tag combat\n"
      "tag enemyhp 50 a giant rat\n"
      "tag xpp 250 900\n"
      "tag group 95 110 40 60 80 100 Tester\\n50 100 40 60 80 100 Bryn\\n30 40 0 0 20 20 .wolf\\n\n"
      "tag skystate 110 3 720 12:00 pm\n"
      "tag icons 01001\n"
      "line Ready.\n"
      "expect night\n"
      "tag ncombat\n"
      "tag skystate 011 3 0 12:00 am\n"
      "tag icons 00000\n"
      "line Night falls.\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_TRUE(e2e::wait_until([&] { return !s.received().empty(); }, 10000));
  ASSERT_TRUE(s.wait_transcript("Welcome!"));
  ASSERT_TRUE(s.wait_transcript("Ready.")) << s.script_result();

  picture p = shot(s, "day");
  ASSERT_GT(p.width, 300);
  const regions r(p);
  // Vitals: hp and the enemy both half full, so as many body pixels in
  // each bar; mana, movement and both experience layers drawn.
  const int hp = p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, hp_body);
  const int enemy = p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, enemy_body);
  EXPECT_GT(hp, 100);
  EXPECT_NEAR(hp, enemy, hp / 10 + 2);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, mana_body), hp);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, move_body), hp);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, rgb{48, 0, 48}), 0);
  EXPECT_GT(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, rgb{80, 0, 80}), 0);

  // Group column: its blue frame, its bars (inverted by default: the
  // missing part) and its names.
  const int group_top = r.group_bottom - 120;
  EXPECT_GT(p.count(0, group_top, r.left, r.group_bottom, rgb{48, 48, 192}), 100);
  EXPECT_GT(p.count(0, group_top, r.left, r.group_bottom, rgb{160, 0, 0}), 0);
  EXPECT_GT(p.count(0, group_top, r.left, r.group_bottom,
                    [](rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }),
            20);

  // Status bar: a clear noon sky with the sun; icon 1 shown, icon 0 not.
  EXPECT_GT(
      p.count(r.left + 100, r.status_top + 1, r.right, r.status_bottom - 1, rgb{85, 170, 255}),
      500);
  EXPECT_GT(p.count(r.left + 100, r.status_top + 1, r.right, r.status_bottom - 1, rgb{255, 255, 0}),
            0);
  auto lit = [](rgb c) { return c.r + c.g + c.b > 60; };
  EXPECT_EQ(p.count(r.left + 2, r.status_top + 2, r.left + 19, r.status_top + 19, lit), 0);
  EXPECT_GT(p.count(r.left + 20, r.status_top + 2, r.left + 37, r.status_top + 19, lit), 20);
  EXPECT_GT(p.count(r.left + 74, r.status_top + 2, r.left + 91, r.status_top + 19, lit), 20);

  // Night, the fight over: no enemy bar, a dark sky, no icons.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("night"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Night falls.")) << s.script_result();
  p = shot(s, "night");
  EXPECT_EQ(p.count(r.left, r.vitals_top, r.right, r.vitals_bottom, enemy_body), 0);
  EXPECT_EQ(
      p.count(r.left + 100, r.status_top + 1, r.right, r.status_bottom - 1, rgb{85, 170, 255}), 0);
  EXPECT_GT(
      p.count(r.left + 101, r.status_top + 1, r.right - 200, r.status_bottom - 1, rgb{0, 0, 0}),
      1000);
  EXPECT_EQ(p.count(r.left + 2, r.status_top + 2, r.left + 91, r.status_top + 19, lit), 0);
  EXPECT_EQ(s.script_result().rfind("PASS", 0), 0u) << s.script_result();
}

// The flags of a status report line ("kxlstatus " and twenty digits).
std::vector<std::string> status_flags(const std::vector<std::string>& lines) {
  std::vector<std::string> flags;
  const std::regex report("^kxlstatus ([0-9]{20}) ");
  std::smatch m;
  for (const std::string& l : lines)
    if (std::regex_search(l, m, report)) flags.push_back(m[1].str());
  return flags;
}

TEST(PanelsEndToEnd, DisplayCommandsSwitchPanelsReportAndOutliveARestart) {
  // The second connection (after the restart) runs the same scenario; the
  // commands then change nothing.
  const std::string script =
      "expect~ ^_Tarnlink \\S+ \\S+$\n"
      "line Welcome!\n"
      "tag login Tester\n"
      "expect~ ^kxlstatus\n"
      "tag hp 60 120 80 100 100 100\n"
      "tag config exp_bar disable\n"
      "tag config STATUS_BAR disable\n"
      "line Switched.\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_TRUE(s.wait_transcript("Switched.")) << s.script_result();
  // One report at login, one after the commands: exp_display and
  // hpbar_enable (the 8th and 9th flags) on, then off; nothing else moved.
  ASSERT_TRUE(e2e::wait_until([&] { return status_flags(s.received()).size() >= 2; }, 5000));
  std::vector<std::string> flags = status_flags(s.received());
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0].substr(7, 2), "11");
  EXPECT_EQ(flags[1].substr(7, 2), "00");
  EXPECT_EQ(flags[0].substr(0, 7), flags[1].substr(0, 7));
  EXPECT_EQ(flags[0].substr(9), flags[1].substr(9));

  // The vitals now show only the enemy row: no hp, mana or move bars.
  picture p = shot(s, "switched");
  const regions r(p);
  EXPECT_EQ(p.count(0, 0, p.width, p.height, hp_body), 0);
  EXPECT_EQ(p.count(0, 0, p.width, p.height, mana_body), 0);

  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  const std::string saved = e2e::read_file(s.dir() + "/appdata/Vornhold/char_configs/Tester.cfg");
  EXPECT_TRUE(std::regex_search(saved, std::regex("<exp_display>\\s*0\\s*</exp_display>")))
      << saved;
  EXPECT_TRUE(std::regex_search(saved, std::regex("<hpbar_enable>\\s*0\\s*</hpbar_enable>")))
      << saved;

  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.wait_transcript("Switched.")) << s.script_result();
  ASSERT_TRUE(e2e::wait_until([&] { return status_flags(s.received()).size() >= 3; }, 5000));
  flags = status_flags(s.received());
  EXPECT_EQ(flags.back().substr(7, 2), "00");
  p = shot(s, "restarted");
  EXPECT_EQ(p.count(0, 0, p.width, p.height, hp_body), 0);
}

TEST(PanelsEndToEnd, PingEveryFifteenSecondsWhileLoggedInShownInTheStatusBar) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Pinger")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:"));
  // The ping timer fires every 15 s; the first one after login is a ping.
  ASSERT_TRUE(s.wait_received("kxping", 20000));
  const std::vector<std::string> lines = s.received();
  size_t password = 0, ping = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] == "<password hidden>") password = i;
    if (lines[i] == "kxping" && !ping) ping = i;
  }
  EXPECT_GT(ping, password);
  // The demo answers; the average shows in green left of the lock's place.
  picture p;
  const bool shown = e2e::wait_until(
      [&] {
        p = shot(s, "ping");
        const regions r(p);
        return p.count(r.right - 200, r.status_top + 1, r.right - 21, r.status_bottom - 1,
                       [](rgb c) { return c.g > 150 && c.r < 80 && c.b < 80; }) > 5;
      },
      5000);
  EXPECT_TRUE(shown);
}

// The lit pixels of a visible popup window of the client (by its title)
// whose colour passes match; -1 while it cannot be read.
int popup_pixels(e2e::session& s, const std::string& title, const std::string& name,
                 const std::function<bool(rgb)>& match) {
  const std::string id = e2e::session::find_window(title);
  // Both open at the same place: the one read comes on top.
  if (id.empty() || e2e::run_tool({"xdotool", "windowraise", id}) != 0) return -1;
  const std::string path = s.dir() + "/" + name + ".png";
  if (e2e::run_tool({"import", "-window", id, path}, nullptr, 20000) != 0) return -1;
  picture p;
  if (!p.load(path)) return -1;
  return p.count(0, 0, p.width, p.height, match);
}

// The server moves its text from one popup into another without ending the
// first redirection, then appends to the first again: every line shows in
// the popup it was sent to.
TEST(PanelsEndToEnd, TextReachesThePopupItWasSentTo) {
  const std::string script =
      "expect~ ^_Tarnlink \\S+ \\S+$\n"
      "tag login Tester\n"
      "expect~ ^kxlstatus\n"
      "tag window_create alpha\\nAlpha\\n40 8\\nalpha\\n\n"
      "tag window_create beta\\nBeta\\n40 8\\nbeta\\n\n"
      "line Ready.\n"
      "expect kxlwindow open beta\n"
      "expect kxlwindow open alpha\n"
      "tag divert alpha\n"
      "line \\e[31mRRRRRRRRRRRRRRRRRRRR\n"
      "tag divert beta\n"
      "line \\e[32mGGGGGGGGGGGGGGGGGGGG\n"
      "tag undivert\n"
      "tag append alpha\n"
      "line \\e[31mRRRRRRRRRRRRRRRRRRRR\n"
      "tag unappend\n"
      "line \\e[0mBoth shown.\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_TRUE(s.wait_transcript("Ready.")) << s.script_result();
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.key("ctrl+1"));  // the newest first: beta, then alpha
  ASSERT_TRUE(s.key("ctrl+2"));
  ASSERT_TRUE(s.wait_transcript("Both shown.")) << s.script_result();

  auto red = [](rgb c) { return c.r > 120 && c.g < 80 && c.b < 80; };
  auto green = [](rgb c) { return c.g > 120 && c.r < 80 && c.b < 80; };
  // Two red lines in alpha, one green line in beta.
  int alpha_red = -1, beta_green = -1;
  EXPECT_TRUE(e2e::wait_until(
      [&] { return (alpha_red = popup_pixels(s, "Alpha", "alpha", red)) > 200; }, 10000))
      << alpha_red;
  EXPECT_TRUE(e2e::wait_until(
      [&] { return (beta_green = popup_pixels(s, "Beta", "beta", green)) > 100; }, 10000))
      << beta_green;
  EXPECT_GT(alpha_red, beta_green * 3 / 2);
  EXPECT_EQ(popup_pixels(s, "Alpha", "alpha", green), 0);
  EXPECT_EQ(popup_pixels(s, "Beta", "beta", red), 0);
  EXPECT_EQ(s.debug_log().find("updates were not suspended"), std::string::npos);
  EXPECT_EQ(s.script_result().rfind("PASS", 0), 0u) << s.script_result();
}

// "X,Y WxH" of a window as xdotool reads it (with a window manager the
// position includes the frame's offset); empty when it cannot be read.
std::string geometry_of(const std::string& id) {
  std::string out;
  if (id.empty() || e2e::run_tool({"xdotool", "getwindowgeometry", id}, &out) != 0) return "";
  const std::regex re("Position: (-?[0-9]+),(-?[0-9]+)[^\n]*\n\\s*Geometry: ([0-9]+)x([0-9]+)");
  std::smatch m;
  if (!std::regex_search(out, m, re)) return "";
  return m[1].str() + "," + m[2].str() + " " + m[3].str() + "x" + m[4].str();
}

// A popup moved and resized by the player opens at the same place and with
// the same client size after a restart, with and without a window manager.
TEST(PanelsEndToEnd, PopupPlaceAndSizeOutliveARestart) {
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "window manager" : "no window manager");
    const std::string script =
        "expect~ ^_Tarnlink \\S+ \\S+$\n"
        "tag login Tester\n"
        "expect~ ^kxlstatus\n"
        "tag window_create alpha\\nAlpha\\n40 8\\nalpha\\n\n"
        "line Ready.\n"
        "timeout 60000\n"
        "expect never\n";
    e2e::session s;
    START_SESSION(s, script);
    std::unique_ptr<e2e::window_manager> wm;
    if (managed) {
      wm.reset(new e2e::window_manager());
      if (!wm->running()) GTEST_SKIP() << "openbox is not installed";
    }
    std::string placed;
    for (int run = 0; run < 3; run++) {
      SCOPED_TRACE(run);
      if (run > 0) {
        ASSERT_TRUE(s.restart_client()) << s.error();
      }
      ASSERT_TRUE(s.wait_transcript("Ready.")) << s.script_result();
      ASSERT_TRUE(s.focus());
      ASSERT_TRUE(s.key("ctrl+1"));
      std::string id, now;
      ASSERT_TRUE(e2e::wait_until(
          [&] { return !(id = e2e::session::find_window("Alpha")).empty(); }, 5000));
      if (run == 0) {
        std::string before;
        ASSERT_TRUE(e2e::wait_until([&] { return !(before = geometry_of(id)).empty(); }, 5000));
        ASSERT_EQ(e2e::run_tool({"xdotool", "windowsize", "--sync", id, "300", "157"}), 0);
        ASSERT_EQ(e2e::run_tool({"xdotool", "windowmove", "--sync", id, "400", "300"}), 0);
        ASSERT_TRUE(e2e::wait_until(
            [&] {
              now = geometry_of(id);
              const std::string at = now.substr(0, now.find(' '));
              return now.find(" 300x157") != std::string::npos &&
                     at != before.substr(0, before.find(' '));
            },
            5000))
            << now;
        placed = now;
      } else {
        EXPECT_TRUE(e2e::wait_until([&] { return (now = geometry_of(id)) == placed; }, 5000))
            << now << " instead of " << placed << "\n"
            << s.debug_log();
      }
      ASSERT_TRUE(s.fence());
      ASSERT_TRUE(s.type("//quit") && s.key("Return"));
      ASSERT_EQ(s.wait_exit(15000), 0);
    }
  }
}

}  // namespace
