// The find bar in the real frame, in-process under the test command's X
// server: File > "Find in Scrollback..." docks it under the main display
// (which gives up its height and gets it back), typing searches as it goes
// and locks the display on the match, the channel window's display is
// searched after a press in it, and a popup gets a bar of its own that goes
// with it when the server's popups are destroyed. The clipboard and the
// selection stay as they were.
#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <string>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/ansi_display.h"
#include "display/find_bar.h"
#include "display/text_search.h"
#include "display/textctrl.h"
#include "panels/channel_window.h"
#include "panels/popup_window.h"
#include "protocol/game_session.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"

namespace {

class SearchFrame : public frame_test {
 protected:
  void SetUp() override {
    kx_config().load_system_audio(0);
    make_frame();
    wait_until([&] { return frame_->IsShownOnScreen(); }, 2000);
    bar_ = frame_->find().bar();
    ASSERT_NE(bar_, nullptr);
  }
  void receive(const std::string& bytes) {
    frame_->session().process_socket_data(bytes.data(), int(bytes.size()));
  }
  int find_menu_id() const {
    return frame_->GetMenuBar()->FindMenuItem("File", "Find in Scrollback...");
  }
  wxWindow* display_() const { return dynamic_cast<wxWindow*>(frame_->main_target().display()); }
  // The bar's counter once it says want (the search runs on its timer).
  bool counter_says(pelk_find_bar* bar, const char* want) {
    return wait_until([&] { return bar->counter()->GetLabel() == want; }, 5000);
  }

