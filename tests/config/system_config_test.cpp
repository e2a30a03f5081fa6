// The system file, the client identifier and the per-user store.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/kx_config.h"
#include "config/system_config.h"
#include "tests/config/config_test_util.h"

namespace {

// Tests how kx_system_config starts up and saves: the identifier comes from a key and value store,
// the settings from vornhold.cfg, and the current character goes to the KxConfig it was built on.
// Most tests prepare the store map or the file, call load_system_config, check the getters and
// then compare what a save wrote. A restart is played by a second pair of objects over the same
// folder. The store opener has to be set before the load, or the store cannot be opened. Tests
// that might hang or that need a read-only folder do their work in a child process.
const char* const header = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// Members are built in the order written: cfg has to come before sys, which takes a reference to
// it, and env comes first so that the test folder is in place for both.
struct system_fixture {
  config_env env;
  std::map<std::string, std::string> registry;
  KxConfig cfg;
  kx_system_config sys{cfg};
  recording_listener listener;

  system_fixture() {
    cfg.set_listener(&listener);
    // Each opening makes a new store over the one registry map, so a test can fill the map
    // beforehand and read the writes afterwards. The lambda holds this, so a fixture must stay
    // where it was built.
    sys.set_registry_opener([this] { return std::make_unique<kx_memory_config_store>(registry); });
  }
  std::string system_file() const { return env.dir() + "/vornhold.cfg"; }
};

bool is_default_uuid(const std::string& uuid) {
  // A default identifier is DFLT and 28 lower-case hexadecimal digits, 32 characters in all;
  // upper-case digits do not pass.
  if (uuid.size() != 32 || uuid.compare(0, 4, "DFLT") != 0) return false;
  return uuid.find_first_not_of("0123456789abcdef", 4) == std::string::npos;
}

TEST(SystemConfig, FirstStartWithNothingStored) {
  system_fixture f;
  f.sys.load_system_config();
  EXPECT_TRUE(is_default_uuid(f.sys.uuid())) << f.sys.uuid();
  EXPECT_EQ(f.registry["uuid"], f.sys.uuid());
  EXPECT_EQ(f.registry["registry_version"], "1");
  EXPECT_EQ(f.registry["main_uuid_create_time"], "0");
  // Three keys and no more: a first start writes nothing else to the store.
  EXPECT_EQ(f.registry.size(), 3u);
  ASSERT_NE(f.cfg.current(), nullptr);
  // With no character known, the current record is one with an empty name, not a null pointer.
  EXPECT_EQ(f.cfg.current()->name, "");
  EXPECT_EQ(f.cfg.get_system_audio(), 1);
}

TEST(SystemConfig, StoredIdentifierIsKeptAndCut) {
  system_fixture f;
  // 37 characters are stored; the load keeps the first 32 and drops EXTRA.
  f.registry["uuid"] = "0123456789abcdef0123456789abcdefEXTRA";
  f.registry["main_uuid_create_time"] = "1700000000";
  f.registry["registry_version"] = "1";
  f.registry["unrelated"] = "stays";
  f.sys.load_system_config();
  EXPECT_STREQ(f.sys.uuid(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(f.sys.uuid_create_time(), 1700000000);
  EXPECT_EQ(f.registry["unrelated"], "stays");
}

TEST(SystemConfig, OldStoreLayoutIsMigratedOnce) {
  system_fixture f;
  log_capture log(2);
  // The old layout has no registry_version and keeps its settings under main_ and one numbered pf
  // prefix for each character.
  f.registry["main_curr_config"] = "1";
  f.registry["main_voting_reminders"] = "1";
  f.registry["main_last_voting_time"] = "12345";
  f.registry["pf001_name"] = "Oldtimer";
  f.registry["pf001_font_size"] = "10";
  f.registry["pf001_use_new_layout"] = "1";
  f.registry["pf002_name"] = "Second";
  f.sys.load_system_config();
  EXPECT_EQ(f.sys.voting_reminders(), 1);
  EXPECT_EQ(f.sys.last_voting_time(), 12345);
  EXPECT_TRUE(log.contains("Loading and deleting old style system config 1 'Oldtimer'."));
  EXPECT_TRUE(log.contains("Loading and deleting old style system config 2 'Second'."));
  // Comparing the whole map shows that every old key is gone, including those the log does not
  // mention, such as pf001_font_size.
  std::map<std::string, std::string> expected = {
      {"uuid", f.sys.uuid()}, {"main_uuid_create_time", "0"}, {"registry_version", "1"}};
  EXPECT_EQ(f.registry, expected);
  // The voting value reaches the system file.
  ASSERT_EQ(f.sys.save_system_config(), 1);
  EXPECT_NE(read_file(f.system_file()).find("<voting_reminders>1</voting_reminders>"),
            std::string::npos);
}

TEST(SystemConfig, FileRoundTripWithVoteMenuAndCharacters) {
  system_fixture f;
  // The result is ignored on purpose here and in the tests below: a folder that already exists is
  // fine.
  mkdir(f.env.dir().c_str(), 0700);
  // One file with many cases: an upper-case element name, known elements that a save no longer
  // writes, a vote menu with a URL but no name, a menu number out of range, a tab inside a font
  // name and an unknown element with a child. The last vote menu stands behind the unknown element
  // to show that reading goes on after it.
  write_file(f.system_file(),
             std::string(header) +
                 "<system_config_list>\n"
                 "  <CURR_CONFIG>Lou</CURR_CONFIG>\n"
                 "  <bootloader_version>3.1</bootloader_version>\n"
                 "  <autoupdate_executable1_state>4</autoupdate_executable1_state>\n"
                 "  <system_audio_enable>0</system_audio_enable>\n"
                 "  <last_voting_time>100</last_voting_time>\n"
                 "  <last_voting_reminder_time>200</last_voting_reminder_time>\n"
                 "  <voting_reminders>3</voting_reminders>\n"
                 "  <vote_menu3_url>http://vote.example/?a=1&amp;b=2</vote_menu3_url>\n"
                 "  <vote_menu3_name>Top List</vote_menu3_name>\n"
                 "  <vote_menu5_url>http://orphan.example/</vote_menu5_url>\n"
                 "  <vote_menu16_name>out of range</vote_menu16_name>\n"
                 "  <single_config>\n    <name>Lou</name>\n    <font>bad\tfont</font>\n"
                 "    <input_height>66</input_height>\n  </single_config>\n"
                 "  <something_new><x>1</x></something_new>\n"
                 "  <vote_menu0_name>First</vote_menu0_name>\n"
                 "</system_config_list>\n");
  write_file(f.env.dir() + "/bootname.txt", "x");
  write_file(f.env.dir() + "/sound_version.cfg", "x");
  f.sys.load_system_config();
  // The load also deletes these two leftover files from the settings folder.
  EXPECT_FALSE(exists(f.env.dir() + "/bootname.txt"));
  EXPECT_FALSE(exists(f.env.dir() + "/sound_version.cfg"));
  EXPECT_EQ(f.sys.curr_config(), "Lou");
  EXPECT_STREQ(f.cfg.get_name(), "Lou");
  // The height comes from the single_config record inside the system file; Lou has no file of his
  // own yet.
  EXPECT_EQ(f.cfg.get_input_height(), 66);
  EXPECT_EQ(f.cfg.get_system_audio(), 0);
  EXPECT_EQ(f.sys.vote_menu_name(3), "Top List");
  EXPECT_EQ(f.sys.vote_menu_url(3), "http://vote.example/?a=1&b=2");
  EXPECT_EQ(f.sys.vote_menu_name(0), "First");

  ASSERT_EQ(f.sys.save_system_config(), 1);
  // The text is compared byte for byte, so the order of elements is part of the format. Vote menus
  // come out by number although menu 0 was read last. The name decides whether a menu is kept:
  // menu 0 has no URL and is written with an empty one, while menu 5 has only a URL and is
  // dropped. Settings at their defaults, such as the screen reader's, leave no element.
  EXPECT_EQ(read_file(f.system_file()),
            std::string(header) +
                "<system_config_list>\n"
                "  <curr_config>Lou</curr_config>\n"
                "  <system_audio_enable>0</system_audio_enable>\n"
                "  <last_voting_time>100</last_voting_time>\n"
                "  <last_voting_reminder_time>200</last_voting_reminder_time>\n"
                "  <voting_reminders>3</voting_reminders>\n"
                "  <vote_menu0_name>First</vote_menu0_name>\n"
                "  <vote_menu0_url></vote_menu0_url>\n"
                "  <vote_menu3_name>Top List</vote_menu3_name>\n"
                "  <vote_menu3_url>http://vote.example/?a=1&amp;b=2</vote_menu3_url>\n"
                "</system_config_list>\n"
                "\n");
  // Saving the system file also saved the named character.
  EXPECT_TRUE(exists(f.env.char_file("Lou")));

  // A restart sees the same settings.
  KxConfig cfg2;
  kx_system_config sys2(cfg2);
  // A copy, so that what the second start writes cannot change the first one's store.
  std::map<std::string, std::string> registry2 = f.registry;
  sys2.set_registry_opener([&] { return std::make_unique<kx_memory_config_store>(registry2); });
  sys2.load_system_config();
  EXPECT_STREQ(cfg2.get_name(), "Lou");
  // The saved system file has no single_config any more, so 66 can come only from Lou's own file;
  // the default would be 48.
  EXPECT_EQ(cfg2.get_input_height(), 66);
  EXPECT_STREQ(sys2.uuid(), f.sys.uuid());
  EXPECT_EQ(sys2.vote_menu_url(3), "http://vote.example/?a=1&b=2");
}

TEST(SystemConfig, ScrollbackLimitIsReadAndWrittenOnlyWhenSet) {
  struct limit_case {
    const char* stored;
    int mb;
  };
  // Zero means that no limit is set. A negative value is read as zero, and neither leaves the
  // element with 64 in the saved file.
  const limit_case cases[] = {{"64", 64}, {"-5", 0}, {"0", 0}};
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.stored);
    system_fixture f;
    mkdir(f.env.dir().c_str(), 0700);
    write_file(f.system_file(), std::string(header) +
                                    "<system_config_list>\n  <scrollback_limit_mb>" + c.stored +
                                    "</scrollback_limit_mb>\n</system_config_list>\n");
    f.sys.load_system_config();
    EXPECT_EQ(f.sys.scrollback_limit_mb(), c.mb);
    ASSERT_EQ(f.sys.save_system_config(), 1);
    bool written =
        read_file(f.system_file()).find("  <scrollback_limit_mb>64</scrollback_limit_mb>\n") !=
        std::string::npos;
    EXPECT_EQ(written, c.mb == 64);
  }
}

TEST(SystemConfig, ReconnectAutomaticallyIsOffByDefaultAndWrittenOnlyWhenOn) {
  // The empty string stands for a file without the element.
  for (const char* stored : {"", "1", "0"}) {
    SCOPED_TRACE(stored);
    system_fixture f;
    mkdir(f.env.dir().c_str(), 0700);
    const std::string element = *stored ? std::string("  <reconnect_automatically>") + stored +
                                              "</reconnect_automatically>\n"
                                        : "";
    write_file(f.system_file(), std::string(header) + "<system_config_list>\n" + element +
                                    "</system_config_list>\n");
    f.sys.load_system_config();
    const bool on = std::string(stored) == "1";
    EXPECT_EQ(f.sys.reconnect_automatically(), on ? 1 : 0);
    ASSERT_EQ(f.sys.save_system_config(), 1);
    // Looks for the bare name, so an element with the value 0 would be found too: switching the
    // option off has to remove it from the file.
    EXPECT_EQ(read_file(f.system_file()).find("reconnect_automatically") != std::string::npos, on);
  }
}

// The windows' places and the log file folder: absent in older files (the
// defaults), written last in the record once known, read back as written;
// the folder keeps any bytes, the file only printable ASCII.
TEST(SystemConfig, WindowPlacesAndLogfileFolderSurviveARestart) {
  system_fixture f;
  f.sys.load_system_config();
  EXPECT_FALSE(f.sys.main_window().positioned);
  EXPECT_EQ(f.sys.main_window().width, 0);
  EXPECT_FALSE(f.sys.automap_window().positioned);
  EXPECT_EQ(f.sys.logfile_folder(), "");
  ASSERT_EQ(f.sys.save_system_config(), 1);
  // The one word covers the elements of both windows, since all their names contain it.
  EXPECT_EQ(read_file(f.system_file()).find("window"), std::string::npos);

  kx_window_record main;
  main.positioned = true;
  // A negative place is valid, so the positioned flag, not the sign of x or y, tells whether a
  // place is known.
  main.x = -40;
  main.y = 1100;
  main.width = 900;
  main.height = 700;
  main.maximized = 1;
  kx_window_record map;
  map.positioned = true;
  map.x = 5;
  map.y = 6;
  map.width = 300;  // the map's window sizes itself: not kept
  map.height = 200;
  f.sys.set_main_window(main);
  f.sys.set_automap_window(map);
  // The folder holds an e with an acute accent as the two UTF-8 bytes C3 A9, a blank, a percent
  // sign and angle brackets. The first three are written as percent escapes, the percent sign
  // itself as %25 so that it cannot be taken for the start of one. The brackets are left to the
  // XML escaping.
  const std::string folder = "/home/p\xc3\xa9r 100%/<logs>";
  f.sys.set_logfile_folder(folder);
  ASSERT_EQ(f.sys.save_system_config(), 1);
  const std::string file = read_file(f.system_file());
  // The piece ends with the closing tag of the list, so it also checks that these elements come
  // last and that the map window's size is not written after its place.
  EXPECT_NE(file.find("  <main_window_x>-40</main_window_x>\n"
                      "  <main_window_y>1100</main_window_y>\n"
                      "  <main_window_width>900</main_window_width>\n"
                      "  <main_window_height>700</main_window_height>\n"
                      "  <main_window_maximized>1</main_window_maximized>\n"
                      "  <automap_window_x>5</automap_window_x>\n"
                      "  <automap_window_y>6</automap_window_y>\n"
                      "  <logfile_folder>/home/p%C3%A9r%20100%25/&lt;logs&gt;</logfile_folder>\n"
                      "</system_config_list>\n"),
            std::string::npos)
      << file;

  KxConfig cfg2;
  kx_system_config sys2(cfg2);
  sys2.set_registry_opener([&] { return std::make_unique<kx_memory_config_store>(f.registry); });
  sys2.load_system_config();
  const kx_window_record& m = sys2.main_window();
  EXPECT_TRUE(m.positioned);
  EXPECT_EQ(m.x, -40);
  EXPECT_EQ(m.y, 1100);
  EXPECT_EQ(m.width, 900);
  EXPECT_EQ(m.height, 700);
  EXPECT_EQ(m.maximized, 1);
  EXPECT_TRUE(sys2.automap_window().positioned);
  EXPECT_EQ(sys2.automap_window().x, 5);
  EXPECT_EQ(sys2.automap_window().width, 0);
  EXPECT_EQ(sys2.logfile_folder(), folder);

  // Damaged values: a negative size is no size, a stray '%' no folder; a
  // folder too long for the file is not kept at all.
  write_file(f.system_file(), std::string(header) +
                                  "<system_config_list>\n"
                                  "  <main_window_width>-5</main_window_width>\n"
                                  "  <logfile_folder>/a%zz</logfile_folder>\n"
                                  "</system_config_list>\n");
  KxConfig cfg3;
  kx_system_config sys3(cfg3);
  // Reads only the file, so no store opener is needed.
  sys3.load_system_config_file();
  EXPECT_EQ(sys3.main_window().width, 0);
  EXPECT_FALSE(sys3.main_window().positioned);
  EXPECT_EQ(sys3.logfile_folder(), "");
  // Each of these 400 bytes lies outside ASCII and takes three characters in the file, so the path
  // would grow to 1 + 3 * 400 = 1201. The getter then gives an empty folder, not a shortened path
  // that would name some other one.
  sys3.set_logfile_folder("/" + std::string(400, '\xe9'));
  EXPECT_EQ(sys3.logfile_folder(), "");
}

TEST(SystemConfig, ScreenReaderSettingsLoadWithTheirDefaultsAndRange) {
  struct reader_case {
    const char* elements;
    int mode;
    int lines;
  };
  // A line count out of range falls back to the default and is not moved to the nearest bound: 5
  // and 100001 both give 2000, while 300 is kept. A mode of 3 is read as 1.
  const reader_case cases[] = {
      {"", 0, 2000},  // an older file
      {"<screen_reader_mode>1</screen_reader_mode><screen_reader_lines>300</screen_reader_lines>",
       1, 300},
      {"<screen_reader_mode>3</screen_reader_mode><screen_reader_lines>5</screen_reader_lines>", 1,
       2000},
      {"<screen_reader_lines>100001</screen_reader_lines>", 0, 2000},
  };
  for (const reader_case& c : cases) {
    SCOPED_TRACE(c.elements);
    system_fixture f;
    mkdir(f.env.dir().c_str(), 0700);
    write_file(f.system_file(), std::string(header) + "<system_config_list>\n" + c.elements +
                                    "\n</system_config_list>\n");
    f.sys.load_system_config();
    EXPECT_EQ(f.sys.screen_reader_mode(), c.mode);
    EXPECT_EQ(f.sys.screen_reader_lines(), c.lines);
    // What was loaded is written back and read again.
    ASSERT_EQ(f.sys.save_system_config(), 1);
    KxConfig cfg;
    kx_system_config again(cfg);
    // Goes back to the file itself, so a value that was only corrected in memory would show here.
    again.load_system_config_file();
    EXPECT_EQ(again.screen_reader_mode(), c.mode);
    EXPECT_EQ(again.screen_reader_lines(), c.lines);
  }
}

TEST(SystemConfig, LogFolderLimitDefaultsToOneGigabyteAndIsWrittenOnlyWhenOther) {
  struct limit_case {
    const char* stored;  // null: no element
    int mb;
  };
  // Zero is read as the default, not as no limit. A stored 1024 is accepted, but the next save
  // leaves it out.
  const limit_case cases[] = {{nullptr, 1024}, {"2048", 2048}, {"0", 1024}, {"1024", 1024}};
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    system_fixture f;
    mkdir(f.env.dir().c_str(), 0700);
    const std::string element =
        c.stored ? std::string("  <log_folder_limit_mb>") + c.stored + "</log_folder_limit_mb>\n"
                 : "";
    write_file(f.system_file(), std::string(header) + "<system_config_list>\n" + element +
                                    "</system_config_list>\n");
    f.sys.load_system_config();
    EXPECT_EQ(f.sys.log_folder_limit_mb(), c.mb);
    ASSERT_EQ(f.sys.save_system_config(), 1);
    EXPECT_EQ(read_file(f.system_file()).find("log_folder_limit_mb") != std::string::npos,
              c.mb != 1024);
  }
}

