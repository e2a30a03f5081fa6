// The session log of the real client: what its files hold against what the
// main display was shown (the transcript), after a normal exit, after
// SIGKILL, across local midnight (the client's clock moved by libfaketime)
// and on a full disk (a small tmpfs in the client's own mount namespace).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace {

const char foot[] = "\n</tt></pre></body>\n</html>\n";

// The lines of what the display showed, from the bytes it was given: colour
// codes taken out, other control bytes dropped, the high half shown as '.'.
std::vector<std::string> shown_lines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bytes.size(); i++) {
    const unsigned char c = (unsigned char)bytes[i];
    if (c == 27) {
      if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i += 2;
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') i++;
      } else {
        i++;
      }
    } else if (c == '\n') {
      lines.emplace_back();
    } else if (c >= 128) {
      lines.back() += '.';
    } else if ((c >= 28 && c <= 126) || c == '\t') {
      lines.back() += (char)c;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// "" when page is a whole page; its lines' text into *lines.
std::string read_page(const std::string& page, std::vector<std::string>* lines) {
  const std::string start = "<body><pre><tt>\n";
  const size_t body = page.find(start);
  const size_t foot_length = sizeof foot - 1;
  if (page.compare(0, 14, "<!DOCTYPE HTML") != 0 || body == std::string::npos) return "no head";
  if (page.size() < foot_length || page.compare(page.size() - foot_length, foot_length, foot) != 0)
    return "no foot";
  std::string text;
  for (size_t i = body + start.size(); i < page.size() - foot_length; i++) {
    if (page[i] == '<') {
      const size_t close = page.find('>', i);
      if (close == std::string::npos) return "a tag without its end";
      i = close;
    } else if (page[i] == '&') {
      const char* names[3] = {"&lt;", "&gt;", "&amp;"};
      const char chars[3] = {'<', '>', '&'};
      int k = 0;
      while (k < 3 && page.compare(i, strlen(names[k]), names[k]) != 0) k++;
      if (k == 3) return "a bare '&'";
      text += chars[k];
      i += strlen(names[k]) - 1;
    } else {
      text += page[i];
    }
  }
  if (!text.empty() && text.back() != '\n') return "a line without its end";
  *lines = text_lines(text);
  return "";
}

std::string today_utc(int days_after = 0) {
  const time_t now = time(nullptr) + days_after * 86400;
  struct tm t;
  gmtime_r(&now, &t);
  char day[16];
  strftime(day, sizeof day, "%Y-%m-%d", &t);
  return day;
}

// The first index of line (a prefix of it) in lines, from `from`; -1 if none.
int find_line(const std::vector<std::string>& lines, const std::string& prefix, int from = 0) {
  for (int i = from; i < (int)lines.size(); i++)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return -1;
}

// The logged lines are shown ones in a row, the first "Session logging is
// on" line of each at the same place (the lines before it were still being
// shown when logging began); returns how many shown lines the log lacks at
// the end, -1 when they differ.
int missing_at_end(const std::vector<std::string>& logged, const std::vector<std::string>& shown) {
  const int in_log = find_line(logged, "Session logging is on: ");
  const int start = find_line(shown, "Session logging is on: ") - in_log;
  if (in_log < 0 || start < 0) return -1;
  for (size_t i = 0; i < logged.size(); i++) {
    if (start + i >= shown.size() || logged[i] != shown[start + i]) {
      ADD_FAILURE() << "logged line " << i << " '" << logged[i] << "' was shown as '"
                    << (start + i < shown.size() ? shown[start + i] : "(nothing)") << "'";
      return -1;
    }
  }
  return (int)(shown.size() - (start + logged.size()));
}

TEST(SessionLogEndToEnd, FilesHoldExactlyTheLinesShownAndNoPassword) {
  e2e::session s;
  s.set_client_environment("TZ", "UTC");
  START_SESSION(s, "");
  const std::string logs = s.dir() + "/appdata/Vornhold/logs/";
  ASSERT_TRUE(s.wait_transcript("By what name"));
  ASSERT_TRUE(s.type("//log on") && s.key("Return"));
  ASSERT_TRUE(
      s.wait_transcript("Session logging is on: " + logs + "unknown/" + today_utc() + ".txt"));
  ASSERT_TRUE(s.login("Ann")) << s.transcript();
  ASSERT_TRUE(s.type("say a <b> & c") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("a <b> & c"));
  ASSERT_TRUE(s.type("//log html") && s.key("Return"));
  const std::string html = logs + "Ann/" + today_utc() + ".html";
  ASSERT_TRUE(s.wait_transcript("Session logging is on: " + html));
  ASSERT_TRUE(s.type("look") && s.key("Return"));
  ASSERT_TRUE(s.fence());
  ASSERT_TRUE(s.type("//log") && s.key("Return"));
  ASSERT_TRUE(s.fence());
  ASSERT_TRUE(s.type("//quit") && s.key("Return"));
  ASSERT_EQ(s.wait_exit(20000), 0);

  // Before login, logged in, then as a page.
  std::vector<std::string> logged =
      text_lines(e2e::read_file(logs + "unknown/" + today_utc() + ".txt"));
  for (const std::string& l : text_lines(e2e::read_file(logs + "Ann/" + today_utc() + ".txt")))
    logged.push_back(l);
  std::vector<std::string> page;
  ASSERT_EQ(read_page(e2e::read_file(html), &page), "");
  logged.insert(logged.end(), page.begin(), page.end());
  const std::string transcript = s.transcript();
  EXPECT_EQ(missing_at_end(logged, shown_lines(transcript)), 0);
  EXPECT_GE(find_line(logged, "Welcome to Vornhold, Ann"), 0);
  EXPECT_GE(find_line(logged, "Session logging is on: " + html), 0);
  // The password was typed in password mode: never shown, never logged.
  EXPECT_EQ(transcript.find("opensesame"), std::string::npos);
  for (const std::string& l : logged) EXPECT_EQ(l.find("opensesame"), std::string::npos) << l;
}

// Numbered lines arrive every 20 ms; the client is killed at a random
// moment. The page stays whole and lacks at most the last second of them.
TEST(SessionLogEndToEnd, KilledClientLosesAtMostTheLastSecond) {
  std::string script = "expect~ ^_Tarnlink\n";
  for (int i = 0; i < 600; i++) script += "line stream line " + std::to_string(i) + "\nsleep 20\n";
  e2e::session s;
  s.set_client_environment("TZ", "UTC");
  START_SESSION(s, script);
  const std::string path = s.dir() + "/appdata/Vornhold/logs/unknown/" + today_utc() + ".html";
  std::mt19937 random(std::random_device{}());
  size_t earlier = 0;
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE("kill " + std::to_string(round));
    if (round > 0) {
      ASSERT_TRUE(s.restart_client()) << s.error();
    }
    ASSERT_TRUE(s.wait_transcript("stream line"));
    // Whatever the last run left in the settings: one "on" line per run.
    for (const char* command : {"//log off", "//log html", "//log on"})
      ASSERT_TRUE(s.type(command) && s.key("Return"));
    ASSERT_TRUE(s.wait_transcript("Session logging is on: " + path));
    ASSERT_TRUE(e2e::wait_until(
        [&] { return e2e::count_of(e2e::read_file(path), "Session logging is on") > round; },
        5000));
    // A random moment: when the kill lands is what is tested, not a wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1500));
    ASSERT_TRUE(s.signal_client(SIGKILL));
    ASSERT_EQ(s.wait_exit(10000), 128 + SIGKILL);

    std::vector<std::string> logged;
    ASSERT_EQ(read_page(e2e::read_file(path), &logged), "");
    // This run's lines follow the earlier runs'.
    ASSERT_GE(logged.size(), earlier);
    const size_t all = logged.size();
    logged.erase(logged.begin(), logged.begin() + (long)earlier);
    earlier = all;
    const int missing = missing_at_end(logged, shown_lines(s.transcript()));
    // 50 lines are a second of the stream.
    EXPECT_GE(missing, 0);
    EXPECT_LE(missing, 50);
    printf("round %d: %zu lines logged, %d shown lines missing at the kill\n", round, logged.size(),
           missing);
  }
}

