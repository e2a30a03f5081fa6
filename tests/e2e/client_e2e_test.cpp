// The real client binary against the local game server, typed at with
// xdotool under Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "e2e_harness.h"

namespace {

void put_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int index_of(const std::vector<std::string>& lines,
             const std::function<bool(const std::string&)>& match) {
  for (size_t i = 0; i < lines.size(); i++)
    if (match(lines[i])) return (int)i;
  return -1;
}

TEST(ClientEndToEnd, GreetingFirstTypedLineExactStatusReportOnlyAfterLogin) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(e2e::wait_until([&] { return !s.received().empty(); }, 10000));
  const std::regex greeting("^_Tarnlink DFLT[0-9a-f]{28} 1\\.096-w32-alpha1$");
  EXPECT_TRUE(std::regex_match(s.received().front(), greeting)) << s.received().front();

  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.type("say Hello there, friend! (1+1=2)"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_received("say Hello there, friend! (1+1=2)")) << s.transcript();

  // The status report: not before login, exactly once right after it.
  std::vector<std::string> lines = s.received();
  int password = index_of(lines, [](const std::string& l) { return l == "<password hidden>"; });
  int report = index_of(lines, [](const std::string& l) { return l.rfind("kxlstatus ", 0) == 0; });
  ASSERT_GE(password, 0);
  ASSERT_GE(report, 0);
  EXPECT_GT(report, password);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("kxlstatus ", 0) == 0; }),
            1);
  EXPECT_TRUE(std::regex_match(lines[report],
                               std::regex("^kxlstatus [0-9]{20} [ 0-9]{2} [ 0-9]{2} [ 0-9]{2}$")))
      << lines[report];
}

TEST(ClientEndToEnd, StatusReportCarriesTheStoredVotingReminders) {
  // Field 20 of the report is the system file's voting reminders flag.
  e2e::session s;
  mkdir((s.dir() + "/appdata").c_str(), 0700);
  mkdir((s.dir() + "/appdata/Vornhold").c_str(), 0700);
  put_file(s.dir() + "/appdata/Vornhold/vornhold.cfg",
           "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n"
           "  <voting_reminders>1</voting_reminders>\n</system_config_list>\n");
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  std::string report;
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        for (const std::string& l : s.received())
          if (l.rfind("kxlstatus ", 0) == 0) report = l;
        return !report.empty();
      },
      10000));
  ASSERT_GE(report.size(), 10u + 20u) << report;
  EXPECT_EQ(report[10 + 19], '1') << report;
}

TEST(ClientEndToEnd, EachRunStartsAnEmptyDebugLog) {
  // A longer log of an earlier run is in the way; none of it may remain.
  e2e::session s;
  mkdir((s.dir() + "/tmp").c_str(), 0700);
  std::string stale;
  for (int i = 0; i < 4000; i++) stale += "stale line of the run before\n";
  put_file(s.dir() + "/tmp/vornhold_tarnlink.txt", stale);
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.type("//debuglevel 3"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.fence());
  std::string log = s.debug_log();
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.find("stale line"), std::string::npos) << log.substr(0, 2000);
}

