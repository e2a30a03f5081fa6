// Screen reader mode in the real main frame, in-process under the test
// command's X server: off it builds nothing; on, the game text reaches a
// native text control tick by tick, trimmed to its last lines, the panels
// carry their words as accessible descriptions, and "//status" says them.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/desktop_access.h"
#include "app/main_frame.h"
#include "app/screen_reader.h"
#include "config/system_config.h"
#include "input/input_window.h"
#include "panels/automap_renderer.h"
#include "panels/status_display.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"

namespace {

class ScreenReaderFrame : public frame_test {
 protected:
  void SetUp() override {
    kx_system().set_screen_reader_mode(0);
    make_frame();
    wait_until([&] { return frame_->IsShownOnScreen(); }, 5000);
    settle_events();
  }
  void TearDown() override {
    frame_test::TearDown();
    kx_system().set_screen_reader_mode(0);
  }
  pelk_screen_reader& reader() { return frame_->screen_reader(); }
  void command(const char* text) { frame_->process_command_line(text, 1); }
  void tag(const char* name, const char* data) {
    frame_->session().process_tagged_data(name, data, static_cast<int>(strlen(data)));
  }
  void server_text(const std::string& text) {
    frame_->main_target().display_ansi_text(text.data(), static_cast<int>(text.size()));
  }
  std::string reader_text() {
    wxTextCtrl* t = reader().text_control();
    return t ? std::string(t->GetValue().utf8_str()) : std::string();
  }
  bool reader_shows(const std::string& text) {
    return wait_until([&] { return reader_text().find(text) != std::string::npos; }, 5000);
  }
  bool menu_checked() {
    wxMenuItem* item = frame_->GetMenuBar()->FindItem(PELK_MENU_SCREEN_READER);
    return item && item->IsChecked();
  }
};

TEST_F(ScreenReaderFrame, OffByDefaultThenTheMenuAndTheCommandSwitchIt) {
  EXPECT_FALSE(reader().enabled());
  EXPECT_EQ(reader().text_control(), nullptr);
  EXPECT_FALSE(menu_checked());
  const wxSize input_before = frame_->input_window()->GetSize();

  menu(PELK_MENU_SCREEN_READER);
  ASSERT_NE(reader().text_control(), nullptr);
  EXPECT_TRUE(menu_checked());
  EXPECT_EQ(kx_system().screen_reader_mode(), 1);
  wxTextCtrl* text = reader().text_control();
  EXPECT_TRUE(text->IsShown());
  EXPECT_FALSE(text->IsEditable());
  EXPECT_GE(text->GetSize().GetHeight(), 80);
  // It takes room from the scrollback, not from the input line.
  EXPECT_EQ(frame_->input_window()->GetSize(), input_before);
  EXPECT_LE(text->GetRect().GetBottom(), frame_->input_window()->GetRect().GetTop());

  command("//screenreader off");
  EXPECT_EQ(reader().text_control(), nullptr);
  EXPECT_FALSE(menu_checked());
  EXPECT_EQ(kx_system().screen_reader_mode(), 0);
  command("//screenr on");
  EXPECT_NE(reader().text_control(), nullptr);
  EXPECT_TRUE(reader_shows("Screen reader mode is on"));
}

TEST_F(ScreenReaderFrame, GameTextArrivesInTheControlTrimmedToItsLastLines) {
  // What the scrollback showed before comes first.
  server_text(
      "\nShown before, in a line long enough to be wrapped by the scrollback at its width " +
      std::string(300, 'x') + "\nand a prompt> ");
  command("//screenreader on");
  ASSERT_NE(reader().text_control(), nullptr);
  // The wrapped line whole; the prompt's line, which the echoed command
  // ended, whole too.
  EXPECT_TRUE(reader_shows(
      "Shown before, in a line long enough to be wrapped by the scrollback at its width " +
      std::string(300, 'x') + "\nand a prompt> \n"));
  EXPECT_TRUE(reader_shows(">//screenreader on<\n"));
  server_text("\x1b[1;32mYou are in the Town Square.\x1b[0m\nA fountain splashes.\nWhat now? ");
  EXPECT_TRUE(reader_shows("You are in the Town Square.\nA fountain splashes.\nWhat now? "));

  // More than the control keeps, in one go: it holds the last 2,000.
  std::string flood;
  for (int i = 1; i <= 2500; i++) flood += "\nflood line " + std::to_string(i);
  server_text(flood + "\n");
  ASSERT_TRUE(reader_shows("flood line 2500\n"));
  const std::string shown = reader_text();
  EXPECT_EQ(shown.find("flood line 500\n"), std::string::npos);
  EXPECT_EQ(shown.rfind("flood line 501\n", 0), 0u);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2000);

  // A cleared scrollback empties the control too.
  command("//clear");
  EXPECT_TRUE(wait_until([&] { return reader_text().find("flood") == std::string::npos; }, 5000));
}

TEST_F(ScreenReaderFrame, PanelsCarryTheirWordsAndStatusSaysThemAll) {
  command("//screenreader on");
  tag("hp", "80 120 40 100 90 110");
  tag("areaname", "Sunny Clearing");
  wxWindow* vitals = frame_->status_panels().status_display();
  ASSERT_NE(vitals, nullptr);
  EXPECT_TRUE(wait_until(
      [&] {
        return std::string(pelk_accessible_description(vitals)) ==
               "Health 80 of 120, mana 40 of 100, movement 90 of 110";
      },
      5000));
  // Updated when the values change; the server's bytes become UTF-8.
  tag("hp", "75 120 40 100 90 110");
  tag("enemyhp", "60 a caf\xe9 rat");
  EXPECT_TRUE(wait_until(
      [&] {
        return std::string(pelk_accessible_description(vitals)) ==
               "Health 75 of 120, mana 40 of 100, movement 90 of 110, enemy a caf\xc3\xa9 rat at "
               "60 percent";
      },
      5000))
      << pelk_accessible_description(vitals);

  command("//status");
  EXPECT_TRUE(
      reader_shows("Health 75 of 120, mana 40 of 100, movement 90 of 110, enemy a caf\xc3\xa9 "
                   "rat at 60 percent\nNo group\n"));
  EXPECT_TRUE(reader_shows("Ping not measured yet"));
}

}  // namespace
