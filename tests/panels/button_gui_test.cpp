// Buttons under a real X server: clicks from real pointer events and the
// nine themes as they reach the screen.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "panels/buttons.h"
#include "panels/font.h"
#include "panels/themes.h"
#include "tests/gui_pump.h"
#include "tests/support/test_dir.h"

namespace {

class ButtonWindow : public testing::Test {
 protected:
  // Fonts and themes are set up before any button is made, and theme 1 is selected again for each
  // test because the selection isn't tied to the window. Parking the pointer keeps a position left
  // by an earlier test from hovering over a new button.
  void SetUp() override {
    if (!pelk_button_font) create_fonts(9);
    create_themes();
    select_button_theme(1);
    frame = new wxFrame(nullptr, wxID_ANY, "panels buttons", wxPoint(0, 0), wxSize(640, 300));
    frame->Show();
    wait_until([&] { return frame->IsShownOnScreen(); }, 2000);
    park_pointer();
  }
  // Destroying a wxFrame is deferred, so events are run afterwards to let it happen before the
  // next test. The frame also deletes its child buttons, which is why no test deletes one.
  void TearDown() override {
    frame->Destroy();
    settle_events();
  }
  // Each step waits for what it should cause (up to 2 s on a loaded
  // machine), or settles when nothing is expected to change: the step's
  // pointer events have then been handled, so a change not seen did not
  // come from them.
  using condition = std::function<bool()>;
  // The default nullptr becomes an empty function, which tests false and selects the settling
  // branch. The outcome of the wait is not reported, so a test has to check the expected change
  // itself afterwards.
  void settle(const condition& until) {
    if (until) wait_until(until, 2000);
    else settle_events();
  }
  // Keeps the pointer away from every button.
  void park_pointer(const condition& until = nullptr) {
    // Well outside the 640 by 300 frame requested at the screen origin.
    sim.MouseMove(1270, 1010);
    settle(until);
  }
  void move_to(wxWindow* w, const condition& until = nullptr) {
    sim.MouseMove(w->ClientToScreen(wxPoint(w->GetSize().x / 2, w->GetSize().y / 2)));
    settle(until);
  }
  // Presses wherever the pointer is, so call move_to() first. Press and release are separate steps
  // to let a test look at the button while it is held.
  void press(int button = wxMOUSE_BTN_LEFT, const condition& until = nullptr) {
    sim.MouseDown(button);
    settle(until);
  }
  void release(int button = wxMOUSE_BTN_LEFT, const condition& until = nullptr) {
    sim.MouseUp(button);
    settle(until);
  }

  wxFrame* frame = nullptr;
  wxUIActionSimulator sim;
  // Starts at zero in each test, since googletest builds a new fixture object every time.
  int sound_ticks = 0;
};

}  // namespace

TEST_F(ButtonWindow, PushButtonFiresOnPressAndNotWhenDisabled) {
  pelk_button* b = new pelk_button(frame, 4711);
  b->set_dimensions(20, 20, 80, 24);
  b->set_label("Push");
  b->set_click_sound([this] { ++sound_ticks; });
  int clicks = 0, last_id = 0;
  // Bound on the frame, not the button: command events travel up to the parent, and the id tells
  // which button sent them.
  frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
    ++clicks;
    last_id = e.GetId();
  });
  settle_events();

  move_to(b, [&] { return b->is_hover(); });
  EXPECT_TRUE(b->is_hover());
  press(wxMOUSE_BTN_LEFT, [&] { return clicks == 1; });
  EXPECT_EQ(clicks, 1) << "a push button acts on the press";
  EXPECT_EQ(last_id, 4711);
  EXPECT_EQ(sound_ticks, 1);
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_DOWN);
  release(wxMOUSE_BTN_LEFT, [&] { return b->get_state() == pelk_image_button::STATE_UP; });
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_UP);

  // Pressed, then dragged out: leaving resets it to up.
  press(wxMOUSE_BTN_LEFT, [&] { return clicks == 2; });
  // The mouse button is still held while the pointer leaves, so the release lands outside and must
  // not add a click.
  park_pointer([&] { return !b->is_hover(); });
  release();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_UP);
  EXPECT_FALSE(b->is_hover());

  // Nothing should change from here on, so the steps below pass no condition and only settle. Both
  // counters stay at 2, one for each of the earlier presses.
  b->set_enabled(false);
  move_to(b);
  press();
  release();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(sound_ticks, 2);
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_DISABLED);
  EXPECT_FALSE(b->is_hover());
}

TEST_F(ButtonWindow, ToggleButtonFlipsOnEveryMouseButton) {
  pelk_button* b = new pelk_button(frame);
  b->set_toggle_mode(true);
  b->set_dimensions(120, 20, 80, 24);
  b->set_label("Toggle");
  int clicks = 0;
  b->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
  move_to(b, [&] { return b->is_hover(); });
  struct {
    int button;
    int state_after;
  } presses[] = {{wxMOUSE_BTN_LEFT, pelk_image_button::STATE_DOWN},
                 {wxMOUSE_BTN_RIGHT, pelk_image_button::STATE_UP},
                 {wxMOUSE_BTN_MIDDLE, pelk_image_button::STATE_DOWN}};
  int n = 0;
  for (const auto& p : presses) {
    // Counted before the press, so the wait ends only when this press has added its own click. The
    // state goes down, up, down, and each release leaves it as it is.
    ++n;
    press(p.button, [&] { return clicks == n; });
    release(p.button);
    EXPECT_EQ(clicks, n) << "press " << n;
    EXPECT_EQ(b->get_state(), p.state_after) << "press " << n;
  }
  park_pointer([&] { return !b->is_hover(); });
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_DOWN) << "leaving keeps a toggle down";
}