TEST(ClientEndToEnd, PasswordIsNeitherEchoedNorStoredInHistory) {
  // Echo off around the password; afterwards Up and Enter must recall the
  // name, the last line stored.
  const std::string script =
      "expect~ ^_Tarnlink \\S+ \\S+$\n"
      "send Name: \n"
      "expect Aldric\n"
      "send Password: \\xff\\xfb\\x01\\xff\\xfe\\x01\n"
      "expect hunter2secret\n"
      "send \\xff\\xfc\\x01\\xff\\xfd\\x01\\r\\nAccepted.\\r\\n\n"
      "expect Aldric\n"
      "line Recalled.\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_TRUE(s.wait_transcript("Name:"));
  ASSERT_TRUE(s.type("Aldric"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Password:"));
  ASSERT_TRUE(s.type("hunter2secret"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Accepted."));
  ASSERT_TRUE(s.key("Up"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Recalled.")) << s.script_result() << "\n" << s.transcript();
  EXPECT_EQ(s.script_result().rfind("PASS", 0), 0u) << s.script_result();
  // The name was echoed; the password never reached the scrollback.
  EXPECT_NE(s.transcript().find(">Aldric<"), std::string::npos);
  EXPECT_EQ(s.transcript().find("hunter2"), std::string::npos) << s.transcript();
}

TEST(ClientEndToEnd, SelectLastCommandNeverKeepsThePassword) {
  // With "Select Last Command" on, Enter after the password (echo back on)
  // must send an empty line, not the password a second time.
  const std::string script =
      "expect~ ^_Tarnlink \\S+ \\S+$\n"
      "send Name: \n"
      "expect Aldric\n"
      "send Password: \\xff\\xfb\\x01\\xff\\xfe\\x01\n"
      "expect hunter2secret\n"
      "send \\xff\\xfc\\x01\\xff\\xfd\\x01\\r\\nAccepted.\\r\\n\n"
      "expect look\n"
      "line Looked.\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_TRUE(s.wait_transcript("Name:"));
  ASSERT_TRUE(s.open_menu("p"));
  ASSERT_TRUE(s.key("l"));
  ASSERT_TRUE(s.wait_only_windows({s.window()}));
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("Aldric"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Password:"));
  ASSERT_TRUE(s.type("hunter2secret"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Accepted."));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Looked.")) << s.script_result() << "\n" << s.transcript();
  const std::vector<std::string> lines = s.received();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "hunter2secret"), 1);
  // The name stayed selected after Enter, the password did not.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Aldric"), 1);
  EXPECT_EQ(s.transcript().find("hunter2"), std::string::npos) << s.transcript();
}

TEST(ClientEndToEnd, HeldKeypadEightWalksNorthOnce) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric"));
  ASSERT_TRUE(s.numlock_off());
  ASSERT_TRUE(s.focus());
  // Held well past the auto-repeat delay, so the key repeats many times.
  ASSERT_TRUE(s.key_down("KP_Up"));
  // A fixed hold: how long the key stays down is what is tested.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(s.key_up("KP_Up"));
  // A fence: once "look" arrived, every earlier key has been handled.
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_received("look"));
  std::vector<std::string> lines = s.received();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "north"), 1);
  // Released and pressed again: another step.
  ASSERT_TRUE(s.key("KP_Down"));
  ASSERT_TRUE(s.wait_received("south"));
}

TEST(ClientEndToEnd, DisconnectCommandShowsItsMessageOnce) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.wait_transcript("By what name"));
  ASSERT_TRUE(s.type("//disconnect"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Disconnecting."));
  // Many ticks later still nothing about a lost connection.
  ASSERT_TRUE(s.fence());
  const std::string t = s.transcript();
  EXPECT_EQ(e2e::count_of(t, "Disconnecting."), 1) << t;
  EXPECT_EQ(t.find("Connection to server lost."), std::string::npos) << t;
  EXPECT_EQ(t.find("Connection closed by server."), std::string::npos) << t;
  EXPECT_NE(t.find("To log in again, type '"), std::string::npos) << t;
  // The command is the client's own: the server never saw it.
  for (const auto& l : s.received()) EXPECT_EQ(l.find("//disconnect"), std::string::npos);
}

TEST(ClientEndToEnd, ServerClosingAfterQuitIsAClosedConnection) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric"));
  ASSERT_TRUE(s.type("quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Connection closed by server.")) << s.transcript();
  ASSERT_TRUE(s.fence());
  const std::string t = s.transcript();
  EXPECT_EQ(e2e::count_of(t, "Connection closed by server."), 1);
  EXPECT_EQ(t.find("Connection to server lost."), std::string::npos) << t;
  EXPECT_TRUE(s.client_running());
}

TEST(ClientEndToEnd, QuitCommandEndsTheProcessWithStatusZero) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.wait_transcript("By what name"));
  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  EXPECT_EQ(s.wait_exit(1000), 0);
}

// Pixels of the screenshot whose colour is clearly not grey, right of the
// docked automap's column (the map has colours of its own).
long coloured_pixels(const std::string& png) {
  std::string histogram;
  if (e2e::run_tool(
          {"convert", png, "-crop", "+215+0", "+repage", "-format", "%c", "histogram:info:-"},
          &histogram, 20000) != 0)
    return -1;
  long total = 0;
  std::istringstream in(histogram);
  std::string line;
  while (std::getline(in, line)) {
    long count = 0;
    int r = 0, g = 0, b = 0;
    if (sscanf(line.c_str(), " %ld: (%d,%d,%d", &count, &r, &g, &b) != 4) continue;
    if (std::max({r, g, b}) - std::min({r, g, b}) >= 80) total += count;
  }
  return total;
}

TEST(ClientEndToEnd, LoggedInScreenShowsColouredText) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric"));
  ASSERT_TRUE(s.wait_transcript("Exits:"));
  // Until the ticks have painted what arrived.
  std::string shot = s.screenshot_when(
      "logged-in", [](const std::string& png) { return coloured_pixels(png) > 300; });
  ASSERT_FALSE(shot.empty());
  // The room title is bright cyan, the exits green, names yellow: a few
  // hundred glyph pixels at least.
  EXPECT_GT(coloured_pixels(shot), 300);
}

}  // namespace
