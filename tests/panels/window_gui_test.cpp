// The panel base, glyph fonts and images against the real toolkit.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "panels/buttons.h"
#include "panels/embedded_window.h"
#include "panels/font.h"
#include "panels/images.h"
#include "tests/gui_pump.h"
#include "tests/support/log_capture.h"

namespace {

// A panel that records what the base asks of it.
class probe_panel : public pelk_embedded_window {
 public:
  explicit probe_panel(wxWindow* parent) : pelk_embedded_window(parent) {}
  // Each call appends its flag, so back() is the latest answer from the base and size() tells how
  // often it asked.
  void resize_internal(bool size_changed) override { resizes.push_back(size_changed); }
  // The counter is what tests look at to learn that a paint really ran; the fill only gives the
  // bitmap a definite content.
  void repaint_internal(pelk_bitmap& b) override {
    ++repaints;
    b.Clear(pelk_color(10, 200, 30));
  }
  // Ticks add up the milliseconds passed in, so two passes of 20 give 40. The return value decides
  // whether the panel stays listed: 1 stays, 0 leaves. With remove_self_on_tick the panel takes
  // itself off the list while animate_windows() is still in its pass, and then returns keep as
  // usual.
  int animation_callback(int ms) override {
    ticks += ms;
    if (remove_self_on_tick) remove_animation();
    return keep ? 1 : 0;
  }
  std::vector<bool> resizes;
  int repaints = 0;
  int ticks = 0;
  int keep = 1;
  bool remove_self_on_tick = false;
};

// The panel base of a class without animations.
class still_panel : public pelk_embedded_window {
 public:
  // animation_callback() is deliberately not overridden here, so a tick reaches the handler of the
  // base class.
  explicit still_panel(wxWindow* parent) : pelk_embedded_window(parent) {}
  void resize_internal(bool) override {}
  void repaint_internal(pelk_bitmap&) override {}
};

class PanelWindow : public testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "panels test", wxPoint(0, 0), wxSize(400, 300));
    frame->Show();
  }
  // wxWidgets puts off deleting a top-level window, so events are run after Destroy(). The frame
  // deletes its child panels with it, which is why the tests create panels with new and do not
  // delete them.
  void TearDown() override {
    frame->Destroy();
    settle_events();
  }
  wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(PanelWindow, ResizeToTheSameSizeKeepsTheBackBuffer) {
  probe_panel* p = new probe_panel(frame);
  p->set_dimensions(5, 6, 30, 20);
  ASSERT_EQ(p->resizes.size(), 1u);
  EXPECT_TRUE(p->resizes.back());
  // The address is kept to tell "same buffer" from "new buffer of equal size". After the size
  // changes to 31 by 20 it must no longer be followed, and the test does not use it again.
  const pelk_bitmap* before = &p->back_buffer();
  EXPECT_EQ(before->GetWidth(), 30);
  EXPECT_EQ(before->GetHeight(), 20);

  p->set_dimensions(7, 8, 30, 20);  // moved only
  EXPECT_FALSE(p->resizes.back());
  EXPECT_EQ(&p->back_buffer(), before);
  EXPECT_EQ(p->GetPosition(), wxPoint(7, 8));
  p->set_size(30, 20);
  EXPECT_FALSE(p->resizes.back());
  EXPECT_EQ(&p->back_buffer(), before);

  p->set_size(31, 20);
  EXPECT_TRUE(p->resizes.back());
  EXPECT_EQ(p->back_buffer().GetWidth(), 31);
  EXPECT_EQ(p->GetSize(), wxSize(31, 20));

  p->set_size(0, -4);  // clamped to 1 by 1
  EXPECT_EQ(p->back_buffer().GetWidth(), 1);
  EXPECT_EQ(p->back_buffer().GetHeight(), 1);
  EXPECT_EQ(p->GetSize(), wxSize(1, 1));

  // The size is still 1 by 1 here, yet the flag must be true: redraw() asks for a full rebuild, so
  // a panel may not read true as proof that its size differs.
  p->redraw();
  EXPECT_TRUE(p->resizes.back());
}

