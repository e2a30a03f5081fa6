// Settings changed by the player in the real client outlive the process:
// changed through their keyboard shortcuts, saved by "//quit", read back and
// applied when the same character logs in after a fresh start.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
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
  if (!std::regex_search(text, m, std::regex("<" + key + ">\\s*(-?[0-9]+)\\s*</" + key + ">")))
    return -1;
  return std::stoi(m[1].str());
}

// Height in pixels of the input line's inside on a screenshot of the
// window: in a column through the empty part of the line, above the popup
// button row's 46 rows and the status bar's 21 rows at the bottom, the run
// of rows just above the lowest run (the line's lower edge).
int input_line_height(const std::string& png) {
  std::string column;
  // One text line per pixel of the column, top to bottom.
  if (e2e::run_tool({"convert", png, "-crop", "1x+300+0", "+repage", "txt:-"}, &column, 20000) != 0)
    return -1;
  std::vector<std::string> colours;
  std::istringstream in(column);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t hash = line.find('#');
    if (hash == std::string::npos) continue;
    colours.push_back(line.substr(hash, line.find(' ', hash) - hash));
  }
  const size_t popup_row = 46, status_bar = 21;
  if (colours.size() <= popup_row + status_bar) return -1;
  colours.resize(colours.size() - popup_row - status_bar);
  size_t i = colours.size();
  while (i > 0 && colours[i - 1] == colours.back()) i--;
  if (i == 0) return -1;
  const std::string inside = colours[i - 1];
  int height = 0;
  for (; i > 0 && colours[i - 1] == inside; i--) height++;
  return height;
}

// Distance in pixels between text lines of the main display on a
// screenshot: rows holding any lit pixel form one band per text line; the
// most common step from one band's top to the next is the line pitch.
int line_pitch(const std::string& png) {
  std::string rows;
  // The display's inside (right of the left column with the docked map and
  // the group display, left of its scrollbar and the hint buttons) made
  // black and white, then each row averaged to one pixel: a single glyph
  // pixel leaves its row above zero at 16 bits.
  if (e2e::run_tool({"convert", png, "-crop", "645x560+215+40", "+repage", "-colorspace", "Gray",
                     "-threshold", "25%", "-scale", "1x560!", "-depth", "16", "txt:-"},
                    &rows, 20000) != 0)
    return -1;
  std::vector<bool> lit;
  std::istringstream in(rows);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int x = 0, y = 0, grey = 0;
    if (sscanf(line.c_str(), "%d,%d: (%d", &x, &y, &grey) == 3) lit.push_back(grey > 0);
  }
  std::vector<int> tops;
  for (size_t y = 1; y < lit.size(); y++)
    if (lit[y] && !lit[y - 1]) tops.push_back((int)y);
  std::map<int, int> steps;
  for (size_t i = 1; i < tops.size(); i++) steps[tops[i] - tops[i - 1]]++;
  int pitch = -1, most = 0;
  for (const auto& st : steps)
    if (st.second > most) pitch = st.first, most = st.second;
  return pitch;
}

// What measure finds on a screenshot once it finds expected, or what it
// found last when it never did within a few seconds (a repaint may lag).
int shown(e2e::session& s, const std::string& name, int (*measure)(const std::string&),
          int expected) {
  int found = -1;
  e2e::wait_until(
      [&] {
        const std::string shot = s.screenshot(name);
        found = shot.empty() ? -1 : measure(shot);
        return found == expected;
      },
      3000);
  return found;
}

// Every key pressed before it has been handled once the answer to "look"
// is on the screen.
void fence(e2e::session& s) {
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(e2e::wait_until([&] { return e2e::count_of(s.transcript(), "Exits:") >= 2; }, 10000))
      << s.transcript();
}

TEST(SettingsEndToEnd, InputLineHeightAndFontSizeSurviveQuitAndRestart) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  ASSERT_TRUE(s.start()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  // Once painted: an input line and text lines to measure.
  const std::string shot = s.screenshot_when("first-default", [](const std::string& png) {
    return input_line_height(png) > 12 && line_pitch(png) > 4;
  });
  ASSERT_FALSE(shot.empty());
  const int default_height = input_line_height(shot);
  const int default_pitch = line_pitch(shot);
  ASSERT_GT(default_height, 12) << shot;
  ASSERT_GT(default_pitch, 4) << shot;

  // Through the player's shortcuts: the input line two steps taller (12
  // pixels each), the font three points bigger.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.key("ctrl+shift+bracketright"));
  ASSERT_TRUE(s.key("ctrl+shift+bracketright"));
  for (int i = 0; i < 3; i++) ASSERT_TRUE(s.key("ctrl+equal"));
  fence(s);
  const int bigger_height = default_height + 24;
  ASSERT_EQ(shown(s, "first-bigger", input_line_height, bigger_height), bigger_height);
  const int bigger_pitch = line_pitch(s.screenshot("first-bigger"));
  ASSERT_GT(bigger_pitch, default_pitch);

  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  const std::string saved = e2e::read_file(char_file(s, "Aldric"));
  ASSERT_FALSE(saved.empty()) << "no character file at " << char_file(s, "Aldric");
  EXPECT_EQ(file_setting(saved, "input_height"), 48 + 24) << saved;
  const int saved_font_size = file_setting(saved, "font_size");
  EXPECT_GE(saved_font_size, 3 + 3) << saved;

  // A fresh process with the same APPDATA: the same character gets both
  // back, on the screen and still in the file.
  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  EXPECT_EQ(shown(s, "second-restored", input_line_height, bigger_height), bigger_height);
  EXPECT_EQ(shown(s, "second-restored", line_pitch, bigger_pitch), bigger_pitch);

  ASSERT_TRUE(s.type("//quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_EQ(s.wait_exit(5000), 0);
  const std::string again = e2e::read_file(char_file(s, "Aldric"));
  EXPECT_EQ(file_setting(again, "input_height"), 48 + 24) << again;
  EXPECT_EQ(file_setting(again, "font_size"), saved_font_size) << again;
}

}  // namespace
