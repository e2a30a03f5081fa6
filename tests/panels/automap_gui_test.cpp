// The automap's windows under a real X server: the display's layout for
// each scale, real pointer moves and clicks on the renderer, the focus
// hand-back, the title band as painted, and the separate map window.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "panels/automap_renderer.h"
#include "panels/font.h"
#include "panels/themes.h"
#include "tests/gui_pump.h"
#include "tests/panels/automap_fixture.h"

namespace {

// Stands in for the host: the connection question is answered from a plain flag, and the other
// calls are recorded for the tests to compare. The flag is read at every call, so a test can go
// offline halfway through by clearing it.
class recording_host : public pelk_automap_host {
 public:
  bool automap_connected() override { return connected; }
  void automap_command(const char* word) override { commands.push_back(word); }
  void automap_focus(wxWindow* window) override { focused = window; }
  void automap_frame_closed() override { ++closed; }

  bool connected = true;
  std::vector<std::string> commands;
  wxWindow* focused = nullptr;
  int closed = 0;
};

class AutomapWindow : public testing::Test {
 protected:
  // The fonts are global and outlive a test, so only the first test creates them. The display
  // keeps using `host`, a fixture member, which therefore has to live until the frame is gone.
  void SetUp() override {
    if (!pelk_main_font) create_fonts(9);
    create_themes();
    select_button_theme(1);
    frame = new wxFrame(nullptr, wxID_ANY, "automap", wxPoint(0, 0), wxSize(700, 700));
    display = new pelk_automap_display(frame, &host, 11);
    display->set_fonts(pelk_main_font, pelk_button_font);
    display->set_dimensions(10, 10, 1, 1);  // it takes its own size
    frame->Show();
    wait_until([&] { return display->IsShownOnScreen(); }, 2000);
    // Parks the pointer off the map, so no test starts with a zone already hovered.
    sim.MouseMove(690, 690);
    settle_events();
  }
  void TearDown() override {
    // wxWidgets deletes a destroyed frame later, from its event processing. Settling here lets
    // that happen while the host still exists; the display goes with the frame as its child.
    frame->Destroy();
    settle_events();
  }
  // A point of the renderer in screen coordinates.
  wxPoint on_map(int x, int y) { return display->renderer()->ClientToScreen(wxPoint(x, y)); }
  void click_at(int x, int y) {
    // Settled, not waited for: some clicks must do nothing.
    sim.MouseMove(on_map(x, y));
    // The move has to be delivered before the button goes down, or the click could reach the
    // window ahead of its pointer position.
    settle_events();
    sim.MouseClick();
    settle_events();
  }

