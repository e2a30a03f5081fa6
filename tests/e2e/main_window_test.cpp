// The main window in-process under the test command's X server: layout of
// each mode read from the real windows, the logo corner, the confirmation
// dialogs, the web items with a recording opener, and the background as it
// reaches the screen. The game server address is a closed loopback port.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/spinctrl.h>
#include <wx/wx.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "app/core/layout.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/ansi_display.h"
#include "display/ansi_palette.h"
#include "display/textctrl.h"
#include "input/input_window.h"
#include "panels/font.h"
#include "panels/group_display.h"
#include "panels/images.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "support/config_directory.h"
#include "support/platform.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class MainWindowTest : public frame_test {
 protected:
  static void SetUpTestSuite() {
    wxInitAllImageHandlers();
    frame_test::SetUpTestSuite();
    if (const char* dir = getenv("APPDATA")) dir_ = dir;
    setenv("VORNHOLD_TRANSCRIPT", (dir_ + "/transcript.txt").c_str(), 1);
    setenv("VORNHOLD_WEB_SERVER", "www.example.test", 1);
    setenv("VORNHOLD_REFERENCE_SERVER", "ref.example.test", 1);
    load_builtin_images();
  }
  void SetUp() override {
    kx_config().reset_to_defaults();
    // As the application starts: the themes of the settings.
    switch_themes(kx_config().get_current_theme(), kx_config().get_current_background_theme());
    make_frame(wxPoint(0, 0));
    wait_until([&] { return frame_->IsShownOnScreen(); }, 5000);
    settle_events();
  }
  wxWindow* main_display() { return frame_->FindWindow("main display"); }
  // The recording opener: a script named xdg-open first on PATH that
  // writes its arguments, or exits with a failure.
  void install_opener(bool fails) {
    const std::string bin = dir_ + "/bin";
    mkdir(bin.c_str(), 0700);
    opened_ = dir_ + "/opened.txt";
    remove(opened_.c_str());
    std::ofstream(bin + "/xdg-open")
        << (fails ? "#!/bin/sh\nexit 4\n"
                  : "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + opened_ + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0700);
    static std::string old_path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  }
  // Everything shown on the main display (all frames of this test run).
  std::string transcript() { return read_all(dir_ + "/transcript.txt"); }

  static std::string dir_;
  std::string opened_;
};
std::string MainWindowTest::dir_;

