// A setting changed by the player in the real client outlives the process:
// changed through its keyboard shortcut, saved by "//quit", read back and
// applied when the same character logs in after a fresh start.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

// The character file the client keeps for name under APPDATA.
std::string char_file(const e2e::session& s, const std::string& name) {
  return s.dir() + "/appdata/Vornhold/char_configs/" + name + ".cfg";
}

// The value of one setting in a character file; -1 when absent.
int file_setting(const std::string& text, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("<" + key + ">\\s*(-?[0-9]+)\\s*</" + key + ">"))) return -1;
  return std::stoi(m[1].str());
}

// Height in pixels of the input line's inside on a screenshot of the
// window: in a column through the empty part of the line, the run of rows
// just above the run at the very bottom (the line's lower edge).
int input_line_height(const std::string& png) {
  std::string column;
  // One text line per pixel of the column, top to bottom.
  if (e2e::run_tool({"convert", png, "-crop", "1x+300+0", "+repage", "txt:-"}, &column, 20000) != 0) return -1;
  std::vector<std::string> colours;
  std::istringstream in(column);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t hash = line.find('#');
    if (hash == std::string::npos) continue;
    colours.push_back(line.substr(hash, line.find(' ', hash) - hash));
  }
  size_t i = colours.size();
  while (i > 0 && colours[i - 1] == colours.back()) i--;
  if (i == 0) return -1;
  const std::string inside = colours[i - 1];
  int height = 0;
  for (; i > 0 && colours[i - 1] == inside; i--) height++;
  return height;
}

// The input line's height once the window shows expected, or what it
// showed last when it never did within a few seconds (a repaint may lag).
int shown_height(e2e::session& s, const std::string& name, int expected) {
  int height = -1;
  e2e::wait_until(
      [&] {
        const std::string shot = s.screenshot(name);
        height = shot.empty() ? -1 : input_line_height(shot);
        return height == expected;
      },
      3000);
  return height;
}

// Every key typed before it has been handled once the server saw "look".
void fence(e2e::session& s) {
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(e2e::wait_until([&] { return e2e::count_of(s.transcript(), "Exits:") >= 2; }, 10000))
      << s.transcript();
}

TEST(SettingsEndToEnd, InputLineHeightSurvivesQuitAndRestart) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  ASSERT_TRUE(s.start()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  e2e::wait_until([] { return false; }, 300);
  std::string shot = s.screenshot("first-default");
  ASSERT_FALSE(shot.empty());
  const int default_height = input_line_height(shot);
  ASSERT_GT(default_height, 12) << shot;

  // Two steps bigger through the player's shortcut.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.key("ctrl+shift+bracketright"));
  ASSERT_TRUE(s.key("ctrl+shift+bracketright"));
  fence(s);
  // Two shortcut presses are 24 pixels (the line grows 12 per step).
  const int bigger_height = default_height + 24;
  ASSERT_EQ(shown_height(s, "first-bigger", bigger_height), bigger_height);

  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  const std::string saved = e2e::read_file(char_file(s, "Aldric"));
  ASSERT_FALSE(saved.empty()) << "no character file at " << char_file(s, "Aldric");
  EXPECT_EQ(file_setting(saved, "input_height"), 48 + 24) << saved;

  // A fresh process with the same APPDATA: the same character gets the
  // height back, on the screen and still in the file.
  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  EXPECT_EQ(shown_height(s, "second-restored", bigger_height), bigger_height);

  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  EXPECT_EQ(file_setting(e2e::read_file(char_file(s, "Aldric")), "input_height"), 48 + 24);
}

}  // namespace