TEST_F(PanelWindow, RepaintDrawsOnlyWhenShown) {
  probe_panel* p = new probe_panel(frame);
  p->set_dimensions(0, 0, 50, 40);
  // Painting arrives through the event loop, so the test waits for it, up to 2000 ms, instead of
  // expecting it straight after set_dimensions().
  wait_until([&] { return p->repaints > 0; }, 2000);
  EXPECT_GT(p->repaints, 0);
  p->Hide();
  int seen = p->repaints;
  p->request_repaint();
  settle_events();  // paints what is invalidated: a repaint would count now
  EXPECT_EQ(p->repaints, seen);
}

TEST_F(PanelWindow, AnimationListTicksAndDropsWindows) {
  probe_panel* a = new probe_panel(frame);
  probe_panel* b = new probe_panel(frame);
  probe_panel* c = new probe_panel(frame);
  // Lengths are compared with this starting value, so windows already listed do not disturb the
  // counts.
  int base = animation_list_length();
  a->add_animation();
  a->add_animation();  // already listed: once only
  b->add_animation();
  c->add_animation();
  EXPECT_EQ(animation_list_length(), base + 3);

  b->keep = 0;                    // leaves by returning 0
  c->remove_self_on_tick = true;  // leaves by itself during its callback
  // Two of the three panels leave during this one pass, by different routes. All three must still
  // get their 20 ms, so a removal may not make the pass skip a neighbour.
  animate_windows(20);
  EXPECT_EQ(a->ticks, 20);
  EXPECT_EQ(b->ticks, 20);
  EXPECT_EQ(c->ticks, 20);
  EXPECT_EQ(animation_list_length(), base + 1);
  EXPECT_TRUE(a->in_animation_list());
  EXPECT_FALSE(b->in_animation_list());

  animate_windows(20);
  EXPECT_EQ(a->ticks, 40);
  EXPECT_EQ(b->ticks, 20);

  // A child window is deleted at once by Destroy(), so the length can be checked straight away.
  // The following pass would call into a deleted panel if it were still listed.
  a->Destroy();  // a destroyed panel leaves the list with it
  EXPECT_EQ(animation_list_length(), base);
  animate_windows(20);

  // A class without animations logs and leaves.
  still_panel* s = new still_panel(frame);
  s->add_animation();
  log_capture log(1);
  animate_windows(20);
  EXPECT_FALSE(s->in_animation_list());
  EXPECT_TRUE(log.contains(
      "Error in pelk_embedded_window::animation_callback(), this handler should never be called.\n"));
}

TEST_F(PanelWindow, FlashRunsSixteenPeriodsThenLeavesTheList) {
  pelk_image_button* button = new pelk_image_button(frame);
  button->set_dimensions(0, 0, 12, 10);
  pelk_bitmap up(12, 10);
  up.Clear(pelk_color(0, 0, 128));
  button->set_image_up(up);
  button->start_flash();
  EXPECT_TRUE(button->in_animation_list());
  EXPECT_EQ(button->flash().remaining, 16);

  pelk_bitmap shown(12, 10);
  int ticks = 0, frame_changes = 0;
  // Neither white nor black, so the first frame drawn already counts as a change.
  pelk_color last_frame(1, 2, 3);
  // The limit of 1000 ticks ends the loop if the button never leaves the list.
  while (button->in_animation_list() && ticks < 1000) {
    animate_windows(20);
    ++ticks;
    button->repaint_internal(shown);
    // The parity of the remaining periods picks the colour: 16 is even and gives black, 15 gives
    // white, and so on down to 1, which is white. At 0 there is no frame left to compare.
    if (button->flash().remaining > 0) {
      pelk_color edge = shown.GetPixelColor(5, 0);
      pelk_color expect =
          (button->flash().remaining & 1) ? pelk_color(255, 255, 255) : pelk_color(0, 0, 0);
      EXPECT_EQ(edge, expect);
      if (edge != last_frame) ++frame_changes;
      last_frame = edge;
    }
  }
  EXPECT_EQ(ticks, 160);  // 16 periods of 200 ms at 20 ms per tick
  EXPECT_EQ(button->flash().remaining, 0);
  EXPECT_EQ(frame_changes, 16);  // white and black frames alternate, one per period
  button->repaint_internal(shown);
  EXPECT_EQ(shown.GetPixelColor(5, 0), pelk_color(0, 0, 128));  // frame gone

  // Restarting while flashing starts over at 16.
  button->start_flash();
  // A single tick of 200 ms is as long as a whole period, so the second start_flash() comes in the
  // middle of a running flash.
  animate_windows(200);
  button->start_flash();
  EXPECT_EQ(button->flash().remaining, 16);
  button->remove_animation();
}