TEST_F(MainWindowTest, EachLayoutModeFromTheRealWindowsWithTheLogoInItsCorner) {
  // The panels that exist take their rectangles by the layout rules: the
  // left column (group display) in modes 1 and 2, then from the bottom the
  // status bar, the input line and the vitals rows; the display gets the
  // rest. Expected values are the rules' arithmetic, read back from the
  // real windows. The map and the button rows are off here (their places
  // are the layout's unit tests and their own frame tests).
  struct {
    int mode, width, height, input_height;
    int status_bar, hp, exp, enemy, group;
  } cases[] = {
      {0, 900, 600, 48, 1, 1, 1, 1, 1},  {1, 900, 600, 60, 1, 1, 0, 0, 1},
      {2, 900, 600, 24, 0, 0, 0, 0, 1},  {1, 1300, 800, 48, 1, 0, 1, 1, 0},
      {2, 640, 480, 100, 0, 1, 0, 1, 0}, {2, 984, 728, 48, 1, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    KxConfig& k = kx_config();
    k.set_current_layout(c.mode);
    k.set_input_height(c.input_height);
    k.set_status_bar(c.status_bar);
    k.set_hpbar_enable(c.hp);
    k.set_exp_display(c.exp);
    k.set_enemy_hpbar_enable(c.enemy);
    k.set_group_status_display(c.group);
    k.set_automap_display(0);
    k.set_hint_button_enable(0);
    k.set_direction_button_enable(0);
    k.set_popup_display(0);
    k.set_fkey_button_display(0);
    resize_client(c.width, c.height);
    frame_->layout_windows();
    frame_->Refresh();
    frame_->Update();
    settle_events();
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " " << c.width << "x" << c.height << " group " << c.group);
    const int left = c.mode != 0 && c.group ? 164 : 0;
    const int w = c.width - left;
    int bottom = c.height;
    if (c.status_bar) {
      bottom -= 21;
      EXPECT_EQ(frame_->status_panels().status_bar()->GetRect(), wxRect(left, bottom, w, 21));
    }
    bottom -= c.input_height;
    EXPECT_EQ(frame_->input_window()->GetRect(), wxRect(left, bottom, w, c.input_height));
    const int vitals = c.hp && c.enemy ? 42 : (c.hp || c.exp || c.enemy) ? 21 : 0;
    if (vitals) {
      bottom -= vitals;
      EXPECT_EQ(frame_->status_panels().status_display()->GetRect(),
                wxRect(left, bottom, w, vitals));
    }
    ASSERT_NE(main_display(), nullptr);
    EXPECT_EQ(main_display()->GetRect(), wxRect(left, 0, w, bottom));
    if (left) {
      const int gh = std::max(1, frame_->status_panels().group_display()->preferred_height());
      const int gy = c.mode == 1 ? 2 : c.height - 2 - gh;
      EXPECT_EQ(frame_->status_panels().group_display()->GetRect(), wxRect(2, gy, 160, gh));
    }

    // The logo rectangle: image over the address, in the mode's corner.
    const wxRect logo = frame_->background_logo().logo_rect();
    EXPECT_GE(logo.width, pelk_logo_image().GetWidth());
    EXPECT_GT(logo.height, pelk_logo_image().GetHeight());
    const wxPoint corner = c.mode == 2   ? wxPoint(0, 0)
                           : c.mode == 1 ? wxPoint(0, c.height - logo.height)
                                         : wxPoint(c.width - logo.width, c.height - logo.height);
    EXPECT_EQ(logo.GetTopLeft(), corner);
  }
}

TEST_F(MainWindowTest, BackgroundGrowsByTheRuleAndOnlyWhenOutgrown) {
  resize_client(984, 728);
  EXPECT_EQ(frame_->background_logo().background().width(), 1024);
  EXPECT_EQ(frame_->background_logo().background().height(), 768);
  const pelk_bitmap* first = frame_->background_logo().background().bitmap();
  resize_client(1000, 740);
  EXPECT_EQ(frame_->background_logo().background().bitmap(), first);
  resize_client(1281, 740);
  EXPECT_EQ(frame_->background_logo().background().width(), 1536);
  EXPECT_EQ(frame_->background_logo().background().height(), 1024);
}

// What the X server shows of the frame's client area, from a screenshot.
wxImage screen_of(wxWindow* w) {
  const std::string shot = "/tmp/vh-mainwin-shot.png";
  if (system(("import -window root " + shot + " 2>/dev/null").c_str()) != 0) return wxImage();
  wxImage all(shot, wxBITMAP_TYPE_PNG);
  remove(shot.c_str());
  if (!all.IsOk()) return wxImage();
  const wxPoint origin = w->ClientToScreen(wxPoint(0, 0));
  const wxSize size = w->GetClientSize();
  return all.GetSubImage(wxRect(origin, size));
}