TEST(SystemConfig, SettingChangedThroughSetterSurvivesRestart) {
  config_env env;
  std::map<std::string, std::string> registry;
  // Both halves of the test open stores over this one map; it outlives the first pair of objects,
  // as a user's store outlives the program.
  auto opener = [&] { return std::make_unique<kx_memory_config_store>(registry); };
  {
    KxConfig cfg;
    kx_system_config sys(cfg);
    sys.set_registry_opener(opener);
    sys.load_system_config();
    // The switch has to come before the setters, because they change the current character's
    // record. One save of the system configuration then writes Mo's file as well.
    cfg.switch_character("Mo");
    cfg.set_hint_button_enable(0);
    cfg.set_current_theme(80);
    ASSERT_EQ(sys.save_system_config(), 1);
  }
  KxConfig cfg;
  kx_system_config sys(cfg);
  sys.set_registry_opener(opener);
  sys.load_system_config();
  EXPECT_STREQ(cfg.get_name(), "Mo");
  EXPECT_EQ(cfg.get_hint_button_enable(), 0);
  EXPECT_EQ(cfg.get_current_theme(), 80);
}

TEST(SystemConfig, BadHeaderIsIgnored) {
  // The first line has to be the full header: a missing one, one without the encoding and an empty
  // line are all refused. What follows is well formed, yet none of it is used, so the reminders
  // stay 0 and Ned does not become the current character.
  for (const char* first_line : {"<system_config_list>", "<?xml version=\"1.0\"?>", ""}) {
    SCOPED_TRACE(first_line);
    system_fixture f;
    log_capture log(1);
    mkdir(f.env.dir().c_str(), 0700);
    write_file(f.system_file(),
               std::string(first_line) +
                   "\n<system_config_list>\n  <curr_config>Ned</curr_config>\n"
                   "  <voting_reminders>4</voting_reminders>\n</system_config_list>\n");
    f.sys.load_system_config();
    EXPECT_TRUE(log.contains("Warning in load_system_config_file() - bad XML header, bailing."));
    EXPECT_EQ(f.sys.voting_reminders(), 0);
    ASSERT_NE(f.cfg.current(), nullptr);
    EXPECT_EQ(f.cfg.current()->name, "");
  }
}