TEST_F(ButtonWindow, CommandButtonSendsItsCommandOnlyWhenEnabled) {
  pelk_command_button* b = new pelk_command_button(frame);
  b->set_dimensions(220, 20, 80, 24);
  std::string sent;
  int calls = 0;
  b->set_command_handler([&](const char* command) {
    sent = command;
    ++calls;
  });
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_DISABLED);
  // No hover to wait for: a disabled button doesn't report one.
  move_to(b);
  press();
  release();
  EXPECT_EQ(calls, 0) << "a new command button is disabled";

  b->set_label_and_command("Look", "look around", true);
  // The pointer still rests on the button from the disabled part. Moving away and back makes it
  // enter the button again now that it is enabled.
  park_pointer([&] { return !b->is_hover(); });
  move_to(b, [&] { return b->is_hover(); });
  press(wxMOUSE_BTN_LEFT, [&] { return calls == 1; });
  release();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sent, "look around");

  // Longer than the limit on purpose: label and command are each cut from 600 to 400 characters.
  std::string longer(600, 'x');
  b->set_label_and_command(longer.c_str(), longer.c_str(), true);
  EXPECT_EQ(std::string(b->get_command()).size(), 400u);
  EXPECT_EQ(std::string(b->get_label()).size(), 400u);
  // The pointer hasn't left the button, so the next press does land on it; the call count must
  // stay at 1 all the same.
  b->clear();
  press();
  release();
  EXPECT_EQ(calls, 1);
  EXPECT_STREQ(b->get_command(), "");
}

TEST_F(ButtonWindow, NineThemesReachTheScreen) {
  // Runs parallel to names below; the values are not in numeric order, for instance 0 is Yellow
  // and 1 is Blue.
  const int values[] = {2, 40, 0, 50, 60, 70, 1, 80, 90};
  const char* names[] = {"Red",  "Brown", "Yellow", "YGreen", "Green",
                         "Cyan", "Blue",  "Purple", "Grey"};
  pelk_button* buttons[9];
  for (int i = 0; i < 9; ++i) {
    select_button_theme(values[i]);
    buttons[i] = new pelk_button(frame);
    // A grid of three by three with 10-pixel gaps: button 4 goes to x = 10 + 110 = 120, y = 60 +
    // 40 = 100.
    buttons[i]->set_dimensions(10 + (i % 3) * 110, 60 + (i / 3) * 40, 100, 30);
    buttons[i]->set_label(names[i]);
  }
  // Buttons that already exist must keep the theme they were set up with; if they followed the
  // current selection, all nine would now look Blue and the checks below would fail.
  select_button_theme(1);
  park_pointer();  // settles: every button is painted and on the screen

  test_dir dir;
  std::string shot = dir / "themes.png";
  std::string command = "import -window root " + shot;
  ASSERT_EQ(system(command.c_str()), 0) << "ImageMagick's import is needed for screenshots";
  // wxImage reads PNG only with its handler registered; looking first avoids adding it twice.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image(shot, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(image.IsOk());
  if (const char* keep = getenv("VH_PANELS_KEEP_SHOT")) image.SaveFile(keep, wxBITMAP_TYPE_PNG);

  for (int i = 0; i < 9; ++i) {
    const pelk_button_theme* theme = button_theme_for_value(values[i]);
    ASSERT_STREQ(theme->name, names[i]);
    auto at = [&](int x, int y) {
      // The picture shows the whole root window, so button coordinates have to be turned into
      // screen coordinates before reading a pixel.
      wxPoint p = buttons[i]->ClientToScreen(wxPoint(x, y));
      return pelk_color(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
    };
    const pelk_color face = theme->colors[3];
    // Expected left edge, worked out per channel and capped: a face value of 100 gives (300 + 96)
    // / 2 = 198, while 180 would give 318 and becomes 255. The right edge is half the face value,
    // rounded down.
    const pelk_color light(std::min(255, (3 * face.r + 96) / 2),
                           std::min(255, (3 * face.g + 96) / 2),
                           std::min(255, (3 * face.b + 96) / 2));
    EXPECT_EQ(at(4, 4), face) << names[i];
    EXPECT_EQ(at(95, 25), face) << names[i];
    EXPECT_EQ(at(0, 10), light) << names[i];
    EXPECT_EQ(at(99, 10), pelk_color(face.r / 2, face.g / 2, face.b / 2)) << names[i];
    // The label is blended in the theme's up-label colour: some pixel lies
    // at least three quarters of the way from the face to it.
    const pelk_color label = theme->colors[4];
    auto near_label = [&](pelk_color c) {
      auto close = [](int v, int from, int to) {
        // Going from 0 to 200, a value of 150 just passes: 50 * 4 <= 200. Where face and label
        // share a channel value, only that exact value passes.
        return std::abs(v - to) * 4 <= std::abs(to - from);
      };
      return close(c.r, face.r, label.r) && close(c.g, face.g, label.g) &&
             close(c.b, face.b, label.b);
    };
    bool found = false;
    // Stays 5 pixels inside the button so that the edges can't be mistaken for the label, and
    // stops at the first match.
    for (int y = 5; y < 25 && !found; ++y)
      for (int x = 5; x < 95 && !found; ++x) found = near_label(at(x, y));
    EXPECT_TRUE(found) << names[i];
  }
}
