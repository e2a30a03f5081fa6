// The main frame with its vitals display, group display and status bar,
// built in-process under the test command's X server and fed records
// through its own session: login and disconnect, the three layouts of the
// group display, the settings' show and hide, and the server's commands.
// The game server address points at a closed loopback port.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/wx.h>

#include <cstring>
#include <string>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/ansi_display.h"
#include "panels/automap_renderer.h"
#include "panels/font.h"
#include "panels/group_display.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"

namespace {

class MainFrameStatus : public frame_test {
 protected:
  void SetUp() override {
    kx_config().reset_to_defaults();
    make_frame();
    wait_until([&] { return frame_->IsShownOnScreen(); }, 5000);
    settle_events();
  }
  void TearDown() override {
    frame_test::TearDown();
    kx_config().reset_to_defaults();
  }
  void tag(const char* name, const char* data) {
    frame_->session().process_tagged_data(name, data, static_cast<int>(strlen(data)));
  }
};

TEST_F(MainFrameStatus, LoginShowsThePanelsByTheirSettingsAndAnEndHidesAndEmptiesThem) {
  pelk_status_bar* bar = frame_->status_panels().status_bar();
  pelk_status_display* vitals = frame_->status_panels().status_display();
  pelk_group_display* group = frame_->status_panels().group_display();
  ASSERT_TRUE(bar && vitals && group);
  EXPECT_FALSE(bar->IsShown());
  EXPECT_FALSE(vitals->IsShown());
  EXPECT_FALSE(group->IsShown());

  kx_config().set_sky_bar(0);
  tag("login", "");
  EXPECT_TRUE(bar->IsShown());
  EXPECT_FALSE(bar->sky_bar()->IsShown());
  EXPECT_TRUE(vitals->IsShown());
  EXPECT_EQ(vitals->vitals().show_enemy(), 1);

  tag("hp", "100 200 50 60 70 80");
  tag("enemyhp", "45 a big rat");
  tag("group", "95 110 40 60 80 100 Aldric\n30 40 0 0 20 20 .wolf\n");
  tag("skystate", "110 3 720 12:00 pm");
  tag("icons", "11000");
  tag("event", "kxpong");  // no ping in flight: ignored
  EXPECT_EQ(vitals->vitals().hp(), 100);
  EXPECT_STREQ(vitals->vitals().enemy_name(), "a big rat");
  EXPECT_TRUE(group->IsShown());
  EXPECT_EQ(group->group().rows().size(), 2u);
  EXPECT_EQ(bar->sky_bar()->sky().state().minute, 720);
  EXPECT_EQ(bar->core().icon(1), 1);
  EXPECT_EQ(bar->core().ping_count(), 0);

  // The fight ends: no enemy.
  tag("ncombat", "");
  EXPECT_STREQ(vitals->vitals().enemy_name(), "(no enemy)");

  // The connection ends: everything reset and hidden.
  frame_->session().end_connection("Gone.");
  EXPECT_FALSE(bar->IsShown());
  EXPECT_FALSE(vitals->IsShown());
  EXPECT_FALSE(group->IsShown());
  EXPECT_TRUE(group->is_empty());
  EXPECT_EQ(vitals->vitals().hp(), -1);
  EXPECT_EQ(bar->core().icon(1), 0);
}

TEST_F(MainFrameStatus, GroupDisplayFollowsTheLayoutMode) {
  KxConfig& c = kx_config();
  // The group column alone: no docked map shown above it, no button rows.
  c.set_automap_display(0);
  c.set_hint_button_enable(0);
  c.set_direction_button_enable(0);
  c.set_popup_display(0);
  c.set_fkey_button_display(0);
  pelk_group_display* group = frame_->status_panels().group_display();
  tag("login", "");
  tag("group", "95 110 40 60 80 100 Aldric\n50 100 40 60 80 100 Bryn\n");
  const int height = group->preferred_height();

  // "Left Bottom" (the default): a column 2 pixels from the bottom-left.
  ASSERT_EQ(c.get_current_layout(), 2);
  frame_->layout_windows();
  const wxSize client = frame_->GetClientSize();
  EXPECT_EQ(group->GetParent(), frame_);
  EXPECT_EQ(group->placement(), PELK_GROUP_COLUMN);
  EXPECT_EQ(group->GetRect(), wxRect(2, client.GetHeight() - 2 - height, 160, height));

  // "Left Top": at the top of the column.
  c.set_current_layout(1);
  EXPECT_EQ(group->GetRect(), wxRect(2, 2, 160, height));

  // "Embedded": over the scrollback, in its top-right corner.
  c.set_current_layout(0);
  wxWindow* display = frame_->FindWindow("main display");
  ASSERT_NE(display, nullptr);
  EXPECT_NE(group->GetParent(), frame_);
  EXPECT_EQ(group->GetParent()->GetParent(), display);
  EXPECT_EQ(group->placement(), PELK_GROUP_OVERLAY);
  EXPECT_TRUE(group->IsShown());
  // The map's overlay (hidden while offline) sets the column: its width,
  // and a margin of twice the map scale.
  const wxSize text = group->GetParent()->GetSize();
  const int map_width = frame_->automap().display()->GetSize().GetWidth();
  const int margin = 2 * c.get_automap_size();
  EXPECT_EQ(group->GetRect(),
            wxRect(text.GetWidth() - map_width - margin, margin, map_width, height));

  // Off hides it; back to a column.
  c.set_group_status_display(0);
  EXPECT_FALSE(group->IsShown());
  c.set_current_layout(2);
  EXPECT_EQ(group->GetParent(), frame_);
}

TEST_F(MainFrameStatus, EmbeddedGroupShowsWholeAndTextWrapsShortOfIt) {
  KxConfig& c = kx_config();
  c.set_current_layout(0);
  tag("login", "");
  auto* display = static_cast<pelk_ansi_display*>(frame_->FindWindow("main display"));
  ASSERT_NE(display, nullptr);
  pelk_textctrl* text = display->text_control();
  std::string words;
  for (int i = 0; i < 60; i++) words += "word" + std::to_string(i) + " ";
  display->add_text((words + "\n").c_str());
  // A group too tall for the room under the top margin: the display's own
  // record, no frame layout after it.
  std::string members;
  for (int i = 0; i < 40; i++) members += "95 110 40 60 80 100 Member" + std::to_string(i) + "\n";
  pelk_group_display* group = frame_->status_panels().group_display();
  tag("group", members.c_str());
  ASSERT_TRUE(group->IsShown());
  ASSERT_EQ(group->GetParent(), text);
  const wxRect r = group->GetRect();
  EXPECT_TRUE(wxRect(wxPoint(0, 0), text->GetSize()).Contains(r))
      << r.x << "," << r.y << " " << r.width << "x" << r.height << " in "
      << text->GetSize().GetWidth() << "x" << text->GetSize().GetHeight();
  for (int i = 0; i <= text->last_line(); i++) {
    std::string line;
    text->line_text(i, line);
    EXPECT_LE(1 + text->text_width(line.c_str(), (int)line.size()), r.x) << line;
  }
}

TEST_F(MainFrameStatus, SettingsAndServerCommandsMoveTheStripAndFlashIt) {
  // (Showing and hiding by a setting happens only while connected; the
  // end-to-end tests see that with the real connection.)
  KxConfig& c = kx_config();
  pelk_status_display* vitals = frame_->status_panels().status_display();
  tag("login", "");
  const wxRect two_rows = vitals->GetRect();
  EXPECT_EQ(two_rows.GetHeight(), 42);

  // Without the enemy bar the strip is one row high, its bottom in place.
  c.set_enemy_hpbar_enable(0);
  EXPECT_EQ(vitals->GetRect(),
            wxRect(two_rows.GetX(), two_rows.GetY() + 21, two_rows.GetWidth(), 21));
  EXPECT_EQ(vitals->vitals().show_enemy(), 0);

  // The server's "status_bar" command switches the vitals' hp bars, not
  // the status bar; with all three off the scrollback takes the room.
  wxWindow* display = frame_->FindWindow("main display");
  ASSERT_NE(display, nullptr);
  const int display_height = display->GetSize().GetHeight();
  tag("config", "status_bar disable");
  tag("config", "exp_bar disable");
  EXPECT_EQ(c.get_hpbar_enable(), 0);
  EXPECT_EQ(c.get_status_bar(), 1);
  EXPECT_EQ(display->GetSize().GetHeight(), display_height + 21);

  frame_->session().send_status_report();
  tag("config", "status_bar flash");
  EXPECT_EQ(c.get_hpbar_enable(), 1);
  EXPECT_EQ(display->GetSize().GetHeight(), display_height);
  EXPECT_TRUE(vitals->in_animation_list());
  EXPECT_EQ(frame_->session().status_report_pending(), 1);
  // The flash runs out after 16 toggles of 200 ms.
  for (int i = 0; i < 17; i++) animate_windows(200);
  EXPECT_FALSE(vitals->in_animation_list());
}

}  // namespace