// Runs body in a child process; false when it had not ended (with status
// 0) after timeout_ms, the time only a hang takes.
bool ends_in_time(const std::function<void()>& body, int timeout_ms) {
  // The body runs on a copy of the parent's memory. Nothing it changes is seen by the caller, so
  // it has to do its own checks and report a failure through its exit status.
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    body();
    // Unlike exit, _exit runs no exit handlers and does not flush stdio buffers copied from the
    // parent, which could print the parent's output twice.
    _exit(0);
  }
  int status = 0;
  // The child's pidfd becomes readable when it ends: one wait, no polling.
  const int pidfd = (int)syscall(SYS_pidfd_open, child, 0);
  if (pidfd >= 0) {
    struct pollfd p = {pidfd, POLLIN, 0};
    // One means that the child has ended, zero that the time is up. Where no pidfd can be opened,
    // the child is killed and the result is false.
    const int ready = poll(&p, 1, timeout_ms);
    close(pidfd);
    if (ready == 1 && waitpid(child, &status, 0) == child)
      return WIFEXITED(status) && !WEXITSTATUS(status);
  }
  kill(child, SIGKILL);
  // The killed child still has to be waited for, or it would stay behind as a zombie.
  waitpid(child, &status, 0);
  return false;
}

// A FIFO (no writer ever comes) under the system file's or the current
// character's name: the start-up goes on with defaults instead of waiting
// on it for good.
TEST(SystemConfig, FifoUnderASettingsNameIsNotRead) {
  for (bool system_file_is_fifo : {true, false}) {
    SCOPED_TRACE(system_file_is_fifo ? "system file" : "character file");
    system_fixture f;
    mkdir(f.env.dir().c_str(), 0700);
    mkdir((f.env.dir() + "/char_configs").c_str(), 0700);
    if (system_file_is_fifo) {
      // Opening a FIFO for reading normally blocks until some process opens it for writing, which
      // is the hang this test looks for.
      ASSERT_EQ(mkfifo(f.system_file().c_str(), 0600), 0);
    } else {
      write_file(f.system_file(), std::string(header) +
                                      "<system_config_list>\n  <curr_config>Piper</curr_config>\n"
                                      "  <voting_reminders>4</voting_reminders>\n"
                                      "</system_config_list>\n");
      ASSERT_EQ(mkfifo(f.env.char_file("Piper").c_str(), 0600), 0);
    }
    EXPECT_TRUE(ends_in_time(
        [&] {
          // The capture is made in the child because the messages to check are logged there.
          log_capture log(1);
          f.sys.load_system_config();
          if (!f.cfg.current()) _exit(3);
          if (!log.contains("is not a regular file, not read.")) _exit(4);
          // With only the character's file blocked, the system file must still have been read in
          // full. Each check has its own exit status, and any but 0 makes ends_in_time return
          // false.
          if (!system_file_is_fifo && f.sys.voting_reminders() != 4) _exit(5);
        },
        10000));
  }
}

