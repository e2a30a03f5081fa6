// The vitals display, status bar, sky bar and group display as real windows
// under the test command's X server: what reaches the screen, tooltips set
// by real pointer motion (xdotool) and read back, the lock icon's click,
// and records that change nothing repainting nothing.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/wx.h>

#include <cstdio>
#include <string>

#include "panels/font.h"
#include "panels/group_display.h"
#include "panels/images.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "panels/themes.h"
#include "tests/gui_pump.h"
#include "tests/support/test_dir.h"

namespace {

// Counts its repaints.
class counting_display : public pelk_status_display {
 public:
  using pelk_status_display::pelk_status_display;
  void repaint_internal(pelk_bitmap& b) override {
    ++paints;
    pelk_status_display::repaint_internal(b);
  }
  int paints = 0;
};

bool xdotool(const std::string& args) {
  const std::string command = "xdotool " + args + " >/dev/null 2>&1";
  return system(command.c_str()) == 0;
}

class StatusPanels : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    create_themes();
    if (!pelk_button_font) create_fonts(9);
    load_builtin_images();
  }
  void SetUp() override {
    if (!xdotool("version")) GTEST_SKIP() << "xdotool is needed to move the pointer";
    frame = new wxFrame(nullptr, wxID_ANY, "status panels", wxPoint(0, 0), wxSize(900, 300));
    frame->Show();
    wait_until([&] { return frame->IsShownOnScreen(); }, 2000);
    park();
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    settle_events();
  }
  void park() { move_to_screen(wxPoint(1270, 1010)); }
  void move_to_screen(wxPoint p) {
    // xdotool's --sync waits for the pointer to move, and so stalls for
    // seconds when it is there already (an earlier test parked it).
    if (wxGetMousePosition() != p)
      xdotool("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y));
    settle_events();
  }
  // Moves the pointer over (x, y) of w and waits until read() says want.
  bool hover(wxWindow* w, int x, int y, const std::function<wxString()>& read,
             const wxString& want) {
    // Two steps, so the window sees motion inside itself.
    move_to_screen(w->ClientToScreen(wxPoint(x + 1, y)));
    move_to_screen(w->ClientToScreen(wxPoint(x, y)));
    return wait_until([&] { return read() == want; }, 2000);
  }
  wxImage screenshot() {
    settle_events();  // everything painted has reached the X server
    test_dir dir;
    const std::string shot = dir / "panels.png";
    if (system(("import -window root " + shot).c_str()) != 0) return wxImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return wxImage(shot, wxBITMAP_TYPE_PNG);
  }
  static pelk_color at(const wxImage& image, wxWindow* w, int x, int y) {
    const wxPoint p = w->ClientToScreen(wxPoint(x, y));
    return pelk_color(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
  }

  wxFrame* frame = nullptr;
};

TEST_F(StatusPanels, VitalsDrawTooltipAndRepaintOnlyOnChange) {
  auto* v = new counting_display(frame);
  v->set_border_flags(15);
  v->set_switches(1, 1, 1);
  v->set_dimensions(0, 0, 880, 42);
  v->Show();
  v->update_vitals("100 200 50 60 70 80");
  v->update_experience("250 900", 1);
  v->update_enemy("50 a big rat", 1, 1, 1);
  settle_events();

  const pelk_vitals_layout& l = v->vitals().layout();
  const wxImage image = screenshot();
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(at(image, v, l.hp_x + 2, l.vital_y + l.bar_height / 2 - 1), pelk_color(128, 0, 0));
  EXPECT_EQ(at(image, v, l.hp_x + 2, l.second_y + l.bar_height / 2 - 1), pelk_color(128, 64, 32));
  EXPECT_EQ(at(image, v, l.exp_x + 2, l.second_y + l.bar_height / 2 - 1), pelk_color(80, 0, 80));
  EXPECT_EQ(at(image, v, 0, 20), pelk_color(255, 255, 255));  // the border

  auto tip = [v] { return v->current_tooltip(); };
  EXPECT_TRUE(hover(v, l.hp_x + 3, l.vital_y + 2, tip, "Your current health."));
  EXPECT_TRUE(hover(v, l.move_x + 3, l.vital_y + 2, tip, "Your current movement."));
  EXPECT_TRUE(hover(v, l.hp_x + 3, l.second_y + 2, tip, "Your current enemy's health."));
  EXPECT_TRUE(hover(v, l.exp_x + 3, l.second_y + 2, tip,
                    "Your accumulated experience towards your next level."));
  EXPECT_TRUE(hover(v, 3, 3, tip, ""));

  // The same records again: nothing is repainted. A change repaints once.
  // Settling paints whatever is invalidated at once, so a repaint the
  // records asked for would be counted before the check.
  settle_events();
  const int paints = v->paints;
  v->update_vitals("100 200 50 60 70 80");
  v->update_experience("900 250", 1);
  v->update_enemy("50 a big rat", 1, 1, 1);
  settle_events();
  EXPECT_EQ(v->paints, paints);
  v->update_vitals("90 200 50 60 70 80");
  EXPECT_TRUE(wait_until([&] { return v->paints > paints; }));
  settle_events();
  EXPECT_EQ(v->paints, paints + 1);

  // The border flash toggles through the animation list and ends.
  v->start_flash();
  EXPECT_TRUE(v->in_animation_list());
  for (int i = 0; i < 20; i++) animate_windows(200);
  EXPECT_FALSE(v->in_animation_list());
}

TEST_F(StatusPanels, StatusBarSkyIconsLockAndTooltips) {
  auto* bar = new pelk_status_bar(frame);
  bool following = false;
  int follows = 0;
  bar->set_follow_handlers([&] { return following; },
                           [&] {
                             following = true;
                             follows++;
                           });
  bar->set_dimensions(0, 100, 880, 21);
  bar->Show();
  bar->update_sky_display("110 3 720 12:00 pm");
  bar->set_icons("01001");
  bar->update_ping(230);
  settle_events();

  pelk_sky_bar* sky = bar->sky_bar();
  const pelk_status_bar_layout& l = bar->core().layout();
  EXPECT_EQ(sky->GetRect(), wxRect(100, 1, l.sky_width, 19));
  const wxImage image = screenshot();
  ASSERT_TRUE(image.IsOk());
  // Daylight sky, and the asleep icon drawn at 2 + 18.
  EXPECT_EQ(at(image, sky, 5, 2), pelk_color(85, 170, 255));
  EXPECT_EQ(at(image, sky, 0, 2), pelk_color(255, 255, 255));
  // Each opaque pixel of the icon, scaled by its alpha as drawn.
  const pelk_bitmap& asleep = pelk_state_icon_image(1);
  int opaque = 0, matching = 0;
  for (int y = 0; y < 17; y++)
    for (int x = 0; x < 17; x++) {
      if (asleep.GetAlpha(x, y) != 255) continue;
      const pelk_color c = asleep.GetPixelColor(x, y);
      opaque++;
      matching += at(image, bar, 20 + x, 2 + y) ==
                  pelk_color(c.r * 255 / 256, c.g * 255 / 256, c.b * 255 / 256);
    }
  EXPECT_GT(opaque, 20);
  EXPECT_EQ(matching, opaque);

  auto tip = [bar] { return bar->current_tooltip(); };
  EXPECT_TRUE(hover(bar, 25, 10, tip, "You are asleep."));
  EXPECT_TRUE(hover(bar, 5, 10, tip, ""));  // not wielding is off
  EXPECT_TRUE(
      hover(bar, l.ping_left + 2, 10, tip,
            "This is the round trip server ping time.\nValues above 500 ms indicate network lag."));
  EXPECT_TRUE(hover(bar, l.time_left + 2, 10, tip, "This is the in-game time of day."));
  EXPECT_TRUE(hover(
      sky, 10, 5, [sky] { return sky->current_tooltip(); }, "The sky is clear."));

  // The lock: shown while the scrollback does not follow; a click on it
  // makes it follow again.
  bar->following_changed();
  EXPECT_TRUE(hover(bar, l.lock_left + 10, 10, tip, "Scrolling is locked (click to unlock)."));
  ASSERT_TRUE(xdotool("click 1"));
  EXPECT_TRUE(wait_until([&] { return follows == 1; }, 2000));
  EXPECT_TRUE(following);

  bar->reset_display();
  EXPECT_FALSE(bar->IsShown());
  EXPECT_EQ(bar->core().ping_count(), 0);
}

TEST_F(StatusPanels, GroupDisplaySizesItselfAndNamesItsRows) {
  auto* group = new pelk_group_display(frame);
  group->set_dimensions(10, 130, 160, 20);
  EXPECT_FALSE(group->IsShown());
  EXPECT_TRUE(group->update_group(
      "95 110 40 60 80 100 Aldric\n50 100 40 60 80 100 Bryn\n30 40 0 0 20 20 .wolf\n", 1, false));
  EXPECT_TRUE(group->IsShown());
  const pelk_group& g = group->group();
  EXPECT_EQ(group->GetRect(), wxRect(10, 130, 160, g.preferred_height()));
  EXPECT_FALSE(group->update_group(
      "95 110 40 60 80 100 Aldric\n50 100 40 60 80 100 Bryn\n30 40 0 0 20 20 .wolf\n", 1, false));
  settle_events();

  auto tip = [group] { return group->current_tooltip(); };
  EXPECT_TRUE(
      hover(group, 40, 1 + g.full_height() + 1 + 3, tip, "Status for group member 'Bryn'."));
  EXPECT_TRUE(hover(group, 40, 3, tip, "Status for group member 'Aldric'."));

  // Anchored at the bottom, a smaller group keeps its bottom edge.
  const int bottom = group->GetRect().GetBottom();
  group->update_group("95 110 40 60 80 100 Aldric\n", 1, true);
  EXPECT_EQ(group->GetRect().GetBottom(), bottom);
  // A payload without a first row hides it; so does a disconnect.
  group->update_group("garbage", 1, false);
  EXPECT_FALSE(group->IsShown());
  group->update_group("95 110 40 60 80 100 Aldric\n", 1, false);
  group->reset_display();
  EXPECT_FALSE(group->IsShown());
  EXPECT_TRUE(group->is_empty());

  // A list longer than the frame is cut to it.
  std::string many;
  for (int i = 0; i < 200; i++) many += "1 1 1 1 1 1 .pet\n";
  group->update_group(many.c_str(), 1, false);
  EXPECT_LE(group->GetRect().GetHeight(), frame->GetClientSize().GetHeight());
}

}  // namespace
