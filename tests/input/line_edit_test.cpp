// The input line on a real toolkit control (under the test command's X
// server), with a host that records what reaches the main window.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "input/input_window.h"
#include "input/line_edit.h"

namespace {

// Stands in for the main window. Commands and calls are kept in order of arrival, while the public
// flags let a test choose the answers the line edit gets. Both clipboard methods use one string,
// so copy and paste need no system clipboard.
class recording_host : public pelk_input_host {
 public:
  // Each pair is the text sent and its echo argument: 1 for entered lines and keypad walking, 0
  // for function key aliases.
  std::vector<std::pair<std::string, int>> commands;
  std::vector<std::string> calls;
  bool connected = true;
  bool pushthrough = false;
  bool following = true;
  std::string clipboard;
  std::string shown;

  void input_command(const char* text, int echo) override { commands.emplace_back(text, echo); }
  bool input_connected() override { return connected; }
  bool setting_keypad_walking() override { return true; }
  bool setting_cmd_pushthrough() override { return pushthrough; }
  bool setting_locking_scrollback() override { return false; }
  bool main_following() override { return following; }
  // The flag changes along with the record, so the next key is decided against the new state as it
  // would be with a real display.
  void main_follow_output() override {
    calls.push_back("follow");
    following = true;
  }
  void main_stop_following() override {
    calls.push_back("stop");
    following = false;
  }
  void main_page_back() override { calls.push_back("page_back"); }
  void main_page_forward() override { calls.push_back("page_forward"); }
  void main_scroll_back_lines(int n) override { calls.push_back("back" + std::to_string(n)); }
  void main_scroll_forward_lines(int n) override { calls.push_back("forward" + std::to_string(n)); }
  bool main_has_selection() override { return false; }
  void main_clear_selection() override { calls.push_back("clear_selection"); }
  // Only the action number is recorded, so expected strings are built with std::to_string from the
  // enum value; the argument is dropped.
  void run_shortcut(const pelk_ctrl_shortcut& s) override {
    calls.push_back("shortcut" + std::to_string(s.action));
  }
  bool get_clipboard_text(std::string* text) override {
    *text = clipboard;
    return true;
  }
  bool set_clipboard_text(const std::string& text) override {
    clipboard = text;
    return true;
  }
  // Text is appended, so a history listing can be searched as a whole even if it arrives in
  // several calls.
  void show_client_text(const char* text) override { shown += text; }
};

// Puts a real input window into a shown frame and connects it to host_. The test framework builds
// a new fixture for each test, so records and settings start from their defaults.
class LineEditTest : public testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "line edit test", wxDefaultPosition, wxSize(400, 100));
    window_ = new pelk_input_window(frame_, &host_, "main input window");
    window_->set_dimensions(0, 0, 400, 48);
    frame_->Show();
    edit_ = &window_->line_edit();
  }
  void TearDown() override { frame_->Destroy(); }

  // Hands the events straight to the control's handler. The key-up ends the press, so two calls in
  // a row are two presses and not one held key. No character event is sent, so key('A') exercises
  // the key decision without typing an A.
  void key(int code, bool ctrl = false, bool shift = false) {
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = code;
    down.SetControlDown(ctrl);
    down.SetShiftDown(shift);
    down.SetEventObject(edit_);
    edit_->GetEventHandler()->ProcessEvent(down);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = code;
    up.SetEventObject(edit_);
    edit_->GetEventHandler()->ProcessEvent(up);
  }
  // ChangeValue sets the text without sending a text-changed event, and the cursor is then moved
  // to the end, where typing would have left it.
  void enter_line(const char* text) {
    edit_->ChangeValue(text);
    edit_->SetInsertionPointEnd();
    key(WXK_RETURN);
  }

  recording_host host_;
  wxFrame* frame_ = nullptr;
  pelk_input_window* window_ = nullptr;
  pelk_line_edit* edit_ = nullptr;
};