// Links planted under both temporary names point outside the folder; the
// save writes the settings files and leaves the link's target alone.
TEST(SystemConfig, SaveNeverWritesThroughALinkAtTheTemporaryName) {
  system_fixture f;
  f.sys.load_system_config();
  f.cfg.switch_character("Aldric");
  mkdir((f.env.dir() + "/char_configs").c_str(), 0700);
  const std::string outside = f.env.folder().path() + "/outside.txt";
  write_file(outside, "precious\n");
  // The temporary name is the final name with .tmp added, for the system file and for the
  // character's file alike; a save that used other names would pass without testing anything.
  ASSERT_EQ(symlink(outside.c_str(), (f.system_file() + ".tmp").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (f.env.char_file("Aldric") + ".tmp").c_str()), 0);
  ASSERT_EQ(f.sys.save_system_config(), 1);
  EXPECT_EQ(read_file(outside), "precious\n");
  EXPECT_NE(read_file(f.system_file()).find("<curr_config>Aldric</curr_config>"),
            std::string::npos);
  EXPECT_NE(read_file(f.env.char_file("Aldric")).find("<name>Aldric</name>"), std::string::npos);
  struct stat st;
  // lstat looks at the link itself, where stat would follow it to outside.txt. A failure means
  // that nothing is left under the temporary name, neither the link nor a file.
  EXPECT_NE(lstat((f.system_file() + ".tmp").c_str(), &st), 0);
  EXPECT_NE(lstat((f.env.char_file("Aldric") + ".tmp").c_str(), &st), 0);
}