std::set<uint32_t> colours(const wxImage& image) {
  std::set<uint32_t> seen;
  const unsigned char* p = image.GetData();
  for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; i++, p += 3)
    seen.insert((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
  return seen;
}

TEST_F(MainWindowTest, ThemeAndStyleItemsChangeWhatTheScreenShows) {
  if (system("import -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick import missing";
  // Uncover the background: the panels would hide it.
  for (wxWindow* child : frame_->GetChildren())
    if (!child->IsTopLevel()) child->Hide();
  auto shown = [&] {
    frame_->Refresh();
    frame_->Update();
    settle_events();  // painted and on the X server before the screenshot
    return screen_of(frame_);
  };
  frame_->run_menu_command(54);  // None: black, plus the logo and address
  const wxImage none = shown();
  ASSERT_TRUE(none.IsOk());
  // Away from the logo (mode 2: top left), nothing but black.
  EXPECT_EQ(colours(none.GetSubImage(wxRect(400, 300, 200, 200))), std::set<uint32_t>{0});

  frame_->run_menu_command(55);  // Solid: the darkest colour of the theme
  const pelk_color dark = active_background_theme().colors[2];
  EXPECT_EQ(colours(shown().GetSubImage(wxRect(400, 300, 200, 200))),
            std::set<uint32_t>{uint32_t(dark.r << 16 | dark.g << 8 | dark.b)});

  frame_->run_menu_command(57);  // Maze2 in the Red background theme
  const wxImage red = shown();
  frame_->run_menu_command(44);  // Background Colors / Grey
  EXPECT_EQ(kx_config().get_current_background_theme(), 90);
  const wxImage grey = shown();
  const pelk_color mid = active_background_theme().colors[1];
  EXPECT_NE(colours(red), colours(grey));
  EXPECT_TRUE(colours(grey).count(uint32_t(mid.r << 16 | mid.g << 8 | mid.b)));
  EXPECT_TRUE(frame_->GetMenuBar()->IsChecked(44));
  EXPECT_TRUE(frame_->GetMenuBar()->IsChecked(57));
}

TEST_F(MainWindowTest, BackgroundShowsWhereThePanelsLeaveRoom) {
  if (system("import -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick import missing";
  // Mode 2's left column is wider than the group display in it: the
  // background shows between the logo and the display and at its sides,
  // while the panels' own repaints must not copy it over them.
  kx_config().set_current_layout(2);
  kx_config().set_group_status_display(1);
  frame_->run_menu_command(55);  // Solid
  resize_client(900, 600);
  frame_->layout_windows();
  frame_->Refresh();
  frame_->Update();
  settle_events();  // painted and on the X server before the screenshot
  const wxImage screen = screen_of(frame_);
  ASSERT_TRUE(screen.IsOk());
  const pelk_color dark = active_background_theme().colors[2];
  const std::set<uint32_t> solid = {uint32_t(dark.r << 16 | dark.g << 8 | dark.b)};
  const wxRect g = frame_->status_panels().group_display()->GetRect();
  const wxRect logo = frame_->background_logo().logo_rect();
  ASSERT_GT(g.y, logo.GetBottom() + 4);
  EXPECT_EQ(colours(screen.GetSubImage(wxRect(0, g.y, g.x, g.height))), solid);
  EXPECT_EQ(
      colours(screen.GetSubImage(wxRect(0, logo.GetBottom() + 2, 164, g.y - logo.GetBottom() - 3))),
      solid);
  EXPECT_EQ(colours(screen.GetSubImage(main_display()->GetRect())).count(*solid.begin()), 0u);
}

TEST_F(MainWindowTest, MenuCommandsShowTheirEffect) {
  auto* display = dynamic_cast<pelk_ansi_display*>(main_display());
  ASSERT_NE(display, nullptr);
  pelk_textctrl* text = display->text_control();
  KxConfig& k = kx_config();
  wxMenuBar* menus = frame_->GetMenuBar();
  int height_before = 0;
  const pelk_background_theme& red = *background_theme_for_value(2);
  auto background_has = [&](pelk_color c) {
    const pelk_bitmap& b = *frame_->background_logo().background().bitmap();
    const uint32_t want = pelk_bitmap::pack(c.r, c.g, c.b);
    return std::find(b.pixels(), b.pixels() + size_t(b.GetWidth()) * b.GetHeight(), want) !=
           b.pixels() + size_t(b.GetWidth()) * b.GetHeight();
  };
  const struct {
    int id;
    const char* name;
    std::function<void()> before, after;
  } cases[] = {
      {6, "Clear Scrollback",
       [&] {
         for (int i = 0; i < 300; i++) frame_->session().show_text("a line of the game\n");
         settle_events();
         EXPECT_GT(text->last_line(), 250);
       },
       [&] {
         // Only the notice is left.
         EXPECT_LT(text->last_line(), 8);
         EXPECT_NE(transcript().find("Scrollback cleared."), std::string::npos);
       }},
      {35, "Use Default Preferences",
       [&] {
         frame_->run_menu_command(7);  // Embedded: the group display over the scrollback
         k.set_local_echo(0);
         EXPECT_EQ(main_display()->GetRect().x, 0);
       },
       [&] {
         // Back to "Left Bottom": the scrollback right of the left column
         // (map and group display) and the group display in it.
         EXPECT_EQ(k.get_current_layout(), 2);
         EXPECT_TRUE(menus->IsChecked(9));
         EXPECT_EQ(k.get_local_echo(), 1);
         EXPECT_GE(main_display()->GetRect().x, 164);
         EXPECT_EQ(frame_->status_panels().group_display()->GetParent(), frame_);
       }},
      {60, "Default Color/Background",
       [&] {
         frame_->run_menu_command(44);  // Background Colors / Grey
         frame_->run_menu_command(47);  // Button Colors / Yellow
         frame_->run_menu_command(54);  // None
         EXPECT_FALSE(background_has(red.colors[1]));
       },
       [&] {
         EXPECT_EQ(k.get_current_theme(), 1);
         EXPECT_EQ(k.get_current_background_theme(), 2);
         EXPECT_EQ(k.get_theme_bg_setting(), 3);
         for (int id : {36, 51, 57}) EXPECT_TRUE(menus->IsChecked(id)) << id;
         // Redrawn as a Red maze.
         EXPECT_EQ(&active_background_theme(), &red);
         EXPECT_TRUE(background_has(red.colors[0]));
         EXPECT_TRUE(background_has(red.colors[1]));
       }},
      {33, "Compact Font",
       [&] {
         k.set_compact_mode(0);
         height_before = text->font_height();
       },
       [&] {
         EXPECT_EQ(k.get_compact_mode(), 1);
         EXPECT_TRUE(menus->IsChecked(33));
         EXPECT_EQ(text->font_height(), height_before - 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    frame_->run_menu_command(c.id);
    settle_events();
    c.after();
  }
}

TEST_F(MainWindowTest, FontColorItemsSelectThePaletteForNewText) {
  const struct {
    int id;
    int scheme;
    const char* name;
  } cases[] = {{62, PALETTE_ZMUD, "ZMud-style"},
               {63, PALETTE_GMUD, "GMud-style"},
               {64, PALETTE_BRIGHT, "bright"},
               {61, PALETTE_DEFAULT, "default"}};
  for (const auto& c : cases) {
    frame_->run_menu_command(c.id);
    EXPECT_EQ(ansi_current_palette(), ansi_palette_table(c.scheme)) << c.name;
    EXPECT_EQ(kx_config().get_font_colors_setting(), c.scheme);
    EXPECT_NE(
        transcript().find(std::string("Future text will now use ") + c.name + " ansi colors."),
        std::string::npos)
        << c.name;
  }
}

TEST_F(MainWindowTest, DialogsAreCentredReusedAndHideWithoutActingWhenDisconnected) {
  const struct {
    pelk_dialog_kind kind;
    const char* title;
    std::set<int> ids;
  } cases[] = {
      {PELK_DIALOG_SAVE_QUIT, "Save and Leave Vornhold?", {wxID_OK, wxID_CANCEL}},
      {PELK_DIALOG_PGM_EXIT, "Logoff Warning", {wxID_OK, wxID_NO, wxID_CANCEL}},
      {PELK_DIALOG_NEWBIE_DISCONNECT, "Disconnect Warning", {wxID_OK, wxID_CANCEL}},
      {PELK_DIALOG_DISCONNECT, "Disconnect Warning", {wxID_OK, wxID_NO, wxID_CANCEL}},
      // Last: its "Quit" starts the shutdown even without a connection.
      {PELK_DIALOG_NEWBIE_QUIT, "Quit Vornhold?", {wxID_OK, wxID_CANCEL}},
  };
  const size_t children = frame_->GetChildren().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    pelk_confirm_dialog* d = frame_->dialog(c.kind);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetTitle(), c.title);
    EXPECT_FALSE(d->IsShown());
    std::set<int> ids;
    for (wxWindow* w : d->GetChildren())
      if (dynamic_cast<wxButton*>(w)) ids.insert(w->GetId());
    EXPECT_EQ(ids, c.ids);

    frame_->show_dialog(d);
    frame_->show_dialog(d);  // again: the same dialog, still shown
    EXPECT_TRUE(d->IsShown());
    const wxRect f = frame_->GetRect(), r = d->GetRect();
    EXPECT_NEAR(r.x, f.x + (f.width - r.width) / 2, 1);
    EXPECT_NEAR(r.y, f.y + (f.height - r.height) / 2, 1);

    // Affirmative after the connection is gone: hidden, nothing else.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    d->GetEventHandler()->ProcessEvent(ok);
    EXPECT_FALSE(d->IsShown());
    EXPECT_EQ(frame_->exit_countdown(),
              c.kind == PELK_DIALOG_NEWBIE_QUIT ? pelk_mw::exit_countdown_ticks : 0);
    EXPECT_EQ(frame_->GetChildren().size(), children);
  }
}

TEST_F(MainWindowTest, DisconnectedFlowsQuitAtOnceOrSayNotConnected) {
  frame_->run_menu_command(2);  // Disconnect
  EXPECT_NE(transcript().find("You are not connected to the server."), std::string::npos);
  for (int k = 0; k < PELK_DIALOG_COUNT; k++)
    EXPECT_FALSE(frame_->dialog(pelk_dialog_kind(k))->IsShown());
  frame_->run_menu_command(4);  // Save and Quit
  EXPECT_EQ(frame_->exit_countdown(), pelk_mw::exit_countdown_ticks);
}

TEST_F(MainWindowTest, EveryWebItemOpensItsPageOrSaysSorry) {
  install_opener(false);
  const struct {
    int id;
    const char* url;
  } cases[] = {
      {79, "http://www.example.test/?kx"},           {80, "http://www.example.test/forum"},
      {82, "http://ref.example.test:8080/help"},     {83, "http://www.example.test/maps?kx"},
      {86, "http://www.example.test/quests?kx"},     {85, "http://ref.example.test:8080/spells"},
      {84, "http://ref.example.test:8080/shops"},    {88, "http://ref.example.test:8080/rules"},
      {89, "http://ref.example.test:8080/commands"}, {90, "http://ref.example.test:8080/socials"},
      {91, "http://ref.example.test:8080/faq"},      {92, "http://ref.example.test:8080/changes"},
  };
  std::string expected;
  for (const auto& c : cases) {
    frame_->run_menu_command(c.id);
    expected += std::string("1|") + c.url + "\n";
    ASSERT_TRUE(wait_until([&] { return read_all(opened_) == expected; }, 3000))
        << read_all(opened_);
  }
  // Shown once its opener has exited.
  EXPECT_TRUE(wait_until(
      [&] {
        return transcript().find("Opening the Vornhold Changelog in your web browser...") !=
               std::string::npos;
      },
      3000));

  // A logo press opens the main page once however the mouse moves.
  resize_client(900, 600);
  frame_->Refresh();
  frame_->Update();
  settle_events();
  const wxRect logo = frame_->background_logo().logo_rect();
  for (int i = 0; i < 5; i++) {
    wxMouseEvent e(i == 0 ? wxEVT_LEFT_DOWN : wxEVT_MOTION);
    e.m_leftDown = true;
    e.m_x = logo.x + 10 + i;
    e.m_y = logo.y + 10;
    frame_->GetEventHandler()->ProcessEvent(e);
  }
  expected += "1|http://www.example.test/?kx\n";
  ASSERT_TRUE(wait_until([&] { return read_all(opened_) == expected; }, 5000)) << read_all(opened_);
  // No second open: a request made by the presses would be served by one
  // of the next ticks (each tick starts the opener of what is pending), and
  // an open asked for after those ticks comes next in the file.
  {
    timer_ticks ticks(frame_, PELK_TIMER_MAIN);
    ASSERT_TRUE(ticks.wait_for(3));
  }
  frame_->run_menu_command(80);
  ASSERT_TRUE(wait_until([&] { return read_all(opened_).size() > expected.size(); }, 5000));
  EXPECT_EQ(read_all(opened_), expected + "1|http://www.example.test/forum\n");

  // An opener that fails: the "Sorry" text with the url, and no
  // "Opening" line for it.
  install_opener(true);
  const size_t before = transcript().size();
  frame_->run_menu_command(91);
  ASSERT_TRUE(wait_until(
      [&] {
        return transcript().find("Sorry, but I can't seem open your browser.", before) !=
               std::string::npos;
      },
      5000))
      << transcript().substr(before);
  EXPECT_NE(transcript().find("http://ref.example.test:8080/faq", before), std::string::npos);
}

TEST_F(MainWindowTest, SizesFromTheMenuStayWithinWhatLoadingAccepts) {
  KxConfig& k = kx_config();
  k.set_font_size(149);
  frame_->run_menu_command(65);
  frame_->run_menu_command(65);
  EXPECT_EQ(k.get_font_size(), 150);
  k.set_font_size(3);
  frame_->run_menu_command(66);
  EXPECT_EQ(k.get_font_size(), 3);
  k.set_input_height(790);
  frame_->input_host().input_bigger();
  EXPECT_EQ(k.get_input_height(), 800);
  k.set_input_height(30);
  frame_->input_host().input_smaller();
  EXPECT_EQ(k.get_input_height(), 24);
  k.set_font_size(9);
  frame_->fonts().font_bigger();
  frame_->fonts().font_smaller();
}

// A character file's font size is in force once loaded: the size the
// settings hold is the size on screen, also for one the font controls
// never offer.
TEST_F(MainWindowTest, LoadedFontSizeIsTheSizeShown) {
  // The frame tests run without a settings folder; this one reads files.
  ASSERT_EQ(pelk_client_set_up_config_directory("Vornhold"), 1);
  ASSERT_NE(get_config_directory(), nullptr);
  const std::string chars = std::string(get_config_directory()) + "/char_configs";
  mkdir(chars.c_str(), 0700);
  const struct {
    const char* name;
    int stored;
  } cases[] = {{"Tinyfont", 2}, {"Smallfont", 3}, {"Largefont", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(chars + "/" + c.name + ".cfg")
        << "<single_config>\n  <name>" << c.name << "</name>\n  <font_size>" << c.stored
        << "</font_size>\n</single_config>\n";
    kx_config().switch_character(c.name);
    EXPECT_EQ(pelk_main_font->GetPointSize(), kx_config().get_font_size());
  }
  pelk_client_forget_config_directory();
}

}  // namespace

// Change Font and Change Button Font open their choosers beside the game
// (the frame keeps running); OK stores the size and hands the font out.
TEST_F(MainWindowTest, FontChoosersApplyTheChosenSize) {
  const struct {
    int id;
    const char* title;
    int size;
  } cases[] = {{67, "Change Font", 12}, {68, "Change Button Font", 8}};
  for (const auto& c : cases) {
    frame_->run_menu_command(c.id);
    wxDialog* dialog = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (w->IsShown() && w->GetLabel() == c.title) dialog = dynamic_cast<wxDialog*>(w);
    ASSERT_NE(dialog, nullptr) << c.title;
    EXPECT_FALSE(dialog->IsModal());
    wxSpinCtrl* size = nullptr;
    for (wxWindow* child : dialog->GetChildren())
      if (auto* s = dynamic_cast<wxSpinCtrl*>(child)) size = s;
    ASSERT_NE(size, nullptr);
    size->SetValue(c.size);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(ok);
    if (c.id == 67) {
      EXPECT_EQ(kx_config().get_font_size(), c.size);
      EXPECT_EQ(pelk_main_font->GetPointSize(), c.size);
    } else {
      EXPECT_EQ(kx_config().get_button_font_size(), c.size);
      EXPECT_EQ(pelk_small_font->GetPointSize(), c.size);
      EXPECT_EQ(pelk_button_font->GetPointSize(), c.size + 2);
    }
  }
}
