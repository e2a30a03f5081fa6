// The main frame built in-process under the test command's X server: menu
// bar, layout, resize, focus rule and the close event. The game server
// address points at a closed loopback port, so nothing leaves the machine.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/menu.h>
#include <wx/wx.h>

#include <string>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "input/input_window.h"
#include "panels/automap_renderer.h"
#include "panels/font.h"
#include "panels/group_display.h"
#include "panels/images.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "tests/e2e/frame_fixture.h"

namespace {

class MainFrameTest : public frame_test {
 protected:
  void SetUp() override { make_frame(); }
};

TEST_F(MainFrameTest, MenuBarFollowsTheTable) {
  wxMenuBar* bar = frame_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  const char* titles[] = {"&File", "&Preferences", "&Themes", "&Popups",
                          "&Maps", "Online &Info", "&Help"};
  ASSERT_EQ(bar->GetMenuCount(), 7u);
  for (size_t i = 0; i < 7; i++) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

  const struct {
    int id;
    const char* label;
    wxItemKind kind;
  } items[] = {
      {1, "&Connect", wxITEM_NORMAL},
      {4, "Save and &Quit", wxITEM_NORMAL},
      {7, "Embedded", wxITEM_RADIO},
      {21, "Vertical", wxITEM_RADIO},
      {22, "Bar Invert", wxITEM_CHECK},
      {24, "D&uplicate Channel Sends in Main Window", wxITEM_CHECK},
      {29, "Move Using &Number Pad", wxITEM_CHECK},
      {34, "Enable Sounds", wxITEM_CHECK},
      {150, "Speak Incoming Text", wxITEM_CHECK},
      {35, "Use Default Preferences", wxITEM_NORMAL},
      {36, "Red", wxITEM_RADIO},
      {44, "Grey", wxITEM_RADIO},
      {45, "Red", wxITEM_RADIO},
      {58, "Maze3", wxITEM_RADIO},
      {59, "Bubbles", wxITEM_RADIO},
      {62, "ZMud Font Colors", wxITEM_RADIO},
      {33, "Compact Font", wxITEM_CHECK},
      {68, "Change &Button Font", wxITEM_NORMAL},
      {110, "Not Connected", wxITEM_NORMAL},
      {70, "Docked Map", wxITEM_CHECK},
      {75, "Decrease Map Size", wxITEM_NORMAL},
      {91, "F.A.&Q.", wxITEM_NORMAL},
      {92, "Recent &Changes", wxITEM_NORMAL},
      {93, "&About", wxITEM_NORMAL},
  };
  for (const auto& it : items) {
    wxMenuItem* item = bar->FindItem(it.id);
    ASSERT_NE(item, nullptr) << it.id;
    EXPECT_EQ(item->GetItemLabel(), it.label) << it.id;
    EXPECT_EQ(item->GetKind(), it.kind) << it.id;
  }
  EXPECT_FALSE(bar->IsEnabled(110));
  // Check marks follow the current settings.
  EXPECT_EQ(bar->IsChecked(29), kx_config().get_keypad_walking() != 0);
  EXPECT_EQ(bar->IsChecked(28), kx_config().get_local_echo() != 0);
}

TEST_F(MainFrameTest, InputLineAtTheBottomDisplayAboveIt) {
  // The default settings: "Left Bottom" with the docked map in the
  // bottom-left corner and the group display above it in the left column,
  // the status bar under the input line, vitals with the enemy row (42)
  // above it; with the button rows off those fill the client area.
  KxConfig& c = kx_config();
  const int hints = c.get_hint_button_enable(), popups = c.get_popup_display();
  c.set_hint_button_enable(0);
  c.set_popup_display(0);
  resize_client(900, 600);
  const int h = c.get_input_height();
  ASSERT_EQ(c.get_current_layout(), 2);
  const wxSize map = frame_->automap().display()->GetSize();
  EXPECT_EQ(frame_->automap().display()->GetRect(), wxRect(2, 600 - 2 - map.y, map.x, map.y));
  const int left = map.x + 4;
  EXPECT_EQ(frame_->status_panels().status_bar()->GetRect(),
            wxRect(left, 600 - 21, 900 - left, 21));
  wxRect input = frame_->input_window()->GetRect();
  EXPECT_EQ(input, wxRect(left, 600 - 21 - h, 900 - left, h));
  EXPECT_EQ(frame_->status_panels().status_display()->GetRect(),
            wxRect(left, 600 - 21 - h - 42, 900 - left, 42));
  wxWindow* display = frame_->FindWindow("main display");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetRect(), wxRect(left, 0, 900 - left, 600 - 21 - h - 42));
  // The group display 10 pixels above the map, as wide (no members yet:
  // one pixel high).
  EXPECT_EQ(frame_->status_panels().group_display()->GetRect(),
            wxRect(2, 600 - 2 - map.y - 10 - 1, map.x, 1));

