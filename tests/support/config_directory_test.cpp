/*
 * Checks how the process-wide config directory is chosen, created, probed for writing and logged,
 * using environment variables that point into a temporary directory. The path is shared state that
 * is set once, so the fixture forgets it around each test; otherwise a later set-up would only be
 * logged as an attempted change. The return value and the stored path are separate results: no
 * application-data folder gives 0, while a directory that cannot be used gives 1 and leaves the
 * path null.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/config_directory.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

class config_directory_test : public ::testing::Test {
 protected:
  void SetUp() override { pelk_client_forget_config_directory(); }
  void TearDown() override { pelk_client_forget_config_directory(); }
};

TEST_F(config_directory_test, CreatedPrivateUnderAppdata) {
  test_dir dir;
  scoped_env appdata("APPDATA", (dir / "roaming").c_str());
  log_capture log;
  EXPECT_EQ(get_config_directory(), nullptr);
  EXPECT_EQ(pelk_client_set_up_config_directory("Vornhold"), 1);
  std::string expected = dir / "roaming/Vornhold";
  ASSERT_NE(get_config_directory(), nullptr);
  EXPECT_EQ(std::string(get_config_directory()), expected);
  struct stat st;
  ASSERT_EQ(stat(expected.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mode is compared exactly, so any permission bit for group or others fails the test.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(exists(expected + "/xx-rw-test.qqq"));
  EXPECT_TRUE(log.contains("Checking config directory: " + expected + "\n"));
  EXPECT_TRUE(log.contains("pelk_client_set_up_config_directory() - got final config directory '" +
                           expected + "'\n"));

  // A second set-up is reported, with the old path.
  EXPECT_EQ(pelk_client_set_up_config_directory("Other"), 1);
  EXPECT_TRUE(log.contains(
      "Error in pelk_client_set_up_config_directory(), attempt to change config directory path after initial "
      "configuration.\n"));
  EXPECT_TRUE(log.contains("Old path '" + expected + "', new base name 'Other'\n"));
}

TEST_F(config_directory_test, FallsBackToXdgConfigHome) {
  test_dir dir;
  scoped_env appdata("APPDATA", nullptr);
  // With APPDATA unset the base comes from this variable, and the name is joined directly below
  // it.
  scoped_env xdg("XDG_CONFIG_HOME", dir.path().c_str());
  EXPECT_EQ(pelk_client_set_up_config_directory("Vornhold"), 1);
  EXPECT_EQ(std::string(get_config_directory()), dir / "Vornhold");
}

TEST_F(config_directory_test, NoApplicationDataFolderIsFatal) {
  scoped_env appdata("APPDATA", nullptr);
  scoped_env xdg("XDG_CONFIG_HOME", nullptr);
  // HOME is cleared as well, so no fallback built on it can supply a folder.
  scoped_env home("HOME", nullptr);
  log_capture log;
  EXPECT_EQ(pelk_client_set_up_config_directory("Vornhold"), 0);
  EXPECT_EQ(get_config_directory(), nullptr);
  EXPECT_TRUE(log.contains(
      "Error in pelk_client_set_up_config_directory(), no usable application-data folder"));
  EXPECT_EQ(pelk_client_set_up_config_directory(nullptr), 0);
}

TEST_F(config_directory_test, UnusableDirectoryLeavesItUnsetButGoesOn) {
  test_dir dir;
  // A plain file stands where the parent folder should be. Creating a folder below it fails even
  // for root, which removing permissions would not ensure.
  write_file(dir / "blocker", "a file, not a folder");
  scoped_env appdata("APPDATA", (dir / "blocker").c_str());
  log_capture log;
  EXPECT_EQ(pelk_client_set_up_config_directory("Vornhold"), 1);
  EXPECT_EQ(get_config_directory(), nullptr);
  EXPECT_TRUE(
      log.contains("Checking config directory: " + dir.path() + "/blocker/Vornhold [FAIL]\n"));
  EXPECT_TRUE(log.contains(
      "Warning in pelk_client_set_up_config_directory(), unable to create 'Vornhold'"));
  EXPECT_TRUE(log.contains("got final config directory '(null)'\n"));
}

}  // namespace