TEST(GlyphFont, RendersPrintableAsciiOnce) {
  ASSERT_EQ(create_fonts(9), 1);
  const pelk_font& f = *pelk_main_font;
  int w = 0, h = 0;
  f.glyph_size('M', &w, &h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  // Fixed pitch: every printable character is as wide as 'M'.
  for (int c = 32; c <= 126; ++c) {
    int cw = 0, ch = 0;
    f.glyph_size(c, &cw, &ch);
    EXPECT_EQ(cw, w) << char(c);
  }
  // 31 and 127 lie just outside the printable range 32 to 126, and 200 lies beyond ASCII.
  for (int c : {0, 9, 10, 31, 127, 200}) EXPECT_EQ(f.glyph(c), nullptr) << c;

  // White-on-black coverage: the space is empty, 'M' has solid ink.
  const pelk_glyph* space = f.glyph(' ');
  ASSERT_NE(space, nullptr);
  for (uint8_t v : space->coverage) EXPECT_EQ(v, 0);
  const pelk_glyph* m = f.glyph('M');
  ASSERT_NE(m, nullptr);
  int ink = 0, full = 0;
  for (uint8_t v : m->coverage) {
    ink += v > 0;
    full += v > 200;
  }
  EXPECT_GT(ink, 10);
  EXPECT_GT(full, 5);

  int tw = 0, th = 0;
  // The tab has no glyph and adds no width, so four characters measure as three.
  f.GetTextExtent("ab\tc", &tw, &th);
  EXPECT_EQ(tw, 3 * w);
  EXPECT_EQ(th, h);

  // Re-rendering at another size changes the metrics.
  pelk_font big(18, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  int bw = 0, bh = 0;
  big.glyph_size('M', &bw, &bh);
  EXPECT_GT(bh, h);
  // After the assignment the size 18 font must report the metrics of the size 9 one, in width and
  // height alike.
  big.assign_font(*pelk_main_font);
  big.glyph_size('M', &bw, &bh);
  EXPECT_EQ(bw, w);
  EXPECT_EQ(bh, h);
  EXPECT_NE(pelk_small_font->glyph('A'), nullptr);
  EXPECT_NE(pelk_button_font->glyph('A'), nullptr);
}

TEST(BuiltinImages, DecodeAtTheirSizes) {
  ASSERT_EQ(load_builtin_images(), 1);
  EXPECT_EQ(pelk_logo_image().GetWidth(), 192);
  EXPECT_EQ(pelk_logo_image().GetHeight(), 43);
  EXPECT_EQ(pelk_lock_image().GetWidth(), 21);
  EXPECT_EQ(pelk_lock_image().GetHeight(), 21);
  for (int i = 0; i < PELK_ICON_COUNT; ++i) {
    EXPECT_EQ(pelk_state_icon_image(i).GetWidth(), 17);
    EXPECT_EQ(pelk_state_icon_image(i).GetHeight(), 17);
  }
  // Real artwork: transparent corners, opaque ink in the middle.
  EXPECT_EQ(pelk_lock_image().GetAlpha(0, 0), 0);
  EXPECT_EQ(pelk_lock_image().GetAlpha(10, 14), 255);
  EXPECT_EQ(pelk_logo_image().GetAlpha(0, 0), 0);
  // The image has 192 * 43 = 8256 pixels; asking for more than 500 opaque ones rules out a blank
  // picture without fixing the exact artwork.
  int opaque = 0;
  for (int y = 0; y < 43; ++y)
    for (int x = 0; x < 192; ++x) opaque += pelk_logo_image().GetAlpha(x, y) == 255;
  EXPECT_GT(opaque, 500);
}