// A system file that cannot be read is kept as vornhold.cfg.bad beside
// the next save, and the player is told once.
TEST(SystemConfig, UnreadableSystemFileIsKeptAsideAndThePlayerTold) {
  // Four ways to be unreadable: an empty file, one without the header line, one cut off inside a
  // tag and one whose outer element has another name.
  for (const std::string& content :
       {std::string(), std::string("<system_config_list>\n"), std::string(header) + "<syst",
        std::string(header) + "<other_list></other_list>\n"}) {
    SCOPED_TRACE(content);
    system_fixture f;
    mkdir(f.env.dir().c_str(), 0700);
    write_file(f.system_file(), content);
    f.sys.load_system_config();
    EXPECT_EQ(read_file(f.system_file() + ".bad"), content);
    const std::vector<std::string> notices = f.cfg.take_player_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "The settings file vornhold.cfg could not be read; it was kept as vornhold.cfg.bad "
              "and the defaults are used instead.");
    ASSERT_EQ(f.sys.save_system_config(), 1);
    // The save writes a fresh system file but must not touch the copy put aside, which is the
    // player's only way back to the old settings.
    EXPECT_EQ(read_file(f.system_file() + ".bad"), content);
    EXPECT_NE(read_file(f.system_file()).find("<system_config_list>"), std::string::npos);
  }
}

