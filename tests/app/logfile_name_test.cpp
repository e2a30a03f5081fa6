// The name and folder File > Save Logfile suggests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/core/logfile_name.h"
#include "tests/support/test_dir.h"

namespace {

// The name is built as vornhold, character, date and extension, joined by hyphens, with month and
// day padded to two digits. An empty character drops out together with its hyphen. Unsuitable
// characters are replaced byte by byte, so the two-byte letter, tab and newline after Ren give
// four underscores, and a long name is cut to 40 characters.
TEST(LogfileName, CharacterDayAndFilter) {
  struct row {
    const char* character;
    int filter;
    const char* want;
  };
  const row rows[] = {
      {"Tester", PELK_LOGFILE_HTML, "vornhold-Tester-2027-01-03.html"},
      {"Tester", PELK_LOGFILE_TEXT, "vornhold-Tester-2027-01-03.txt"},
      {"", PELK_LOGFILE_HTML, "vornhold-2027-01-03.html"},
      {"../etc/pass wd", PELK_LOGFILE_TEXT, "vornhold-___etc_pass_wd-2027-01-03.txt"},
      {"Ren\xc3\xa9\t\n", PELK_LOGFILE_HTML, "vornhold-Ren____-2027-01-03.html"},
      {"AVeryLongNameThatNoGameWouldEverGiveAPlayer", PELK_LOGFILE_HTML,
       "vornhold-AVeryLongNameThatNoGameWouldEverGiveAPla-2027-01-03.html"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.character);
    EXPECT_EQ(pelk_logfile_name(r.character, 2027, 1, 3, r.filter), r.want);
  }
}

// The extension is matched without regard to case, and .htm counts as HTML. A name with no
// extension, an unknown one, or nothing before the dot comes back unchanged.
TEST(LogfileName, OtherFilterSwapsOnlyAKnownExtension) {
  struct row {
    const char* name;
    int filter;
    const char* want;
  };
  const row rows[] = {
      {"vornhold-Tester-2027-01-03.html", PELK_LOGFILE_TEXT, "vornhold-Tester-2027-01-03.txt"},
      {"vornhold-Tester-2027-01-03.txt", PELK_LOGFILE_HTML, "vornhold-Tester-2027-01-03.html"},
      {"old.HTM", PELK_LOGFILE_TEXT, "old.txt"},
      {"same.txt", PELK_LOGFILE_TEXT, "same.txt"},
      {"notes", PELK_LOGFILE_TEXT, "notes"},
      {"archive.tar", PELK_LOGFILE_HTML, "archive.tar"},
      {".txt", PELK_LOGFILE_HTML, ".txt"},
      {"", PELK_LOGFILE_HTML, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(pelk_logfile_name_for_filter(r.name, r.filter), r.want);
  }
}

TEST(LogfileName, StartFolderIsTheFirstThatExists) {
  test_dir dir;
  // Only the paths are made here; last does not exist until the mkdir further down, so the first
  // check has to fall through to docs.
  const std::string last = dir / "last", docs = dir / "Documents", home = dir.path();
  mkdir(docs.c_str(), 0700);
  std::ofstream(dir / "a-file") << "x";
  EXPECT_EQ(pelk_logfile_start_folder(last, docs, home), docs);  // last one removed since
  mkdir(last.c_str(), 0700);
  EXPECT_EQ(pelk_logfile_start_folder(last, docs, home), last);
  EXPECT_EQ(pelk_logfile_start_folder("", docs, home), docs);
  // A regular file does not count as a folder although it exists, so the choice moves on to home.
  EXPECT_EQ(pelk_logfile_start_folder(dir / "a-file", dir / "none", home), home);
  // With no usable folder the result is empty.
  EXPECT_EQ(pelk_logfile_start_folder("", "", dir / "none"), "");
}

// The path is cut at its last slash, except that a file directly under the root keeps the slash. A
// bare name gives an empty folder, which pelk_logfile_start_folder passes over.
TEST(LogfileName, FolderOfTheChosenPath) {
  EXPECT_EQ(pelk_logfile_folder_of("/home/p/logs/x.html"), "/home/p/logs");
  EXPECT_EQ(pelk_logfile_folder_of("/x.html"), "/");
  EXPECT_EQ(pelk_logfile_folder_of("x.html"), "");
}

}  // namespace