// The control is inset by 2 on the left and right and 1 at the top and bottom: 400 - 4 = 396 wide
// and 48 - 2 = 46 high.
TEST_F(LineEditTest, WindowNameAndFrameLayout) {
  EXPECT_EQ(edit_->GetName(), "main input window input window");
  EXPECT_EQ(edit_->GetPosition(), wxPoint(2, 1));
  EXPECT_EQ(edit_->GetSize(), wxSize(396, 46));
}

TEST_F(LineEditTest, PasswordLineIsHiddenSentButNeverStored) {
  edit_->select_history_set(1);
  // An ordinary line goes first so that the history holds something. Up must later bring back this
  // line, which it would not if the password had been stored after it.
  enter_line("Aldric");
  edit_->set_password_mode();
  EXPECT_EQ(edit_->is_password_mode(), 1);
  EXPECT_EQ(edit_->GetForegroundColour(), *wxBLACK);
  EXPECT_EQ(edit_->GetDefaultStyle().GetTextColour(), *wxBLACK);
  enter_line("hunter2");
  // Still hidden for a second attempt.
  EXPECT_EQ(edit_->GetDefaultStyle().GetTextColour(), *wxBLACK);
  edit_->set_normal_mode();
  EXPECT_EQ(edit_->GetDefaultStyle().GetTextColour(), wxColour(255, 255, 255));

  ASSERT_EQ(host_.commands.size(), 2u);
  // Hiding affects the display alone: the host still receives the password as typed, with the same
  // echo value as other lines.
  EXPECT_EQ(host_.commands[1], std::make_pair(std::string("hunter2"), 1));
  key(WXK_UP);
  EXPECT_EQ(edit_->GetValue(), "Aldric");
  edit_->show_history();
  EXPECT_EQ(host_.shown.find("hunter2"), std::string::npos);
  EXPECT_NE(host_.shown.find("\n 1 - Aldric"), std::string::npos) << host_.shown;
}

TEST_F(LineEditTest, PushThroughKeepsTheLineSelected) {
  host_.pushthrough = true;
  edit_->select_history_set(2);
  enter_line("kill rat");
  enter_line("look");
  EXPECT_EQ(edit_->GetValue(), "look");
  // Starting from -1 makes sure the 0 and 4 checked below were really written by GetSelection.
  long from = -1, to = -1;
  edit_->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 4);
  // Up skips the command just sent and shows the one before.
  key(WXK_UP);
  EXPECT_EQ(edit_->GetValue(), "kill rat");

  // Up has replaced the kept line, so it is sent again to get a fully selected line. Left must
  // then collapse the selection to position 0 instead of moving one step from the end.
  enter_line("look");
  key(WXK_LEFT);
  edit_->GetSelection(&from, &to);
  EXPECT_EQ(from, to);
  EXPECT_EQ(edit_->GetInsertionPoint(), 0);

  // With the setting off, the line is emptied once it has been sent.
  host_.pushthrough = false;
  enter_line("north");
  EXPECT_EQ(edit_->GetValue(), "");
}

// Both rules meet here: push-through would keep the sent line, password mode forbids it. A kept
// password would be sent again by the next Enter, perhaps with echo on, so the third command has
// to be empty.
TEST_F(LineEditTest, PushThroughNeverKeepsAPassword) {
  host_.pushthrough = true;
  edit_->select_history_set(1);
  enter_line("Aldric");
  edit_->set_password_mode();
  edit_->ChangeValue("hunter2");
  key('C', true);
  EXPECT_EQ(host_.clipboard, "");
  enter_line("hunter2");
  EXPECT_EQ(edit_->GetValue(), "");
  // Echo back on: Enter sends an empty line, not the password again.
  edit_->set_normal_mode();
  key(WXK_RETURN);
  ASSERT_EQ(host_.commands.size(), 3u);
  EXPECT_EQ(host_.commands[1].first, "hunter2");
  EXPECT_EQ(host_.commands[2].first, "");
  key(WXK_UP);
  EXPECT_EQ(edit_->GetValue(), "Aldric");
}