  recording_host host;
  wxFrame* frame = nullptr;
  pelk_automap_display* display = nullptr;
  wxUIActionSimulator sim;
};

TEST_F(AutomapWindow, DisplaySizesItselfAroundTheRendererForEachScale) {
  // Scales are forced odd and to at least 5: 10 gives 11 and 4 gives 5. At 11 the view is 18 * 11
  // + 3 = 201 pixels, and the display 203 by 224: one pixel of border left, right and below, and
  // 22 rows above for the title.
  for (int n : {11, 15, 7, 10, 4}) {
    display->set_map_size(n);
    const int s = (n | 1) < 5 ? 5 : (n | 1);
    const int v = 18 * s + 3;
    EXPECT_EQ(display->GetSize(), wxSize(v + 2, v + 23)) << n;
    EXPECT_EQ(display->renderer()->GetRect(), wxRect(1, 22, v, v)) << n;
    EXPECT_EQ(display->renderer()->back_buffer().GetWidth(), v);
  }
  EXPECT_EQ(display->renderer()->GetName(), "main automap renderer");
  // The loop ended on 4, stored as 5, so one increase gives 7: sizes grow in steps of two and stay
  // odd.
  display->increase_map_size();
  EXPECT_EQ(display->scale(), 7);
}

TEST_F(AutomapWindow, RealClicksSendTheirZonesWord) {
  // At scale 11 the view is 201 wide and the centre is 100. The clicks land at (100, 20), (150,
  // 150), the centre, then (198, 198) and (198, 3), the two right-hand corners that stand for down
  // and up.
  const int v = display->renderer()->core().view_size(), c = v / 2;
  click_at(c, c - 80);
  click_at(c + 50, c + 50);
  click_at(c, c);  // the player's own room: nothing
  click_at(v - 3, v - 3);
  click_at(v - 3, 3);
  EXPECT_EQ(host.commands, (std::vector<std::string>{"north", "southeast", "down", "up"}));
  // The pointer over the map shows the overlay on the screen's copy.
  sim.MouseMove(on_map(c + 80, c));
  wait_until([&] { return display->renderer()->core().hover_zone() == 1; }, 2000);
  EXPECT_TRUE(display->renderer()->core().hovered());
  // Offline the map takes no clicks.
  host.connected = false;
  // The same point sent "north" while connected; the count staying at 4 shows that nothing was
  // sent this time.
  click_at(c, c - 80);
  EXPECT_EQ(host.commands.size(), 4u);
  sim.MouseMove(690, 690);
  wait_until([&] { return !display->renderer()->core().hovered(); }, 2000);
  EXPECT_FALSE(display->renderer()->core().hovered());
}

TEST_F(AutomapWindow, FocusGoesBackToTheHost) {
  display->renderer()->SetFocus();
  // The focus event comes back through the X server, so the hand-back is waited for and not
  // expected at once.
  wait_until([&] { return host.focused != nullptr; }, 1000);
  EXPECT_EQ(host.focused, display->renderer());
}

TEST_F(AutomapWindow, TitleBandFollowsConnectionCombatAndArea) {
  // Paints straight into the back buffer, so the checks don't depend on when a paint event
  // arrives.
  auto paint = [&] {
    display->repaint_internal(display->back_buffer());
    return display->back_buffer();
  };
  // Looks only at rows 1 to 20 inside the side borders, where the title text goes. The predicates
  // compare channels with each other, because a real font may blend its edges into shades between
  // text and background.
  auto band_has = [](const pelk_bitmap& b, auto accept) {
    for (int y = 1; y <= 20; ++y)
      for (int x = 1; x < b.GetWidth() - 1; ++x)
        if (accept(b.GetPixelColor(x, y))) return true;
    return false;
  };
  // Combat text of (255, 128, 128) passes with green equal to blue and red well above both. The
  // frame's (48, 48, 192) fails both predicates, as its red is too low.
  auto reddish = [](pelk_color p) { return p.r > 150 && p.g < p.r - 60 && p.g == p.b; };
  auto whitish = [](pelk_color p) { return p.r > 150 && p.r == p.g && p.g == p.b; };

  display->set_area_name("Eastmere");
  pelk_bitmap b = paint();
  EXPECT_TRUE(band_has(b, whitish));
  EXPECT_EQ(b.GetPixelColor(1, 0), pelk_color(48, 48, 192));  // the Blue theme's frame
  display->set_combat(1);
  EXPECT_TRUE(band_has(paint(), reddish));
  display->clear_map();
  EXPECT_EQ(display->combat(), 0);
  EXPECT_EQ(display->area_name(), "");
  host.connected = false;
  b = paint();
  EXPECT_TRUE(band_has(b, whitish));  // "  Map  "
  EXPECT_FALSE(band_has(b, reddish));
  display->set_area_name(std::string(500, 'x').c_str());
  EXPECT_EQ(display->area_name().size(), pelk_automap_display::max_area_name);
}

TEST_F(AutomapWindow, FlashBlinksTheFrame) {
  display->start_flash();
  std::vector<pelk_color> seen;
  // The first sample has 15 blinks left, so with one used per callback the sample at index 15
  // reaches zero and the last one, index 16, must show the theme's frame colour again.
  for (int i = 0; i < 17; ++i) {
    display->animation_callback(200);
    display->repaint_internal(display->back_buffer());
    seen.push_back(display->back_buffer().GetPixelColor(1, 0));
  }
  EXPECT_EQ(seen.front(), pelk_color(255, 255, 255));  // 15 left
  EXPECT_EQ(seen[1], pelk_color(0, 0, 0));
  EXPECT_EQ(seen.back(), pelk_color(48, 48, 192));  // over
  EXPECT_TRUE(display->in_animation_list());
}

TEST_F(AutomapWindow, MapWindowHidesOnCloseAndTellsTheHost) {
  auto* map_frame = new pelk_automap_frame(frame, &host);
  EXPECT_EQ(pelk_main_automap_frame, map_frame);
  EXPECT_EQ(map_frame->GetTitle(), "Vornhold Map");
  display->Reparent(map_frame);
  map_frame->SetClientSize(display->GetSize());
  map_frame->Show();
  wait_until([&] { return map_frame->IsShownOnScreen(); }, 2000);
  settle_events();  // mapped: a late map would show the hidden window again
  EXPECT_EQ(map_frame->GetClientSize(), display->GetSize());
  map_frame->Close();
  settle_events();
  EXPECT_FALSE(map_frame->IsShown());
  EXPECT_EQ(host.closed, 1);
  EXPECT_EQ(pelk_main_automap_frame, map_frame);  // hidden, not destroyed
  // Moved back before the map window goes, since a window's children are destroyed along with it.
  display->Reparent(frame);
  map_frame->Destroy();
  settle_events();
}

TEST_F(AutomapWindow, WalkingSlidesOnTheAnimationTicks) {
  pelk_automap_grid g;
  g.set_room(11, 11, 3, 0, 5);
  const std::string p = encode_automap(g, 'A').text;
  // 'A' is a step north, and neighbouring rooms are two cells apart, so the slide starts 2 * 11 =
  // 22 pixels off.
  display->display_map(p.data(), int(p.size()));
  pelk_automap_core& core = display->renderer()->core();
  EXPECT_EQ(core.offset_y(), 22);
  int ticks = 0;
  // The cap turns a slide that never finishes into a failed check and not a hang.
  while (core.animating() && ticks < 100) {
    display->animation_callback(20);
    ++ticks;
  }
  EXPECT_EQ(core.offset_y(), 0);
  // 22 pixels at no more than 5 a tick need at least 5 ticks; 11 ticks would mean an average of 2
  // pixels each.
  EXPECT_GE(ticks, 5);  // at most 5 pixels a tick at scale 11
  EXPECT_LE(ticks, 11);
  // A refused step shifts the map by 7 pixels, opposite in sign to the slide that 'A' started.
  display->walk_failed("0");
  EXPECT_EQ(core.offset_y(), -7);
}

}  // namespace