// The client's clock (libfaketime) starts seconds before midnight UTC: the
// lines after midnight go to the next day's file without a restart.
TEST(SessionLogEndToEnd, NewFileWhenTheClockPassesMidnight) {
  if (!*VH_E2E_FAKETIME) GTEST_SKIP() << "libfaketime missing";
  e2e::session s;
  const std::string day = today_utc(), next = today_utc(1);
  s.set_client_environment("TZ", "UTC");
  s.set_client_environment("LD_PRELOAD", VH_E2E_FAKETIME);
  s.set_client_environment("FAKETIME", "@" + day + " 23:59:54");
  s.set_client_environment("FAKETIME_DONT_FAKE_MONOTONIC", "1");
  START_SESSION(s, "");
  const std::string logs = s.dir() + "/appdata/Vornhold/logs/unknown/";
  ASSERT_TRUE(s.wait_transcript("By what name"));
  ASSERT_TRUE(s.type("//log on") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Session logging is on: " + logs + day + ".txt"));
  // A line is logged when it ends: the answer to "//log" ends the echo.
  ASSERT_TRUE(s.type("//echo before midnight") && s.key("Return"));
  ASSERT_TRUE(s.type("//log") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("before midnight"));
  // The tick opens the new file as the clock passes midnight.
  ASSERT_TRUE(
      e2e::wait_until([&] { return access((logs + next + ".txt").c_str(), F_OK) == 0; }, 20000));
  ASSERT_TRUE(s.type("//echo after midnight") && s.key("Return"));
  ASSERT_TRUE(s.type("//log") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Session logging is on: " + logs + next + ".txt"));
  ASSERT_TRUE(s.type("//quit") && s.key("Return"));
  ASSERT_EQ(s.wait_exit(20000), 0);
  const std::string first = e2e::read_file(logs + day + ".txt");
  const std::string second = e2e::read_file(logs + next + ".txt");
  EXPECT_NE(first.find("\nbefore midnight\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("after midnight"), std::string::npos) << first;
  EXPECT_NE(second.find("\nafter midnight\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("before midnight"), std::string::npos) << second;
}

// The log folder is a 64 KiB tmpfs only the client sees: the stream fills
// it, logging stops with one message, the page stays whole, the game goes on.
TEST(SessionLogEndToEnd, FullDiskStopsLoggingOnceAndTheGameGoesOn) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  if (e2e::run_tool({"unshare", "-m", "true"}) != 0) GTEST_SKIP() << "no mount namespace";
  const std::string filler(200, 'f');
  std::string script = "expect~ ^_Tarnlink\nexpect~ ^go\n";
  for (int i = 0; i < 600; i++) script += "line line " + std::to_string(i) + " " + filler + "\n";
  script += "expect~ ^still\nline the game goes on\nsleep 60000\n";
  e2e::session s;
  const std::string logs = s.dir() + "/appdata/Vornhold/logs";
  ASSERT_EQ(e2e::run_tool({"mkdir", "-p", logs}), 0);
  s.set_client_environment("TZ", "UTC");
  s.set_client_prefix({"unshare", "-m", "sh", "-c",
                       "mount -t tmpfs -o size=64k vh-session-logs \"$0\" && exec \"$@\"", logs});
  START_SESSION(s, script);
  ASSERT_TRUE(s.type("//log html") && s.key("Return"));
  ASSERT_TRUE(s.type("//log on") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Session logging is on: "));
  // The file as the client sees it, through its own root.
  const std::string path = "/proc/" + std::to_string(s.client_pid()) + "/root" + logs +
                           "/unknown/" + today_utc() + ".html";
  ASSERT_TRUE(s.type("//echo early line") && s.key("Return"));
  ASSERT_TRUE(s.type("//log") && s.key("Return"));
  ASSERT_TRUE(e2e::wait_until(
      [&] { return e2e::read_file(path).find("early line") != std::string::npos; }, 5000));
  ASSERT_TRUE(s.type("go") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Session logging stopped: cannot write", 20000)) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("line 599 "));
  ASSERT_TRUE(s.type("still") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("the game goes on"));
  ASSERT_TRUE(s.fence());
  EXPECT_EQ(e2e::count_of(s.transcript(), "Session logging stopped"), 1);
  EXPECT_NE(s.transcript().find("No space left on device"), std::string::npos);
  // The page is whole, with what was written before the disk filled.
  std::vector<std::string> lines;
  EXPECT_EQ(read_page(e2e::read_file(path), &lines), "");
  EXPECT_GE(find_line(lines, "early line"), 0);
  ASSERT_TRUE(s.type("//log") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("stopped after an error"));
}

}  // namespace