// The two bytes of the accented letter become a single dot, while the line break survives.
// Positions 4 to 7 cover XXX, so the pasted text lands between "say " and "!".
TEST_F(LineEditTest, PasteKeepsOnlyProgramTextAndReplacesTheSelection) {
  host_.clipboard = "caf\xc3\xa9 au lait\nsecond";
  edit_->ChangeValue("say XXX!");
  edit_->SetSelection(4, 7);
  key('V', true);
  EXPECT_EQ(edit_->GetValue(), "say caf. au lait\nsecond!");
  // A multi-line paste is one command, sent as it stands.
  key(WXK_RETURN);
  ASSERT_FALSE(host_.commands.empty());
  EXPECT_EQ(host_.commands.back().first, "say caf. au lait\nsecond!");
}

// The copy takes the whole line although nothing is selected, and leaves both text and cursor
// position 5 alone.
TEST_F(LineEditTest, CtrlCCopiesTheWholeLineWithoutMovingTheCursor) {
  edit_->ChangeValue("tell mira hello");
  edit_->SetInsertionPoint(5);
  key('C', true);
  EXPECT_EQ(host_.clipboard, "tell mira hello");
  EXPECT_EQ(edit_->GetInsertionPoint(), 5);
  EXPECT_EQ(edit_->GetValue(), "tell mira hello");
  // Empty line and no selection in the display: a break.
  edit_->Clear();
  key('C', true);
  ASSERT_FALSE(host_.calls.empty());
  // The key decision itself is CA_COPY_OR_BREAK; the line edit settles it before calling the host,
  // which sees plain CA_BREAK.
  EXPECT_EQ(host_.calls.back(), "shortcut" + std::to_string(CA_BREAK));
}

TEST_F(LineEditTest, KeypadWalksAndFunctionKeysSendAliases) {
  key(WXK_NUMPAD_UP);
  key(WXK_F3, false, true);
  key(WXK_F12, true);
  ASSERT_EQ(host_.commands.size(), 3u);
  EXPECT_EQ(host_.commands[0], std::make_pair(std::string("north"), 1));
  EXPECT_EQ(host_.commands[1], std::make_pair(std::string("sf03"), 0));
  EXPECT_EQ(host_.commands[2], std::make_pair(std::string("cf12"), 0));
  // Walking and aliases go directly to the host and leave nothing in the input line.
  EXPECT_EQ(edit_->GetValue(), "");
}

// Half a notch produces no call at all, not even a stop. The second half completes 120 and scrolls
// back three lines; -120 is a full notch the other way. In both directions following is stopped
// before the scroll.
TEST_F(LineEditTest, WheelScrollsByWholeNotches) {
  auto wheel = [&](int rotation) {
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.m_wheelRotation = rotation;
    e.m_wheelDelta = 120;
    e.SetEventObject(edit_);
    edit_->GetEventHandler()->ProcessEvent(e);
  };
  wheel(60);
  EXPECT_TRUE(host_.calls.empty());
  wheel(60);
  wheel(-120);
  std::vector<std::string> expected = {"stop", "back3", "stop", "forward3"};
  EXPECT_EQ(host_.calls, expected);
}

// Each page key records a stop before its page_back, even when the display is already locked.
// Backspace on the empty line adds no call, and the letter adds the single "follow" because the
// host reports locking scrollback as off.
TEST_F(LineEditTest, PageKeysLockAndAnyKeyUnlocks) {
  key(WXK_PAGEUP);
  key(WXK_PAGEUP);
  EXPECT_FALSE(host_.following);
  key(WXK_BACK);  // into the wall at position 0: the lock stays
  EXPECT_FALSE(host_.following);
  key('A');
  EXPECT_TRUE(host_.following);
  std::vector<std::string> expected = {"stop", "page_back", "stop", "page_back", "follow"};
  EXPECT_EQ(host_.calls, expected);
}

}  // namespace
