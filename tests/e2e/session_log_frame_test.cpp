// The session log in the real main frame, in-process: the Preferences items
// switch it and its format, and File > Open Log Folder hands the folder to
// the desktop's opener (a recording xdg-open first on PATH).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wx/menu.h>
#include <wx/wx.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "support/config_directory.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"

namespace {

// A file that cannot be opened reads as an empty string, so the waits below can poll a path before
// anything has been written there.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The size test has to come first: with a shorter s the subtraction would wrap round and compare
// would throw.
bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && !s.compare(s.size() - end.size(), end.size(), end);
}

// File > Open Log Folder (its id in the frame's menus).
constexpr int menu_open_log_folder = 173;

class SessionLogFrame : public frame_test {
 protected:
  // Hides the base class's static set-up, so it calls that first; APPDATA must be set by then, as
  // dir_ is built straight from it.
  static void SetUpTestSuite() {
    frame_test::SetUpTestSuite();
    dir_ = getenv("APPDATA");
    ASSERT_EQ(pelk_client_set_up_config_directory("Vornhold"), 1);
  }
  static void TearDownTestSuite() { pelk_client_forget_config_directory(); }
  void SetUp() override {
    // The settings are shared by the whole process, so they are reset before the frame is built
    // from them.
    kx_config().reset_to_defaults();
    make_frame(wxPoint(0, 0));
    wait_until([&] { return frame_->IsShownOnScreen(); }, 5000);
    settle_events();
  }
  pelk_session_log& log() { return frame_->session_logging().log(); }

  static std::string dir_;
};
std::string SessionLogFrame::dir_;

TEST_F(SessionLogFrame, PreferencesItemsSwitchTheLogAndItsFormat) {
  wxMenuBar* bar = frame_->GetMenuBar();
  EXPECT_FALSE(bar->IsChecked(KX_MENU_LOG_SESSIONS));
  EXPECT_TRUE(bar->IsChecked(KX_MENU_LOG_FORMAT_TEXT));
  EXPECT_FALSE(log().active());

  menu(KX_MENU_LOG_SESSIONS);
  EXPECT_TRUE(bar->IsChecked(KX_MENU_LOG_SESSIONS));
  ASSERT_TRUE(wait_until([&] { return log().active(); }, 3000));
  const std::string folder = dir_ + "/Vornhold/logs/unknown/";
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(log().path().rfind(folder, 0), 0u) << log().path();
  EXPECT_TRUE(ends_with(log().path(), ".txt")) << log().path();
  // The newline in front ends any line still open and the last one ends this line, so the search
  // below finds it standing alone.
  frame_->main_target().add_text("\nshown as text\n");
  log().flush();
  EXPECT_NE(read_all(log().path()).find("\nshown as text\n"), std::string::npos);

  menu(KX_MENU_LOG_FORMAT_HTML);
  EXPECT_TRUE(bar->IsChecked(KX_MENU_LOG_FORMAT_HTML));
  EXPECT_EQ(kx_config().get_log_format(), 1);
  // Until the path changes, reading it would give the text file and not the page.
  ASSERT_TRUE(wait_until([&] { return ends_with(log().path(), ".html"); }, 3000));
  frame_->main_target().add_text("\nshown on a page\n");
  log().flush();
  EXPECT_NE(read_all(log().path()).find(">shown on a page</span>\n"), std::string::npos);

  menu(KX_MENU_LOG_SESSIONS);
  EXPECT_FALSE(bar->IsChecked(KX_MENU_LOG_SESSIONS));
  EXPECT_TRUE(wait_until([&] { return !log().active(); }, 3000));
}

TEST_F(SessionLogFrame, OpenLogFolderHandsTheFolderToTheOpener) {
  const std::string bin = dir_ + "/bin", opened = dir_ + "/opened.txt";
  mkdir(bin.c_str(), 0700);
  std::ofstream(bin + "/xdg-open")
      << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + opened + "'\n";
  chmod((bin + "/xdg-open").c_str(), 0700);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  menu(menu_open_log_folder);
  const std::string expected = "1|file://" + dir_ + "/Vornhold/logs\n";
  // EXPECT and not ASSERT here and below, since a failure must still reach the line that restores
  // PATH.
  EXPECT_TRUE(wait_until([&] { return read_all(opened) == expected; }, 5000)) << read_all(opened);
  struct stat st;
  EXPECT_TRUE(stat((dir_ + "/Vornhold/logs").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
