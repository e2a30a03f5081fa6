// A hostile server names thousands of characters, each with display commands
// that change its settings, then hands out a client
// identifier (which makes the client save its settings): the client keeps
// only the characters really played, so the save writes a few small files
// and the window keeps answering through it.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "probes.h"

namespace {

constexpr int names = 6000;

// The shared test machine is slow at times; the soak script holds the
// window to the real 100 ms.
int max_ping_ms() {
  const char* v = getenv("VH_E2E_MAX_PING_MS");
  return v && atoi(v) > 0 ? atoi(v) : 2000;
}

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") found.push_back(name);
  }
  closedir(d);
  return found;
}

TEST(CharacterRecords, ManyLoginNamesSaveFewFilesWithoutFreezing) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  std::string script = "expect~ ^_Tarnlink\n";
  // Each name also gets display commands, one of which changes a setting.
  for (int i = 0; i < names; i++)
    script += "tag login Bot" + std::to_string(i) +
              "\ntag config exp_bar enable\ntag config exp_bar disable\n";
  script +=
      "tag login Last\n"
      "line Logins done\n"
      "timeout 120000\n"
      "expect ready\n"
      "tag uuid SAVE0000000000000000000000000001\n"
      "line Saved after the logins\n";
  e2e::session s;
  ASSERT_TRUE(s.start(script)) << s.error();
  const std::string transcript = s.dir() + "/transcript.txt";
  ASSERT_TRUE(probes::wait_in_tail(transcript, "Logins done", 120000)) << s.script_result();
  probes::monitor m(s.window(), s.client_pid());
  ASSERT_TRUE(s.type("ready") && s.key("Return"));
  ASSERT_TRUE(probes::wait_in_tail(transcript, "Saved after the logins", 120000))
      << s.script_result();
  const double after_ms = probes::window_ping_ms(s.window());
  m.stop();
  EXPECT_GT(m.pings(), 0);
  EXPECT_EQ(m.missed(), 0);
  EXPECT_LE(m.worst_ping_ms(), max_ping_ms());
  EXPECT_GE(after_ms, 0) << "the window did not answer";
  EXPECT_LE(after_ms, max_ping_ms());
  printf("window answers: %d pings, slowest %.1f ms\n", m.pings(), m.worst_ping_ms());
  const std::vector<std::string> files = files_in(s.dir() + "/appdata/Vornhold/char_configs");
  EXPECT_LE(files.size(), 3u) << files.size() << " files";
  bool last = false;
  for (const std::string& f : files) last = last || f == "Last.cfg";
  EXPECT_TRUE(last) << "the current character was not saved";
  EXPECT_TRUE(s.client_running());
}

}  // namespace
