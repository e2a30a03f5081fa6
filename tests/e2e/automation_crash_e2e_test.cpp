// The automation file survives a client killed at any moment: a trigger
// of the player's own turns every "count N" line of the server into
// "//alias last N", so the file is saved again and again, on a slow disk
// (slow_disk.c, preloaded) that makes each save last long enough for a
// random kill to land inside it. After every kill the file is one
// complete version that loads whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "e2e_harness.h"
#include "input/automation/automation.h"
#include "input/automation/automation_file.h"

namespace {

struct no_host : pelk_automation_host {
  void automation_command(const std::string&, bool) override {}
  void automation_sound(const std::string&) override {}
  void automation_message(const std::string&) override {}
};

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// "" when the file loads whole with the trigger; *last gets the alias.
std::string check(const std::string& path, std::string* last) {
  pelk_automation_data d;
  std::string why;
  if (pelk_load_automation_file(path, &d, &why) != 1) return "does not load: " + why;
  no_host h;
  pelk_automation a(h);
  why = a.assign(d);
  if (!why.empty()) return "refused: " + why;
  if (d.triggers.size() != 1 || d.triggers[0].action != "//alias last $1") return "trigger lost";
  for (const pelk_alias& al : d.aliases)
    if (al.name == "last") *last = al.expansion;
  return "";
}

TEST(AutomationCrashSafe, KilledWhileSavingLeavesAWholeFile) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  const std::string folder = s.dir() + "/appdata/Vornhold/char_configs";
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string path = folder + "/Saver.auto.xml";
  pelk_automation_data start;
  start.triggers.push_back({"^count (\\d+)$", "//alias last $1", true});
  ASSERT_TRUE(pelk_save_automation_file(path, start, &why)) << why;
  std::string script = "expect~ ^_Tarnlink\ntag login Saver\n";
  for (int i = 0; i < 2000; i++) script += "line count " + std::to_string(i) + "\nsleep 20\n";
  s.set_client_environment("LD_PRELOAD", VH_E2E_SLOW_DISK);
  s.set_client_environment("VH_SLOW_DISK_UNDER", s.dir() + "/appdata/");
  ASSERT_TRUE(s.start(script)) << s.error();

  std::mt19937 random(std::random_device{}());
  std::set<std::string> seen;
  int inside_save = 0;
  const int kills = 8;
  for (int round = 0; round < kills; round++) {
    if (round > 0) {
      ASSERT_TRUE(s.restart_client()) << s.error();
    }
    ASSERT_TRUE(e2e::wait_until([&] { return exists(path + ".tmp"); }, 30000));
    // A random moment: when the kill lands is what is tested, not a wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1000));
    ASSERT_TRUE(s.signal_client(SIGKILL));
    ASSERT_EQ(s.wait_exit(10000), 128 + SIGKILL);
    SCOPED_TRACE("kill " + std::to_string(round));
    if (exists(path + ".tmp")) inside_save++;
    std::string last;
    EXPECT_EQ(check(path, &last), "");
    if (!last.empty()) seen.insert(last);
  }
  printf("%d kills, %d inside a save, %zu versions seen\n", kills, inside_save, seen.size());
  EXPECT_GE(inside_save, 2);
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
