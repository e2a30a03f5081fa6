// A server that makes popup windows and chat channels without end: 2,000
// "window_create" records, 2,000 "chdiv" names. The client keeps 64 of
// each, says once per connection that it refuses more, keeps its memory
// and keeps answering; the channels go with the connection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_harness.h"
#include "probes.h"

namespace {

constexpr int sent = 2000;
// The client with its panels takes about 130 MiB; 2,000 popups took it to
// 1.9 GiB, 2,000 channels to 700 MiB.
constexpr long max_rss_mib = 300;

int max_ping_ms() {
  const char* v = getenv("VH_E2E_MAX_PING_MS");
  return v && atoi(v) > 0 ? atoi(v) : 2000;
}

std::string transcript_path(const e2e::session& s) { return s.dir() + "/transcript.txt"; }
std::string debug_log_path(const e2e::session& s) { return s.dir() + "/tmp/vornhold_tarnlink.txt"; }

bool enter(e2e::session& s, const std::string& line) { return s.type(line) && s.key("Return"); }

// Waits for what the server says after its records, while the window is
// pinged and memory read; then the window must have answered every ping.
void expect_bounded(e2e::session& s, const std::string& go, const std::string& done,
                    int done_count) {
  probes::monitor m(s.window(), s.client_pid());
  ASSERT_TRUE(enter(s, go));
  ASSERT_TRUE(e2e::wait_until(
      [&] { return e2e::count_of(e2e::read_file(transcript_path(s)), done) >= done_count; },
      300000))
      << probes::file_tail(transcript_path(s), 2000);
  // The records before the last line are handled by then: a fence line.
  ASSERT_TRUE(enter(s, "//echo fence " + std::to_string(done_count)));
  ASSERT_TRUE(
      probes::wait_in_tail(transcript_path(s), "fence " + std::to_string(done_count), 60000));
  m.stop();
  printf("%d pings, slowest %.1f ms, %d missed; peak RSS %ld MiB\n", m.pings(), m.worst_ping_ms(),
         m.missed(), m.peak_rss_kb() / 1024);
  EXPECT_GT(m.pings(), 0);
  EXPECT_EQ(m.missed(), 0);
  EXPECT_LE(m.worst_ping_ms(), max_ping_ms());
  EXPECT_LT(m.peak_rss_kb() / 1024, max_rss_mib);
  const double ms = probes::window_ping_ms(s.window());
  EXPECT_GE(ms, 0) << "the window did not answer";
}

TEST(ServerObjects, PopupWindowsStopAtTheCap) {
  std::string script = "expect~ ^_Tarnlink\nexpect go\n";
  for (int i = 0; i < sent; i++)
    script += "tag window_create p" + std::to_string(i) + "\\nPopup " + std::to_string(i) +
              "\\n40 20\\nlook\\n\n";
  script += "line Popups sent\nsleep 600000\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_NO_FATAL_FAILURE(expect_bounded(s, "go", "Popups sent", 1));
  const std::string log = e2e::read_file(debug_log_path(s));
  // Refused past 64, said once.
  EXPECT_EQ(e2e::count_of(log, "64 popups already, refusing more."), 1) << log.substr(0, 3000);
  EXPECT_EQ(e2e::count_of(log, "popups already"), 1);
}

TEST(ServerObjects, ChannelsStopAtTheCapAndGoAtTheDisconnect) {
  std::string script = "expect~ ^_Tarnlink\nexpect go\n";
  for (int i = 0; i < sent; i++)
    script += "tag chdiv c" + std::to_string(i) + "\nline chat in c" + std::to_string(i) +
              "\ntag chudiv\n";
  script += "line Channels sent\nsleep 600000\n";
  e2e::session s;
  START_SESSION(s, script);
  ASSERT_NO_FATAL_FAILURE(expect_bounded(s, "go", "Channels sent", 1));
  const std::string refused = "64 channels already, text of new ones goes to (all).";
  std::string log = e2e::read_file(debug_log_path(s));
  EXPECT_EQ(e2e::count_of(log, refused), 1) << log.substr(0, 3000);

  // The same names again on a new connection: they are new channels only
  // when the old ones went with the old connection, and then the cap is
  // reached, and said, once more.
  ASSERT_TRUE(enter(s, "//disconnect"));
  ASSERT_TRUE(probes::wait_in_tail(transcript_path(s), "Disconnecting.", 20000));
  ASSERT_TRUE(enter(s, "connect"));
  // The server has the new connection's greeting.
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        int greetings = 0;
        for (const std::string& line : s.received()) greetings += line.rfind("_Tarnlink", 0) == 0;
        return greetings >= 2;
      },
      30000))
      << probes::file_tail(transcript_path(s), 2000);
  ASSERT_NO_FATAL_FAILURE(expect_bounded(s, "go", "Channels sent", 2));
  log = e2e::read_file(debug_log_path(s));
  EXPECT_EQ(e2e::count_of(log, refused), 2) << log.substr(0, 3000);
  EXPECT_EQ(e2e::count_of(log, "channels already"), 2);
}

}  // namespace
