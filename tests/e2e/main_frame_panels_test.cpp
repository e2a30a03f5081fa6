// The main frame's button bars, popup windows and channel window, built
// in-process and fed the server's records through the real session (no
// server: the records go straight to the session's parser).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/menu.h>
#include <wx/wx.h>

#include <string>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/ansi_display.h"
#include "panels/button_bars.h"
#include "panels/channel_window.h"
#include "panels/font.h"
#include "panels/popup_window.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

class MainFramePanels : public frame_test {
 protected:
  void SetUp() override {
    make_frame();
    frame_->main_target().set_transcript((dir_ / "transcript.txt").c_str());
  }
  // Server bytes through the session's parser.
  void receive(const std::string& bytes) {
    frame_->session().process_socket_data(bytes.data(), int(bytes.size()));
  }
  std::string transcript() const { return read_file(dir_ / "transcript.txt"); }
  wxMenu* popups_menu() const {
    wxMenuBar* bar = frame_->GetMenuBar();
    return bar->GetMenu(size_t(bar->FindMenu("&Popups")));
  }
  std::string display_text(pelk_ansi_display* d) const {
    std::string out;
    pelk_text_buffer* t = d->text();
    std::string line;
    for (int i = 0; i <= t->last_line(); i++) {
      t->line_text(i, line);
      out += line;
    }
    return out;
  }

  test_dir dir_;
};

TEST_F(MainFramePanels, ServerRecordsReachTheBarsAndTheEndResetsThem) {
  receive(";sbf3;cast 'magic missile';ebf3;;sb5;Kill rat\nkill rat;eb5;");
  receive(";tlogin;;sdirs;on AF;edirs;");
  EXPECT_EQ(frame_->button_panels().fkey_manager()->button(3)->text(), "cast 'magic missile'");
  EXPECT_TRUE(frame_->button_panels().fkey_manager()->button(3)->is_active());
  EXPECT_STREQ(frame_->button_panels().hint_buttons()->button(5)->get_command(), "kill rat");
  pelk_direction_buttons* pad = frame_->button_panels().direction_buttons();
  EXPECT_EQ(pad->button(0)->get_state(), pelk_image_button::STATE_UP);
  EXPECT_TRUE(pad->button(5)->is_lit());   // E: exits 5 = north and east
  EXPECT_FALSE(pad->button(7)->is_lit());  // S

  receive(";tbclear;");
  EXPECT_EQ(frame_->button_panels().hint_buttons()->button(5)->get_state(),
            pelk_image_button::STATE_DISABLED);

  // The connection ends: keys inactive, the offline hints, the pad dark and
  // disabled so the next name prompt cannot receive a direction.
  frame_->session().end_connection("Disconnecting.");
  EXPECT_FALSE(frame_->button_panels().fkey_manager()->button(3)->is_active());
  EXPECT_STREQ(frame_->button_panels().hint_buttons()->button(1)->get_label(), "Connect");
  EXPECT_STREQ(frame_->button_panels().hint_buttons()->button(12)->get_command(), "quit");
  for (int i = 0; i < pelk_direction_count; i++) {
    EXPECT_EQ(pad->button(i)->get_state(), pelk_image_button::STATE_DISABLED) << i;
    EXPECT_EQ(pad->button(i)->is_lit(), i == pelk_direction_out) << i;
  }
}

// A hint button is the server's line: clicked, a "//" client command in it
// never runs (nor is echoed or sent), while a plain command goes on.
TEST_F(MainFramePanels, HintButtonsNeverRunClientCommands) {
  KxConfig& c = kx_config();
  const int echo = c.get_local_echo();
  c.set_local_echo(1);
  receive(
      ";tlogin;;sb1;Say\nsay hello;eb1;;sb2;Echo\n//echo injected;eb2;;sb3;Clear\n \t//CCLEAR;eb3;");
  receive(";schdiv;gossip;echdiv;Mira: hi\n;tchudiv;");
  auto click = [&](int n) {
    pelk_command_button* b = frame_->button_panels().hint_buttons()->button(n);
    wxCommandEvent event(wxEVT_BUTTON, b->GetId());
    event.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(event);
  };

  click(1);
  EXPECT_NE(transcript().find(">say hello<"), std::string::npos);
  {
    log_capture log(1);
    click(2);
    click(3);
    EXPECT_TRUE(log.contains("refusing client command '//echo injected' from the server"));
    EXPECT_TRUE(log.contains("refusing client command ' \t//CCLEAR' from the server"));
  }
  const std::string shown = transcript();
  EXPECT_EQ(shown.find("injected"), std::string::npos);
  EXPECT_EQ(shown.find("CCLEAR"), std::string::npos);
  EXPECT_NE(frame_->popup_panels().channel_window()->tab_of("gossip"), nullptr);  // not cleared
  EXPECT_EQ(frame_->session().outgoing().pending(), 0);
  c.set_local_echo(echo);
}