// A folder that can be read but not written: its settings are loaded, the
// player is told once that they cannot be saved, and the files stay as
// they were. Root writes through permission bits, so as root the folder
// is made read-only by a read-only bind mount in a private mount
// namespace (in a child process); where neither works the test skips.
TEST(SystemConfig, ReadOnlyFolderIsReadAndThePlayerToldSettingsCannotBeSaved) {
  test_dir appdata;
  const std::string dir = appdata / "Vornhold";
  mkdir(dir.c_str(), 0700);
  mkdir((dir + "/char_configs").c_str(), 0700);
  const std::string system_text = std::string(header) +
                                  "<system_config_list>\n  <curr_config>Ned</curr_config>\n"
                                  "  <voting_reminders>4</voting_reminders>\n"
                                  "</system_config_list>\n";
  const std::string character_text =
      "<single_config>\n  <name>Ned</name>\n  <input_height>72</input_height>\n</single_config>\n";
  write_file(dir + "/vornhold.cfg", system_text);
  write_file(dir + "/char_configs/Ned.cfg", character_text);
  // The child may change its mounts, environment and configuration directory without any effect on
  // the tests that follow.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0) {
      // The order matters: the child first gets its own mount namespace, then its mounts are made
      // private so that nothing spreads to the system's. The folder is bound onto itself because
      // only a mount point can be remounted read-only.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
          mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) ||
          mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr))
        _exit(77);
    } else if (chmod(dir.c_str(), 0555) != 0 || chmod((dir + "/char_configs").c_str(), 0555)) {
      _exit(77);
    }
    scoped_env env("APPDATA", appdata.path().c_str());
    // The environment is changed first, then the remembered directory is dropped, so that the
    // set-up below works from the new APPDATA.
    pelk_client_forget_config_directory();
    if (pelk_client_set_up_config_directory("Vornhold") != 1) _exit(2);
    if (!get_config_directory() || !pelk_config_directory_read_only()) _exit(3);
    KxConfig cfg;
    kx_system_config sys(cfg);
    sys.load_system_config();
    // The 4 comes from the system file and the 72 from Ned.cfg, so both were read in spite of the
    // missing write access.
    if (sys.voting_reminders() != 4 || !cfg.current() || cfg.current()->name != "Ned" ||
        cfg.get_input_height() != 72)
      _exit(4);
    const std::vector<std::string> notices = cfg.take_player_notices();
    if (notices.size() != 1 ||
        notices[0] != "Settings cannot be saved: the settings folder is read-only.")
      _exit(5);
    // A save that could not be done returns 0, where the other tests expect 1.
    if (sys.save_system_config() != 0) _exit(6);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Unlike the bind mount, a chmod made by the child stays on the real folder. Without write
  // permission the files inside could not be deleted.
  chmod(dir.c_str(), 0700);
  chmod((dir + "/char_configs").c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  // Has to come before the check for 0: status 77 means that the test could not be set up, not
  // that it failed.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no way to make a folder read-only here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not set up, 3: not read-only, 4: not loaded, "
                                       "5: not told once, 6: saved";
  EXPECT_EQ(read_file(dir + "/vornhold.cfg"), system_text);
  EXPECT_EQ(read_file(dir + "/char_configs/Ned.cfg"), character_text);
}

