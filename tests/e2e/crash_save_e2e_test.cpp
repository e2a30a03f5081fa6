// Settings files survive a client killed at any moment: while the server
// keeps handing out new client identifiers (each one makes the client save
// the per-user store, the system file and the character file) and the
// player changes the font size, the client is killed with SIGKILL at random
// moments. After every kill each settings file is absent (never written
// yet) or one complete version: never empty, cut or mixed.
//
// A save takes microseconds, far too short for a random kill to hit; the
// client runs on a slow disk (slow_disk.c, preloaded) that writes its
// settings folder 16 bytes per millisecond, so the kills land inside saves
// (the leftover temporary files show it).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "e2e_harness.h"
#include "probes.h"

namespace {

constexpr int identifiers = 400;

std::string identifier(int i) {
  char id[40];
  snprintf(id, sizeof id, "SAVE%028d", i);
  return id;
}

// Every connection: log in, then a new identifier every 20 ms.
std::string saving_script() {
  std::string script = "expect~ ^_Tarnlink\ntag login Saver\n";
  for (int i = 0; i < identifiers; i++) script += "tag uuid " + identifier(i) + "\nsleep 20\n";
  return script;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// One element per line as the writer puts it: indent, <key>value</key>.
bool value_lines(const std::string& body, const std::string& indent, std::string* why) {
  std::regex line("^" + indent + "<([a-z0-9_]+)>[ -~]*</\\1>$");
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find('\n', at);
    if (end == std::string::npos) {
      *why = "line without its end";
      return false;
    }
    std::string l = body.substr(at, end - at);
    if (!std::regex_match(l, line)) {
      *why = "unexpected line '" + l + "'";
      return false;
    }
    at = end + 1;
  }
  return true;
}

// "" when the system file is whole, else what is wrong with it.
std::string check_system_file(const std::string& text) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n  <curr_config>Saver</curr_config>\n";
  const std::string tail = "</system_config_list>\n\n";
  if (text.size() < head.size() + tail.size() || text.compare(0, head.size(), head) != 0)
    return "does not start as a saved system file";
  if (text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    return "does not end as a saved system file";
  std::string why;
  if (!value_lines(text.substr(head.size(), text.size() - head.size() - tail.size()), "  ", &why))
    return why;
  return "";
}

std::string check_character_file(const std::string& text, std::set<int>* font_sizes) {
  const std::string head = "<single_config>\n  <name>Saver</name>\n";
  const std::string list = "  <popup_window_list>\n  </popup_window_list>\n</single_config>\n";
  if (text.size() < head.size() + list.size() || text.compare(0, head.size(), head) != 0)
    return "does not start as a saved character file";
  if (text.compare(text.size() - list.size(), list.size(), list) != 0)
    return "does not end as a saved character file";
  std::string why;
  if (!value_lines(text.substr(head.size(), text.size() - head.size() - list.size()), "  ", &why))
    return why;
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("<font_size>([0-9]+)</font_size>")))
    return "no font size";
  font_sizes->insert(std::stoi(m[1].str()));
  return "";
}

// The per-user store keeps the identifier: a default one or one sent.
std::string check_store(const std::string& text, std::set<std::string>* seen) {
  std::smatch m;
  if (text.empty() || text.back() != '\n') return "empty or cut";
  if (!std::regex_search(text, m, std::regex("(^|\n)uuid=([A-Za-z0-9]+)\n")))
    return "no identifier";
  const std::string id = m[2].str();
  if (id.compare(0, 4, "DFLT") != 0 && (id.compare(0, 4, "SAVE") != 0 || id.size() != 32))
    return "odd identifier " + id;
  if (text.find("registry_version=1\n") == std::string::npos) return "no registry version";
  seen->insert(id);
  return "";
}

TEST(CrashSafeSaves, KilledWhileSavingLeavesWholeFiles) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  s.set_client_environment("LD_PRELOAD", VH_E2E_SLOW_DISK);
  s.set_client_environment("VH_SLOW_DISK_UNDER", s.dir() + "/appdata/");
  ASSERT_TRUE(s.start(saving_script())) << s.error();
  const std::string dir = s.dir() + "/appdata";
  const std::string system_file = dir + "/Vornhold/vornhold.cfg";
  const std::string character_file = dir + "/Vornhold/char_configs/Saver.cfg";
  const std::string store = dir + "/Vornhold.conf";

  std::mt19937 random(std::random_device{}());
  std::set<int> font_sizes;
  std::set<std::string> ids;
  int whole_system = 0, whole_character = 0, inside_save = 0;
  const int kills = 12;
  for (int round = 0; round < kills; round++) {
    if (round > 0) {
      ASSERT_TRUE(s.restart_client()) << s.error();
    }
    // Saving starts with the login; the font size changes meanwhile.
    if (round == 0) {
      ASSERT_TRUE(e2e::wait_until([&] { return exists(system_file); }, 30000));
    }
    for (int k = 0; k < 1 + (int)(random() % 3); k++)
      s.key(round % 2 ? "ctrl+minus" : "ctrl+equal");
    // A random moment: when the kill lands is what is tested, not a wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1500));
    ASSERT_TRUE(s.signal_client(SIGKILL));
    ASSERT_EQ(s.wait_exit(10000), 128 + SIGKILL);

    SCOPED_TRACE("kill " + std::to_string(round));
    if (exists(system_file + ".tmp") || exists(character_file + ".tmp")) inside_save++;
    if (exists(system_file)) {
      EXPECT_EQ(check_system_file(e2e::read_file(system_file)), "");
      whole_system++;
    }
    if (exists(character_file)) {
      EXPECT_EQ(check_character_file(e2e::read_file(character_file), &font_sizes), "");
      whole_character++;
    }
    if (exists(store)) {
      EXPECT_EQ(check_store(e2e::read_file(store), &ids), "");
    }
  }
  printf(
      "%d kills, %d inside a save: system file whole %d times, character file %d times; font sizes seen %zu, "
      "identifiers %zu\n",
      kills, inside_save, whole_system, whole_character, font_sizes.size(), ids.size());
  // The saves really ran between the kills, and kills hit them.
  EXPECT_GT(whole_system, kills / 2);
  EXPECT_GT(ids.size(), 1u);
  EXPECT_GE(inside_save, 2);

  // The next start reads what the last kill left.
  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.type("//quit") && s.key("Return"));
  EXPECT_EQ(s.wait_exit(20000), 0);
  EXPECT_EQ(check_system_file(e2e::read_file(system_file)), "");
  EXPECT_EQ(check_character_file(e2e::read_file(character_file), &font_sizes), "");
}

}  // namespace