TEST_F(MainFramePanels, PopupsFillTheMenuAndLeaveTheTextTargetSafe) {
  receive(";swindow_create;who\nWho list\n40 20\nwho\n;ewindow_create;");
  receive(";swindow_create;Q&A\tCtrl+Q\nQuestions\n30 10\nqa\nmenuonly;ewindow_create;");
  wxMenu* menu = popups_menu();
  EXPECT_EQ(menu->FindItem(110), nullptr);
  ASSERT_NE(menu->FindItem(111), nullptr);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 95);
  // The '&' shows, the tab adds no accelerator.
  EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "Q&&A Ctrl+Q");
  EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(), "who");

  // Choosing an entry toggles its popup, found by id.
  wxCommandEvent choose(wxEVT_MENU, 95);
  frame_->GetEventHandler()->ProcessEvent(choose);
  EXPECT_TRUE(
      frame_->popup_panels().popup_manager()->find_button("Q&A\tCtrl+Q")->target()->IsShown());
  EXPECT_TRUE(menu->IsChecked(95));

  // Text appended to the popup, then the popups go before the record that
  // ends it: what follows is the main display's again.
  receive(";sappend;who;eappend;Players: Aldric\n");
  pelk_ansi_display* who = frame_->popup_panels().popup_manager()->find_display("who");
  ASSERT_NE(who, nullptr);
  EXPECT_NE(display_text(who).find("Players: Aldric"), std::string::npos);
  frame_->popup_panels().popup_manager()->destroy_all();
  EXPECT_EQ(&frame_->session().current_text_target(), &frame_->router().main_display());
  receive("after the popups\n");
  EXPECT_NE(transcript().find("after the popups"), std::string::npos);
  EXPECT_EQ(transcript().find("Players: Aldric"), std::string::npos);
  menu = popups_menu();
  EXPECT_EQ(menu->GetMenuItemCount(), 1u);
  EXPECT_NE(menu->FindItem(110), nullptr);
}

TEST_F(MainFramePanels, PopupPlacesAreSavedPerCharacter) {
  receive(";tlogin;");
  receive(";swindow_create;score\nScore\n30 12\nscore\n;ewindow_create;");
  // A name the settings file could not read back keeps no record.
  receive(";swindow_create;caf\xe9\nCafe\n10 5\nx\n;ewindow_create;");
  pelk_popup_window* w = frame_->popup_panels().popup_manager()->find_button("score")->target();
  w->Move(333, 222);
  frame_->popup_panels().popup_manager()->save_positions();
  const single_popup_window saved = kx_config().get_popup_geometry("score");
  EXPECT_EQ(saved.x, 333);
  EXPECT_EQ(saved.y, 222);
  EXPECT_GT(saved.width, 0);
  for (const auto& p : kx_config().current()->popup_window_list) EXPECT_NE(p.name, "caf\xe9");
}

TEST_F(MainFramePanels, ChannelTextNeverVanishes) {
  KxConfig& c = kx_config();
  const int enable = c.get_channel_window_enable(), dupe = c.get_channel_window_dupe();
  c.set_channel_window_enable(1);
  c.set_channel_window_dupe(0);
  receive(";tlogin;");
  pelk_channel_window* channels = frame_->popup_panels().channel_window();
  ASSERT_TRUE(channels->is_visible());

  receive(";schdiv;gossip;echdiv;Mira: hello\n;tchudiv;");
  EXPECT_EQ(transcript().find("Mira: hello"), std::string::npos);  // the channel's only
  EXPECT_NE(display_text(channels->display_of("gossip")).find("Mira: hello"), std::string::npos);
  EXPECT_EQ(channels->tab_of("gossip")->get_state(), pelk_image_button::STATE_DOWN);

  // "//cclear" while a divert is open: the rest shows in the main display.
  receive(";schdiv;gossip;echdiv;");
  frame_->process_command_line("//cclear", 1);
  receive("Bryn: still there?\n;tchudiv;");
  EXPECT_NE(transcript().find("Bryn: still there?"), std::string::npos);
  EXPECT_TRUE(channels->placeholder_tab()->IsShown());

  c.set_channel_window_enable(enable);
  c.set_channel_window_dupe(dupe);
}

