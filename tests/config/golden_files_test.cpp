// The two settings files byte for byte as the client writes them: a
// character file and the system file, kept as data in tests/config/golden/.
// Players keep these files across versions, so any change to how settings
// are declared, loaded or saved must leave both files exactly as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/kx_config.h"
#include "config/system_config.h"
#include "support/xml/xml_writer.h"
#include "tests/config/config_test_util.h"

namespace {

// Needs escaping in the file, and is still a safe file name.
const char* const golden_name = "Ann <&> Bo";

std::string golden_path(const char* file) {
  const char* source = getenv("VH_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/config/golden/" + file;
}

// Every setting away from its default (and inside what a load keeps), fonts
// and popup geometry included.
char_config golden_record() {
  char_config c = unusual_record(golden_name);
  c.button_font = "Sans & Serif 7";
  c.popup_window_list[0].name = "who <&> else";
  return c;
}

std::string file_form(const char_config& c) {
  pelk_xml_string_writer w;
  write_char_config(w, c);
  return w.text();
}

TEST(GoldenFiles, CharacterFileIsWrittenAsBefore) {
  config_env env;
  const std::string golden = read_file(golden_path("character.cfg"));
  ASSERT_FALSE(golden.empty());
  KxConfig cfg;
  ASSERT_EQ(cfg.save(golden_record()), 1);
  EXPECT_EQ(read_file(env.char_file(golden_name)), golden);
}

TEST(GoldenFiles, BothFilesLoadAndSaveBackUnchanged) {
  config_env env;
  const std::string system_golden = read_file(golden_path("system.cfg"));
  const std::string char_golden = read_file(golden_path("character.cfg"));
  ASSERT_FALSE(system_golden.empty());
  ASSERT_FALSE(char_golden.empty());
  mkdir((env.dir() + "/char_configs").c_str(), 0700);
  write_file(env.dir() + "/vornhold.cfg", system_golden);
  write_file(env.char_file(golden_name), char_golden);

  KxConfig cfg;
  kx_system_config sys(cfg);
  sys.load_system_config_file();
  ASSERT_NE(cfg.current(), nullptr);
  EXPECT_EQ(file_form(*cfg.current()), file_form(golden_record()));
  EXPECT_EQ(cfg.get_system_audio(), 0);
  EXPECT_EQ(sys.last_voting_time(), 1700000001);
  EXPECT_EQ(sys.last_voting_reminder_time(), 1700000002);
  EXPECT_EQ(sys.voting_reminders(), 3);
  EXPECT_EQ(sys.scrollback_limit_mb(), 512);
  EXPECT_EQ(sys.log_folder_limit_mb(), 2048);
  EXPECT_EQ(sys.vote_menu_name(15), "Last & <best>");
  EXPECT_EQ(sys.screen_reader_mode(), 1);
  EXPECT_EQ(sys.screen_reader_lines(), 500);

  // Both files are written anew from what was loaded.
  remove((env.dir() + "/vornhold.cfg").c_str());
  remove(env.char_file(golden_name).c_str());
  ASSERT_EQ(sys.save_system_config_file(), 1);
  EXPECT_EQ(read_file(env.dir() + "/vornhold.cfg"), system_golden);
  EXPECT_EQ(read_file(env.char_file(golden_name)), char_golden);
}

}  // namespace