TEST(SystemConfig, WithoutStoreOrFileTheClientStillGetsARecord) {
  config_env env;
  KxConfig cfg;
  kx_system_config sys(cfg);
  log_capture log(1);
  sys.load_system_config();  // no opener: the store cannot be opened
  EXPECT_TRUE(log.contains(
      "load_system_config() - abject failure, unable to open wxConfig for 'Vornhold'"));
  EXPECT_TRUE(is_default_uuid(sys.uuid()));
  EXPECT_NE(cfg.current(), nullptr);
  // 48 is the height of a fresh record, so the client can go on with plain defaults.
  EXPECT_EQ(cfg.get_input_height(), 48);
}

TEST(SystemConfig, SetUuid) {
  system_fixture f;
  f.sys.load_system_config();
  const std::string first = f.sys.uuid();
  {
    log_capture log(1);
    // An empty identifier is logged and replaced by a new default one, which differs from the
    // first because its digits are drawn at random.
    f.sys.set_uuid("");
    EXPECT_TRUE(log.contains("Error in set_uuid(), null string?"));
  }
  EXPECT_TRUE(is_default_uuid(f.sys.uuid()));
  EXPECT_NE(f.sys.uuid(), first);
  EXPECT_FALSE(exists(f.system_file()));  // no save

  // 37 characters go in and 33 stay: the 27 up to the last hyphen and six digits. An identifier
  // read from the store is cut to 32 instead.
  f.sys.set_uuid("server-assigned-identifier-0123456789");
  EXPECT_STREQ(f.sys.uuid(), "server-assigned-identifier-012345");  // 33 characters
  // The create time was 0 for a default identifier and is now the current time in seconds; the
  // bound is just a moment well in the past. The last voting time starts at the same moment.
  EXPECT_GT(f.sys.uuid_create_time(), 1600000000);
  EXPECT_EQ(f.sys.last_voting_time(), f.sys.uuid_create_time());
  EXPECT_TRUE(exists(f.system_file()));
  EXPECT_EQ(f.registry["uuid"], "server-assigned-identifier-012345");
  EXPECT_EQ(f.registry["main_uuid_create_time"], std::to_string(f.sys.uuid_create_time()));
}