TEST_F(MainFramePanels, ButtonRowsTakeTheirPlaces) {
  KxConfig& c = kx_config();
  const int layout = c.get_current_layout();
  c.set_current_layout(0);  // no left column
  c.set_direction_button_enable(1);
  c.set_fkey_button_display(1);
  frame_->SetClientSize(900, 600);
  frame_->layout_windows();
  // Right column: the pad at the top, then the hint buttons.
  EXPECT_EQ(frame_->button_panels().direction_buttons()->button(10)->GetRect(),
            wxRect(801, 2, 48, 31));  // Down
  EXPECT_EQ(frame_->button_panels().hint_buttons()->button(1)->GetRect(),
            wxRect(801, 150, 97, 26));  // Connect
  // Bottom row: eight keys, then the popup bar.
  EXPECT_EQ(frame_->button_panels().fkey_manager()->button(1)->GetRect(), wxRect(3, 557, 41, 41));
  EXPECT_EQ(frame_->popup_panels().popup_manager()->get_x(), 358);
  c.set_direction_button_enable(0);
  c.set_fkey_button_display(0);
  c.set_current_layout(layout);
}

// A function key or hint button that cuts its text shows the whole text and
// its command in a tooltip while the settings ask for tooltips; one that
// shows its text whole has none.
TEST_F(MainFramePanels, CutFunctionKeyLabelsShowWholeInATooltip) {
  KxConfig& c = kx_config();
  const int display = c.get_fkey_button_display(), tooltips = c.get_button_tooltips();
  c.set_fkey_button_display(1);
  receive(";tlogin;");
  frame_->SetClientSize(900, 600);
  frame_->layout_windows();
  pelk_fkey_manager* keys = frame_->button_panels().fkey_manager();
  const std::string long_text = "cast 'burning hands' at the tallest of the giant rats";
  struct {
    const char* text;
    int tooltips;
    const char* tip;  // null: none
  } cases[] = {
      {long_text.c_str(), 1, "cast 'burning hands' at the tallest of the giant rats (f01)"},
      {long_text.c_str(), 0, nullptr},
      {"look", 1, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " " + std::to_string(k.tooltips));
    c.set_button_tooltips(k.tooltips);
    receive(std::string(";sbf1;") + k.text + ";ebf1;");
    pelk_fkey_button* key = keys->button(1);
    ASSERT_NE(key, nullptr);
    if (k.tip) {
      ASSERT_NE(key->GetToolTip(), nullptr);
      EXPECT_EQ(key->GetToolTipText(), k.tip);
    } else {
      EXPECT_EQ(key->GetToolTip(), nullptr);
    }
  }
  // A hint button the same way, with its command.
  const struct {
    const char* record;
    int tooltips;
    const char* tip;
  } hints[] = {
      {";sb2;Read the notice board by the fountain\nread board;eb2;", 1,
       "Read the notice board by the fountain (read board)"},
      {";sb2;Read the notice board by the fountain\nread board;eb2;", 0, nullptr},
      {";sb2;Score\nscore;eb2;", 1, nullptr},
  };
  for (const auto& k : hints) {
    SCOPED_TRACE(std::string(k.record) + " " + std::to_string(k.tooltips));
    c.set_button_tooltips(k.tooltips);
    receive(k.record);
    pelk_command_button* hint = frame_->button_panels().hint_buttons()->button(2);
    ASSERT_NE(hint, nullptr);
    if (k.tip) {
      ASSERT_NE(hint->GetToolTip(), nullptr);
      EXPECT_EQ(hint->GetToolTipText(), k.tip);
    } else {
      EXPECT_EQ(hint->GetToolTip(), nullptr);
    }
  }
  c.set_fkey_button_display(display);
  c.set_button_tooltips(tooltips);
}

}  // namespace
