// What a hostile disk plants under the names of the settings files cannot
// stop the real client or make it write elsewhere: a FIFO named like a
// settings file is not read (opening it would block start-up or the login
// for good), a link planted under a save's temporary name is replaced,
// never written through, a damaged file is kept aside rather than saved
// over, and a folder that cannot be written is still read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "e2e_harness.h"

namespace {

std::string settings_dir(const e2e::session& s) { return s.dir() + "/appdata/Vornhold"; }

void make_settings_dirs(const e2e::session& s) {
  mkdir((s.dir() + "/appdata").c_str(), 0700);
  mkdir(settings_dir(s).c_str(), 0700);
  mkdir((settings_dir(s) + "/char_configs").c_str(), 0700);
}

bool is_regular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void write(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  fputs(text.c_str(), f);
  fclose(f);
}

void quit(e2e::session& s) {
  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(10000), 0);
}

TEST(SettingsFilesEndToEnd, FifosUnderSettingsNamesAreNotRead) {
  e2e::session s;
  make_settings_dirs(s);
  const std::string system_file = settings_dir(s) + "/vornhold.cfg";
  const std::string character_file = settings_dir(s) + "/char_configs/Piper.cfg";
  ASSERT_EQ(mkfifo(system_file.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(character_file.c_str(), 0600), 0);
  // The system file is read before the window shows, the character's file
  // at the login.
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Piper")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  ASSERT_TRUE(s.fence()) << s.transcript();
  quit(s);
  EXPECT_TRUE(is_regular(system_file));
  EXPECT_TRUE(is_regular(character_file));
}

TEST(SettingsFilesEndToEnd, LinksPlantedAsTemporaryFilesAreNotWrittenThrough) {
  e2e::session s;
  make_settings_dirs(s);
  const std::string system_file = settings_dir(s) + "/vornhold.cfg";
  const std::string character_file = settings_dir(s) + "/char_configs/Aldric.cfg";
  const std::string outside = s.dir() + "/outside.txt";
  const std::string precious = "not the client's to write\n";
  FILE* f = fopen(outside.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(precious.c_str(), f);
  fclose(f);
  ASSERT_EQ(symlink(outside.c_str(), (system_file + ".tmp").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (character_file + ".tmp").c_str()), 0);

  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  quit(s);
  EXPECT_EQ(e2e::read_file(outside), precious);
  ASSERT_TRUE(is_regular(system_file));
  EXPECT_NE(e2e::read_file(system_file).find("<curr_config>Aldric</curr_config>"),
            std::string::npos);
  ASSERT_TRUE(is_regular(character_file));
  EXPECT_NE(e2e::read_file(character_file).find("<name>Aldric</name>"), std::string::npos);
  EXPECT_FALSE(is_regular(system_file + ".tmp"));
}

TEST(SettingsFilesEndToEnd, DamagedFilesAreKeptAsideAndThePlayerIsToldOnce) {
  e2e::session s;
  make_settings_dirs(s);
  const std::string system_file = settings_dir(s) + "/vornhold.cfg";
  const std::string character_file = settings_dir(s) + "/char_configs/Aldric.cfg";
  const std::string damaged_system = "<?xml version=\"1.0\"?>\n<system_conf";
  const std::string damaged_character = "\x01\x02 not a settings file\n";
  write(system_file, damaged_system);
  write(character_file, damaged_character);
  const std::string system_notice =
      "The settings file vornhold.cfg could not be read; it was kept as vornhold.cfg.bad";
  const std::string character_notice =
      "The settings file Aldric.cfg could not be read; it was kept as Aldric.cfg.bad";

  START_SESSION(s, "");
  ASSERT_TRUE(s.wait_transcript(system_notice)) << s.transcript();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript(character_notice)) << s.transcript();
  ASSERT_TRUE(s.fence()) << s.transcript();
  quit(s);
  EXPECT_EQ(e2e::count_of(s.transcript(), system_notice), 1) << s.transcript();
  EXPECT_EQ(e2e::count_of(s.transcript(), character_notice), 1) << s.transcript();
  EXPECT_EQ(e2e::read_file(system_file + ".bad"), damaged_system);
  EXPECT_EQ(e2e::read_file(character_file + ".bad"), damaged_character);
  EXPECT_NE(e2e::read_file(system_file).find("<curr_config>Aldric</curr_config>"),
            std::string::npos);
  EXPECT_NE(e2e::read_file(character_file).find("<name>Aldric</name>"), std::string::npos);
}

// Root writes through any permission bits, so the folder is made
// read-only by a read-only bind mount in a mount namespace of the client's
// own (unshare); without that the test skips.
TEST(SettingsFilesEndToEnd, ReadOnlyFolderIsReadAndThePlayerIsToldSettingsCannotBeSaved) {
  e2e::session s;
  make_settings_dirs(s);
  const std::string dir = settings_dir(s);
  if (e2e::run_tool({"unshare", "-m", "sh", "-c",
                     "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\" && "
                     "! touch \"$0/probe\" 2>/dev/null",
                     dir}) != 0)
    GTEST_SKIP() << "no read-only bind mount in a private mount namespace here";
  write(dir + "/vornhold.cfg",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n"
        "  <curr_config>Aldric</curr_config>\n  <voting_reminders>1</voting_reminders>\n"
        "</system_config_list>\n");
  write(dir + "/char_configs/Aldric.cfg",
        "<single_config>\n  <name>Aldric</name>\n  <current_theme>70</current_theme>\n"
        "</single_config>\n");
  const std::string before_system = e2e::read_file(dir + "/vornhold.cfg");
  const std::string before_character = e2e::read_file(dir + "/char_configs/Aldric.cfg");
  s.set_client_prefix({"unshare", "-m", "sh", "-c",
                       "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\" && "
                       "exec \"$@\"",
                       dir});
  const std::string notice = "Settings cannot be saved: the settings folder is read-only.";

  START_SESSION(s, "");
  ASSERT_TRUE(s.wait_transcript(notice)) << s.transcript();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  // The status report carries the voting flag of the system file (its
  // last flag) and the button theme of the character's file: both were
  // read.
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        for (const std::string& l : s.received())
          if (l.rfind("kxlstatus ", 0) == 0) return true;
        return false;
      },
      10000));
  std::string sent;
  for (const std::string& l : s.received())
    if (l.rfind("kxlstatus ", 0) == 0) sent = l;
  EXPECT_TRUE(std::regex_match(sent, std::regex("^kxlstatus [0-9]{19}1 70 [ 0-9]{2} [ 0-9]{2}$")))
      << sent;
  ASSERT_TRUE(s.fence()) << s.transcript();
  quit(s);
  EXPECT_EQ(e2e::count_of(s.transcript(), notice), 1) << s.transcript();
  EXPECT_EQ(e2e::read_file(dir + "/vornhold.cfg"), before_system);
  EXPECT_EQ(e2e::read_file(dir + "/char_configs/Aldric.cfg"), before_character);
}

}  // namespace