  // Bigger input line, then a resize to the same size changes nothing.
  frame_->input_host().input_bigger();
  EXPECT_EQ(frame_->input_window()->GetRect().GetHeight(), h + 12);
  frame_->input_host().input_smaller();
  resize_client(900, 600);
  EXPECT_EQ(frame_->input_window()->GetRect(), input);
  c.set_hint_button_enable(hints);
  c.set_popup_display(popups);
}

TEST_F(MainFrameTest, TopLevelFramesShareTheBaseNameAndIcon) {
  // The main frame and the map's own window: "pelk frame " and the title,
  // and the application icon in each size it is drawn for.
  ASSERT_NE(frame_->automap().frame(), nullptr);
  for (wxFrame* f :
       {static_cast<wxFrame*>(frame_), static_cast<wxFrame*>(frame_->automap().frame())}) {
    EXPECT_EQ(f->GetName(), "pelk frame " + f->GetTitle());
    const wxIconBundle& icons = f->GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 7u);
    size_t i = 0;
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
      EXPECT_EQ(icons.GetIconByIndex(i++).GetWidth(), side);
  }
  // A popup's 16-pixel icon is the small mark, not the large one shrunk:
  // the gold V's left arm at its top corner, the dark tile between its arms.
  pelk_frame* popup =
      new pelk_frame(frame_, wxID_ANY, "journal", wxDefaultPosition, wxSize(200, 100), wxCAPTION);
  wxBitmap bitmap;
  bitmap.CopyFromIcon(popup->GetIcons().GetIcon(16));
  const wxImage image = bitmap.ConvertToImage();
  popup->Destroy();
  ASSERT_EQ(image.GetWidth(), 16);
  EXPECT_GT(image.GetRed(3, 3), 200);
  EXPECT_LT(image.GetRed(8, 4), 40);
}

TEST_F(MainFrameTest, FocusRuleWalksToTheFrame) {
  EXPECT_EQ(frame_->transfer_focus_main(nullptr), 0);
  pelk_focus_pending = 0;
  EXPECT_EQ(frame_->transfer_focus_main(frame_->input_window()), 1);
  EXPECT_EQ(pelk_focus_pending, 1);

  // A window of another frame keeps its focus.
  wxFrame* other = new wxFrame(nullptr, wxID_ANY, "other");
  wxWindow* child = new wxWindow(other, wxID_ANY);
  pelk_focus_pending = 0;
  EXPECT_EQ(frame_->transfer_focus_main(child), 0);
  EXPECT_EQ(pelk_focus_pending, 0);
  other->Destroy();
}

TEST_F(MainFrameTest, ClosingWhileDisconnectedStartsTheOrderlyShutdown) {
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame_->GetId());
  close.SetCanVeto(true);
  close.SetEventObject(frame_);
  frame_->GetEventHandler()->ProcessEvent(close);
  EXPECT_TRUE(close.GetVeto());
  EXPECT_EQ(frame_->exit_countdown(), pelk_mw::exit_countdown_ticks);
  EXPECT_EQ(pelk_main_frame, frame_);
}

TEST_F(MainFrameTest, DisconnectedQuitNeedsThreeLetters) {
  // "q" alone does nothing while disconnected,
  // "qui" quits.
  frame_->process_command_line("q", 1);
  EXPECT_EQ(frame_->exit_countdown(), 0);
  frame_->process_command_line("qui", 1);
  EXPECT_EQ(frame_->exit_countdown(), pelk_mw::exit_countdown_ticks);
}

}  // namespace