  pelk_find_bar* bar_ = nullptr;
};

TEST_F(SearchFrame, TheMenuEntryDocksTheBarAndTypingFindsAsItGoes) {
  pelk_ansi_display_core* core = frame_->main_target().display();
  std::string shown;
  for (int i = 0; i < 3000; i++) shown += "Line " + std::to_string(i) + " of the log\n";
  shown.insert(0, "The ruby lies in the well.\n");
  core->display_ansi_text(shown.data(), (int)shown.size());
  // A selection made first (and copied, as a release copies it) stays.
  pelk_text_buffer* text = core->text();
  pelk_mouse_input in;
  in.kind = pelk_mouse_input::left_down;
  in.left_held = true;
  in.x = 5;
  in.y = text->client_height() - 3 * text->font_height() / 2;  // the last line of text
  text->handle_mouse(in);
  in.kind = pelk_mouse_input::left_up;
  in.left_held = false;
  in.x = 60;
  text->handle_mouse(in);
  ASSERT_TRUE(text->has_selection());
  const pelk_text_position start = text->selection_start(), end = text->selection_end();
  std::string clipboard;
  ASSERT_TRUE(get_clipboard_data(clipboard));
  const wxRect full = display_()->GetRect();
  ASSERT_NE(find_menu_id(), wxNOT_FOUND);
  menu(find_menu_id());
  ASSERT_TRUE(bar_->IsShown());
  EXPECT_EQ(bar_->target(), core);
  const wxRect docked = display_()->GetRect();
  // The main display gives up the bar's height, which sits right under it.
  EXPECT_EQ(docked.GetTop(), full.GetTop());
  EXPECT_EQ(docked.GetHeight(), full.GetHeight() - bar_->GetSize().GetHeight());
  EXPECT_EQ(bar_->GetRect().GetTop(), docked.GetBottom() + 1);
  EXPECT_EQ(bar_->GetRect().GetWidth(), docked.GetWidth());

  bar_->field()->ChangeValue("RU");
  bar_->field()->AppendText("BY");  // each keystroke starts the search anew
  ASSERT_TRUE(counter_says(bar_, "1 of 1"));
  EXPECT_FALSE(core->is_following());
  const int line = core->text()->position_of(bar_->search()->current().start).line;
  EXPECT_EQ(line, 0);
  EXPECT_TRUE(text->has_selection());
  EXPECT_EQ(text->selection_start(), start);
  EXPECT_EQ(text->selection_end(), end);
  bar_->match_case()->SetValue(true);
  wxCommandEvent toggled(wxEVT_CHECKBOX, bar_->match_case()->GetId());
  toggled.SetEventObject(bar_->match_case());
  bar_->match_case()->GetEventHandler()->ProcessEvent(toggled);
  ASSERT_TRUE(counter_says(bar_, "no match"));

  bar_->close();
  EXPECT_FALSE(bar_->IsShown());
  EXPECT_TRUE(core->is_following());
  EXPECT_EQ(core->text()->search(), nullptr);
  EXPECT_EQ(display_()->GetRect(), full);
  std::string after;
  ASSERT_TRUE(get_clipboard_data(after));
  EXPECT_EQ(after, clipboard);
  EXPECT_EQ(text->selection_start(), start);
}

TEST_F(SearchFrame, ThePressedChannelDisplayIsSearchedThenTheMainOneAgain) {
  KxConfig& c = kx_config();
  const int enable = c.get_channel_window_enable();
  c.set_channel_window_enable(1);
  receive(";tlogin;");
  receive(";schdiv;gossip;echdiv;Mira: the sapphire is mine\n;tchudiv;");
  pelk_channel_window* channels = frame_->popup_panels().channel_window();
  ASSERT_TRUE(channels->is_visible());
  pelk_channel_display* gossip = channels->current_display();
  ASSERT_NE(gossip, nullptr);
  // A real press on the channel's text, seen by the frame's watch.
  wxUIActionSimulator sim;
  sim.MouseMove(gossip->text_control()->ClientToScreen(wxPoint(20, 5)));
  settle_events();
  sim.MouseDown();
  sim.MouseUp();
  settle_events();
  frame_->find().open();
  EXPECT_EQ(bar_->target(), gossip);
  bar_->field()->SetValue("sapphire");
  ASSERT_TRUE(counter_says(bar_, "1 of 1"));
  EXPECT_FALSE(gossip->is_following());
  bar_->close();
  EXPECT_TRUE(gossip->is_following());
  frame_->find().pressed_in(display_());
  frame_->find().open();
  EXPECT_EQ(bar_->target(), frame_->main_target().display());
  bar_->close();
  c.set_channel_window_enable(enable);
}

TEST_F(SearchFrame, APopupHasItsOwnBarThatGoesWithIt) {
  receive(";swindow_create;who\nWho list\n40 20\nwho\n;ewindow_create;");
  pelk_popup_window* popup = frame_->popup_panels().popup_manager()->find_button("who")->target();
  ASSERT_NE(popup, nullptr);
  popup->Show();
  receive(";sappend;who;eappend;Players: Aldric, Bryn, Aldora\n;tunappend;");
  pelk_ansi_display* display = popup->display();
  const int full_height = display->GetSize().GetHeight();
  ASSERT_TRUE(frame_->find().popup_ctrl_f(display->text_control()));
  pelk_find_bar* bar = nullptr;
  for (wxWindow* child : popup->GetChildren())
    if (auto* b = dynamic_cast<pelk_find_bar*>(child)) bar = b;
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_FALSE(bar_->IsShown());  // the main bar stays closed
  EXPECT_LT(display->GetSize().GetHeight(), full_height);
  bar->field()->SetValue("ald");
  ASSERT_TRUE(counter_says(bar, "1 of 2"));
  bar->show_older();
  EXPECT_EQ(bar->counter()->GetLabel(), "2 of 2");
  // Ctrl+F outside a popup is not the popup's.
  EXPECT_FALSE(frame_->find().popup_ctrl_f(display_()));
  // The server's popups go while the bar is open: nothing is left behind.
  frame_->popup_panels().popup_manager()->destroy_all();
  settle_events();
  receive("after the popups\n");
  settle_events();
  EXPECT_TRUE(frame_->IsShown());
}

TEST_F(SearchFrame, TheFrameClosesWithItsBarsOpen) {
  receive(";swindow_create;who\nWho list\n40 20\nwho\n;ewindow_create;");
  pelk_popup_window* popup = frame_->popup_panels().popup_manager()->find_button("who")->target();
  ASSERT_NE(popup, nullptr);
  popup->Show();
  ASSERT_TRUE(frame_->find().popup_ctrl_f(popup->display()->text_control()));
  menu(find_menu_id());
  bar_->field()->SetValue("who");
  ASSERT_TRUE(bar_->IsShown());
  // TearDown destroys the frame: bars, displays and popups in their order.
}

}  // namespace