TEST(SystemConfig, UuidKeepsOnlyPrintableNonBlankAscii) {
  // The identifier is sent in the greeting line: nothing in it may end that
  // line or start another, whether it came from the server or the store.
  {
    system_fixture f;
    f.sys.load_system_config();
    // The blank, the line end, the tab, the control byte and the byte above ASCII are dropped and
    // the rest closes up, so the second line becomes part of one harmless word.
    f.sys.set_uuid("abc def\r\nkxlstatus 1\t\x01\xff");
    EXPECT_STREQ(f.sys.uuid(), "abcdefkxlstatus1");
    f.sys.set_uuid(" \n\t");  // nothing printable: a new default one
    EXPECT_TRUE(is_default_uuid(f.sys.uuid()));
  }
  system_fixture f;
  // The same filter works on a stored value. The 12 characters left are kept as they are, neither
  // filled up to 32 nor replaced by a default.
  f.registry["uuid"] = "0123\n4567 89ab";
  f.sys.load_system_config();
  EXPECT_STREQ(f.sys.uuid(), "0123456789ab");
}

TEST(SystemConfig, DefaultUuidUsesTheRandomSource) {
  system_fixture f;
  uint32_t n = 0;
  // The counter makes the digits predictable: position n shows n modulo 16, so position 15 is f
  // and position 16 is 0 again. The first digit seen is 4 because DFLT takes the places of the
  // first four.
  f.sys.set_random_source([&] { return n++; });
  f.sys.create_default_uuid();
  EXPECT_STREQ(f.sys.uuid(), "DFLT456789abcdef0123456789abcdef");
}

TEST(ConfigStore, IntegerValues) {
  // A key is the prefix, an underscore and the name. The whole text has to be a number that fits
  // an int: 12x, an empty text and 99999999999 all fail. A null prefix is not refused but becomes
  // the text (null) in the key.
  std::map<std::string, std::string> values = {{"main_a", "42"},  {"main_b", "-7"},
                                               {"main_c", "12x"}, {"main_d", ""},
                                               {"(null)_e", "5"}, {"main_f", "99999999999"}};
  kx_memory_config_store store(values);
  struct row {
    const char* prefix;
    const char* name;
    int ok;
    int value;
  } rows[] = {{"main", "a", 1, 42},     {"main", "b", 1, -7}, {"main", "c", 0, 0},
              {"main", "d", 0, 0},      {nullptr, "e", 1, 5}, {"main", "f", 0, 0},
              {"main", "missing", 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    int out = 0;
    EXPECT_EQ(config_read_int(store, r.prefix, r.name, &out), r.ok);
    // A failed read leaves the 0 set above, so callers have to go by the return value to tell it
    // from a stored zero.
    EXPECT_EQ(out, r.value);
  }
  config_write_int(store, "main", "g", -12);
  EXPECT_EQ(values["main_g"], "-12");
  log_capture log(1);
  // The missing prefix is logged as an error, yet the value is still written, under the same
  // (null) key form that a read uses.
  config_write_int(store, nullptr, "h", 3);
  EXPECT_EQ(values["(null)_h"], "3");
  EXPECT_TRUE(log.contains("Error in config_write_int(), NULL prefix?"));
}

}  // namespace
