// The scrollback windows under a real X server: painting, the frame and its
// scroll lock colours, the scrollbar, a mouse selection copied to the real
// clipboard, and the main window's scrollbar setting.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "display/ansi_display.h"
#include "display/display_host.h"
#include "display/follow_view.h"
#include "display/main_window.h"
#include "panels/font.h"
#include "tests/gui_pump.h"

namespace {

bool pump(int ms, const std::function<bool()>& done) { return wait_until(done, ms); }

// Reads an X selection ("clipboard" or "primary") with xclip in another
// thread while this one keeps serving it (the owner of the selection must
// answer).
std::string read_x_clipboard(const std::string& selection = "clipboard") {
  std::string out;
  bool finished = false;
  std::thread reader([&] {
    // The timeout ends xclip after 5 seconds, within the 6 seconds that the pump below may last,
    // so the join cannot hang on a selection nobody serves. If the command fails to start or
    // prints nothing, the result is an empty string.
    const std::string command = "timeout 5 xclip -o -selection " + selection + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (p) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    finished = true;
  });
  // This has to come before the join: when this process owns the selection, xclip gets its answer
  // only while events are handled here. Joining first would leave both sides waiting until the
  // timeout.
  pump(6000, [&] { return finished; });
  reader.join();
  return out;
}

// The main window's settings and state as a test sets them.
class test_layout : public pelk_main_window_host {
 public:
  int mw_scrollbar_enable() const override { return scrollbar; }
  int automap_size() const override { return map_size; }
  bool is_connected() const override { return connected; }
  bool group_is_empty() const override { return group_empty; }
  int split_scrollback() const override { return split; }
  // These defaults give a scrollbar, no split and no overlays. A test changes a field and then
  // calls redraw() or resizes, since writing the field alone tells the window nothing.
  int scrollbar = 1;
  int split = 0;
  int map_size = 11;
  bool connected = false;
  bool group_empty = true;
};

// A plain panel standing in for the automap and group displays.
class overlay_panel : public pelk_embedded_window {
 public:
  explicit overlay_panel(wxWindow* parent) : pelk_embedded_window(parent) {}
  void resize_internal(bool) override {}
  void repaint_internal(pelk_bitmap& b) override { b.Clear(pelk_color(0, 0, 255)); }
};

class DisplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main font is global and outlives each test, so only the first test that finds none
    // creates it.
    if (!pelk_main_font) {
      ASSERT_EQ(create_fonts(9), 1);
    }
    frame = new wxFrame(nullptr, wxID_ANY, "display test", wxPoint(0, 0), wxSize(700, 500));
    panel = new wxPanel(frame);
    frame->Show();
    pump(5000, [&] { return frame->IsShownOnScreen(); });
  }
  void TearDown() override {
    // wxWidgets defers the deletion of a top-level window, so the events are run to let it happen
    // before the next test. The frame deletes its children with it, which is why no test deletes
    // the displays it makes with new. The host and layout are fixture members and so are still
    // there while those windows go.
    frame->Destroy();
    settle_events();
  }
  pelk_ansi_display* make_display(int w, int h) {
    auto* d = new pelk_ansi_display(panel, host);
    d->set_dimensions(0, 0, w, h);
    settle_events();
    return d;
  }
  // Paints the panel's frame into its back buffer and returns the corner.
  pelk_color frame_colour(pelk_ansi_display* d) {
    // Painting straight into the back buffer makes the result independent of when the X server
    // sends a paint event. Pixel (0, 0) belongs to the outer ring of the frame.
    d->repaint_internal(d->back_buffer());
    return d->back_buffer().GetPixelColor(0, 0);
  }

  // The displays alone: the default answers.
  pelk_display_host host;
  test_layout layout;
  wxFrame* frame = nullptr;
  wxPanel* panel = nullptr;
};

TEST_F(DisplayWindow, LaysOutTextInsideTheFrameBesideTheScrollbar) {
  pelk_ansi_display* d = make_display(400, 300);
  int b = d->scrollbar()->GetSize().GetWidth();
  EXPECT_GT(b, 1);
  EXPECT_EQ(d->text_control()->GetPosition(), wxPoint(2, 2));
  // The frame takes 2 pixels on each side, so both dimensions lose 4: 300 becomes 296 high, and
  // the width also gives up the scrollbar's b pixels. With the frame and the scrollbar off, the
  // text gets the full 400 by 300.
  EXPECT_EQ(d->text_control()->GetSize(), wxSize(400 - 4 - b, 296));
  EXPECT_EQ(d->text_control()->client_width(), 400 - 4 - b);
  d->set_frame_enabled(0);
  EXPECT_EQ(d->text_control()->GetPosition(), wxPoint(0, 0));
  d->set_scrollbar_shown(0);
  EXPECT_EQ(d->text_control()->GetSize(), wxSize(400, 300));
}

TEST_F(DisplayWindow, PaintsColouredTextAtTheBottom) {
  pelk_ansi_display* d = make_display(400, 300);
  const char text[] = "first\n\x1b[1m\x1b[31mRED RED RED";
  d->display_ansi_text(text, (int)sizeof text - 1);
  pelk_textctrl* t = d->text_control();
  t->repaint_internal(t->back_buffer());
  const pelk_bitmap& bb = t->back_buffer();
  int fh = t->font_height();
  ASSERT_GT(fh, 0);
  // The last line sits in the bottom font_height + 1 rows; look for bright red.
  int red = 0, other_rows = 0;
  for (int y = 0; y < bb.GetHeight(); y++)
    for (int x = 0; x < bb.GetWidth(); x++) {
      pelk_color c = bb.GetPixelColor(x, y);
      // The bounds bracket the default palette's bright red, (255, 85, 85). Normal red, (170, 0,
      // 0), fails on each component, so text drawn without the bright attribute would not be
      // counted.
      if (c.r > 200 && c.g > 60 && c.g < 100 && c.b > 60 && c.b < 100) {
        red++;
        if (y < bb.GetHeight() - fh - 1) other_rows++;
      }
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(other_rows, 0);
}

TEST_F(DisplayWindow, PageUpTurnsTheFrameRedAndPageDownClearsIt) {
  pelk_ansi_display* d = make_display(400, 4 + 20 * pelk_main_font->glyph_width('f') * 0 + 300);
  pelk_textctrl* t = d->text_control();
  // Exactly 20 visible lines.
  d->set_dimensions(0, 0, 400, 20 * t->font_height() + 4);
  ASSERT_EQ(t->get_visible_line_count(), 20);
  for (int i = 0; i < 99; i++) d->add_text("line\n");
  d->add_text("last");
  ASSERT_EQ(t->last_line(), 99);
  EXPECT_EQ(frame_colour(d), pelk_color(255, 255, 255));
  d->stop_following();
  d->page_back();
  // A page step is half of the 20 visible lines, so the bottom line goes from 99 to 89. The
  // scrollbar thumb is counted one full page higher, 89 - 20 = 69. One step forward reaches the
  // end again, and that alone resumes following.
  EXPECT_EQ(t->scroll_position(), 89);
  EXPECT_EQ(frame_colour(d), pelk_color(255, 0, 0));
  EXPECT_EQ(d->frame_inner(), pelk_color(192, 0, 0));
  EXPECT_EQ(d->scrollbar()->GetThumbPosition(), 69);
  d->page_forward();
  EXPECT_EQ(t->scroll_position(), 99);
  EXPECT_TRUE(d->is_following());
  EXPECT_EQ(frame_colour(d), pelk_color(255, 255, 255));
  // A resize while scrolled back returns to follow mode.
  d->stop_following();
  d->page_back();
  ASSERT_FALSE(d->is_following());
  d->set_dimensions(0, 0, 420, 20 * t->font_height() + 4);
  EXPECT_TRUE(d->is_following());
  EXPECT_EQ(t->scroll_position(), 99);
}

// A flood refreshes after every chunk; the scrollbar still ends where the
// text is, and a thumb read in between sees the text as it is.
TEST_F(DisplayWindow, ScrollbarFollowsTextAddedBetweenTwoPaints) {
  pelk_ansi_display* d = make_display(400, 300);
  pelk_textctrl* t = d->text_control();
  // Asks the text control afresh on each call, so the scrollbar is compared with the text as it
  // stands at that moment.
  auto expected = [&] {
    int position = 0, range = 0, page = 0;
    t->get_scroll_info(&position, &range, &page);
    return std::make_pair(position, range);
  };
  for (int i = 0; i < 60; i++) {
    d->add_text("line\n");
    d->refresh();
  }
  // No events have been handled since the text was added, so this read must bring the position up
  // to date by itself. The scrollbar widget is looked at only after settle_events(), further down.
  EXPECT_EQ(d->get_thumb_position(), expected().first);
  for (int i = 0; i < 60; i++) {
    d->add_text("more\n");
    d->refresh();
  }
  settle_events();
  EXPECT_EQ(d->scrollbar()->GetThumbPosition(), expected().first);
  EXPECT_EQ(d->scrollbar()->GetRange(), expected().second);
}

TEST_F(DisplayWindow, FlashOnAScrolledBackDisplayEndsRed) {
  pelk_ansi_display* d = make_display(400, 200);
  for (int i = 0; i < 60; i++) d->add_text("line\n");
  d->stop_following();
  d->page_back();
  d->flash_frame();
  std::vector<pelk_color> seen;
  while (d->animation_callback(200)) seen.push_back(frame_colour(d));
  // Each call that returns true leaves one flash colour to paint, white and black by turns. The
  // call that returns false ends the flash, and the frame then goes back to the colour of its
  // scroll state, which is red here because the display left follow mode.
  ASSERT_EQ(seen.size(), 15u);
  EXPECT_EQ(seen[0], pelk_color(255, 255, 255));  // 15 left: odd
  EXPECT_EQ(seen[1], pelk_color(0, 0, 0));
  EXPECT_EQ(frame_colour(d), pelk_color(255, 0, 0));
}

TEST_F(DisplayWindow, HidingTheMainScrollbarWidensAndRewraps) {
  auto* m = new pelk_main_window(panel, host, layout);
  m->set_dimensions(0, 0, 300, 200);
  pelk_textctrl* t = m->text_control();
  int narrow = t->client_width();
  std::string word(200, 'x');
  m->add_text(word.c_str());
  int lines_before = t->last_line();
  layout.scrollbar = 0;
  // The window takes in the changed setting here. The text then gets 300 - 4 = 296 pixels, with
  // nothing set aside for the scrollbar.
  m->redraw();
  EXPECT_EQ(t->client_width(), 296);
  EXPECT_GT(t->client_width(), narrow);
  EXPECT_FALSE(m->scrollbar()->IsShown());
  EXPECT_LE(t->last_line(), lines_before);
  std::string first;
  t->line_text(0, first);
  // Text exactly as wide as the control does not fit. With a glyph width of 8, 37 glyphs would
  // fill 296 pixels, so the line holds 295 / 8 = 36.
  int cell = pelk_main_font->glyph_width('x');
  EXPECT_EQ((int)first.size(), (296 - 1) / cell);  // a line holds what is narrower than the width
}

TEST_F(DisplayWindow, DragSelectionAcrossAWrappedLineReachesTheClipboard) {
  pelk_ansi_display* d = make_display(600, 400);
  pelk_textctrl* t = d->text_control();
  int cell = pelk_main_font->glyph_width('a');
  ASSERT_GT(cell, 0);
  // One long received line that wraps, then a second line.
  std::string para;
  for (int i = 0; i < 20; i++) para += "word" + std::to_string(i) + " ";
  para += "\nsecond line\n";
  d->display_ansi_text(para.data(), (int)para.size());
  settle_events();
  ASSERT_GE(t->last_line(), 3);  // wrapped paragraph, second line, empty last line
  std::string l0, l1, l2;
  t->line_text(0, l0);
  t->line_text(1, l1);
  t->line_text(2, l2);
  ASSERT_EQ(t->line_at(0)->hard_newline, 0);
  ASSERT_EQ(t->line_at(1)->hard_newline, 1);
  int fh = t->font_height();
  int h = t->client_height();
  // Line i's row when bottom-anchored at the last line.
  auto row_y = [&](int i) { return h - fh - 1 - (t->scroll_position() - i) * fh + fh / 2; };
  wxUIActionSimulator sim;
  wxPoint from = t->ClientToScreen(wxPoint(2 * cell + cell / 2, row_y(0)));
  wxPoint to = t->ClientToScreen(wxPoint(3 * cell + cell / 2, row_y(2)));
  sim.MouseMove(from);
  // Events are handled after every simulated step, so the press, the drag and the release each
  // reach the control before the next one is sent.
  settle_events();
  sim.MouseDown();
  settle_events();
  sim.MouseMove(to);
  settle_events();
  sim.MouseUp();
  settle_events();
  // The wrap between l0 and l1 adds nothing to the copy, while the real line end after l1 becomes
  // a carriage return and a newline. The character under the pointer at the release is included,
  // so columns 0 to 3 of l2 give four characters.
  std::string expected = l0.substr(2) + l1 + "\r\n" + l2.substr(0, 4);
  std::string mine;
  EXPECT_EQ(get_clipboard_data(mine), 1);
  EXPECT_EQ(mine, expected);
  EXPECT_EQ(read_x_clipboard(), expected);
  // The desktop's primary selection gets it too, for a middle click.
  EXPECT_EQ(get_primary_selection(mine), 1);
  EXPECT_EQ(mine, expected);
  EXPECT_EQ(read_x_clipboard("primary"), expected);
  EXPECT_TRUE(t->has_selection());
  EXPECT_FALSE(d->is_following());  // dragging a selection leaves follow mode
}

TEST_F(DisplayWindow, SplitWhileScrolledBackKeepsTheNewestLinesBelow) {
  layout.split = 1;
  auto* m = new pelk_main_window(panel, host, layout);
  m->set_dimensions(0, 0, 600, 400);
  pelk_textctrl* t = m->text_control();
  for (int i = 0; i < 200; i++) m->add_text(("line " + std::to_string(i) + "\n").c_str());
  const char newest[] = "\x1b[1m\x1b[32mnewest";
  m->display_ansi_text(newest, (int)sizeof newest - 1);
  settle_events();
  // Taken before the split, as the size the text must get back once the two parts are joined.
  const wxSize whole = t->GetSize();
  m->stop_following();
  m->page_back();
  settle_events();
  ASSERT_TRUE(m->is_split());
  pelk_follow_view* lower = m->follow_view();
  ASSERT_NE(lower, nullptr);
  EXPECT_TRUE(lower->IsShown());
  const int fh = t->font_height();
  // 396 is the height of 400 less the 2 pixels of frame at top and bottom. The upper part, the gap
  // and the lower part are stacked inside it, so the lower one starts at 2 + upper + gap.
  const pelk_split_layout l = pelk_compute_split(396, fh, pelk_ansi_display::split_gap);
  EXPECT_EQ(t->GetSize(), wxSize(whole.GetWidth(), l.upper));
  EXPECT_EQ(lower->GetPosition(), wxPoint(2, 2 + l.upper + pelk_ansi_display::split_gap));
  EXPECT_EQ(lower->GetSize(), wxSize(whole.GetWidth(), l.lower));
  // The history frame is red, the lower one is not.
  EXPECT_EQ(frame_colour(m), pelk_color(255, 0, 0));
  EXPECT_EQ(m->back_buffer().GetPixelColor(0, 399), pelk_color(255, 255, 255));
  // The lower part paints the newest line (bright green) at its bottom.
  lower->repaint_internal(lower->back_buffer());
  int green = 0;
  const pelk_bitmap& bb = lower->back_buffer();
  for (int y = bb.GetHeight() - fh - 1; y < bb.GetHeight(); y++)
    for (int x = 0; x < bb.GetWidth(); x++) {
      const pelk_color c = bb.GetPixelColor(x, y);
      // Adds 1 for a pixel of bright green, (85, 255, 85) in the default palette. Normal green has
      // only 170 in its green component and is not counted.
      green += c.g > 200 && c.r < 150 && c.b < 150;
    }
  EXPECT_GT(green, 0);
  // A right click on it joins.
  wxUIActionSimulator sim;
  sim.MouseMove(lower->ClientToScreen(wxPoint(50, 10)));
  settle_events();
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  // The click travels through the X server, so its effect is waited for instead of being checked
  // at once.
  ASSERT_TRUE(pump(3000, [&] { return m->is_following() != 0; }));
  EXPECT_FALSE(m->is_split());
  EXPECT_FALSE(lower->IsShown());
  EXPECT_EQ(t->GetSize(), whole);

  // Too small for two parts of four lines: scrolling back only freezes.
  m->set_dimensions(0, 0, 600, 8 * fh);
  settle_events();
  m->stop_following();
  m->page_back();
  // The frame takes 4 pixels of the 8 * fh, so less than eight lines of height is left even before
  // the gap. Following still stops and the frame still turns red, only without a second part.
  EXPECT_FALSE(m->is_split());
  EXPECT_FALSE(m->is_following());
  EXPECT_EQ(frame_colour(m), pelk_color(255, 0, 0));
}

TEST_F(DisplayWindow, DockedOverlaysSitInTheTopRightCorner) {
  layout.connected = true;
  layout.group_empty = false;
  auto* m = new pelk_main_window(panel, host, layout);
  m->set_dimensions(0, 0, 600, 400);
  auto* automap = new overlay_panel(m->text_control());
  automap->set_dimensions(0, 0, 150, 120);
  auto* group = new overlay_panel(m->text_control());
  group->set_dimensions(0, 0, 10, 60);
  m->set_automap_overlay(automap);
  m->set_group_overlay(group);
  m->redraw();
  int w = m->text_control()->GetSize().GetWidth();
  // The map keeps 22 pixels from the top and right edges of the text control, its parent. The
  // group goes 10 pixels below it, at 22 + 120 + 10 = 152, and takes the map's width of 150 in
  // place of its own 10.
  EXPECT_EQ(automap->GetPosition(), wxPoint(w - 150 - 22, 22));
  EXPECT_TRUE(automap->IsShown());
  EXPECT_EQ(group->GetPosition(), wxPoint(w - 150 - 22, 22 + 120 + 10));
  EXPECT_EQ(group->GetSize(), wxSize(150, 60));
  EXPECT_TRUE(group->IsShown());
  // Disconnected: the automap hides and the group moves up.
  layout.connected = false;
  m->redraw();
  EXPECT_FALSE(automap->IsShown());
  EXPECT_EQ(group->GetPosition(), wxPoint(w - 150 - 22, 22));
}

TEST_F(DisplayWindow, EmbeddedOverlaysHideNoTextAndShowWhole) {
  layout.connected = true;
  layout.group_empty = false;
  auto* m = new pelk_main_window(panel, host, layout);
  m->set_dimensions(0, 0, 600, 260);
  pelk_textctrl* t = m->text_control();
  auto* automap = new overlay_panel(t);
  automap->set_dimensions(0, 0, 150, 120);
  auto* group = new overlay_panel(t);
  group->set_dimensions(0, 0, 10, 60);
  m->set_automap_overlay(automap);
  m->set_group_overlay(group);
  std::string words;
  for (int i = 0; i < 40; i++) words += "word" + std::to_string(i) + " ";
  m->add_text((words + "\n").c_str());

  // Every line of text ends left of the overlays; with none, the text
  // takes the whole width again.
  auto widest_line = [&] {
    int widest = 0;
    for (int i = 0; i <= t->last_line(); i++) {
      std::string line;
      t->line_text(i, line);
      widest = std::max(widest, t->text_width(line.c_str(), (int)line.size()));
    }
    return widest;
  };
  const int w = t->GetSize().GetWidth(), h = t->GetSize().GetHeight();
  struct {
    const char* what;
    bool connected, group_empty;
    int group_height;
  } cases[] = {
      {"map and group", true, false, 60},
      {"map and a group taller than the room under it", true, false, 200},
      {"group alone, as tall as the scrollback", false, false, h},
      {"map alone", true, true, 60},
  };
  // The text control is 260 - 4 = 256 pixels high. Below a map of 120 that leaves 256 - 152 = 104,
  // so a group of 200 cannot simply be placed there at its full height. The checks ask only that
  // what is shown stays inside the control, does not overlap and leaves the text clear, not how
  // the room is shared.
  for (const auto& c : cases) {
    layout.connected = c.connected;
    layout.group_empty = c.group_empty;
    group->set_dimensions(0, 0, 150, c.group_height);
    m->redraw();
    // Becomes the left edge of the leftmost overlay shown. It stays at w if none is, and the later
    // check that it is below w keeps a case from passing with nothing on screen.
    int left = w;
    for (pelk_embedded_window* o : {(pelk_embedded_window*)automap, (pelk_embedded_window*)group}) {
      if (!o->IsShown()) continue;
      const wxRect r = o->GetRect();
      EXPECT_TRUE(wxRect(0, 0, w, h).Contains(r))
          << c.what << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
      left = std::min(left, r.x);
    }
    EXPECT_TRUE(group->IsShown() != c.group_empty) << c.what;
    if (automap->IsShown() && group->IsShown()) {
      EXPECT_FALSE(automap->GetRect().Intersects(group->GetRect())) << c.what;
    }
    EXPECT_LT(left, w) << c.what;
    EXPECT_LE(1 + widest_line(), left) << c.what;
    // More than one line shows that the paragraph really wrapped, so the width check above had
    // long lines to measure.
    EXPECT_GT(t->last_line(), 1) << c.what;
  }
  layout.connected = false;
  layout.group_empty = true;
  m->redraw();
  // With both overlays hidden the text wraps at the full width again. Lines break between words,
  // so even the widest may stop a little short, which the 40 pixels allow for.
  EXPECT_GT(widest_line(), w - 40);
  EXPECT_TRUE(m->is_following());
}

TEST_F(DisplayWindow, DraggingAboveTheTextScrollsBackOnTheAnimationTick) {
  pelk_ansi_display* d = make_display(400, 200);
  pelk_textctrl* t = d->text_control();
  for (int i = 0; i < 100; i++) d->add_text(("line " + std::to_string(i) + "\n").c_str());
  const int end = t->scroll_position();
  // The events are handed straight to the control, without the X server. The same object is used
  // again for the motion, so left_held stays true and the move counts as a drag.
  pelk_mouse_input in;
  in.kind = pelk_mouse_input::left_down;
  in.left_held = true;
  in.x = 5;
  in.y = t->client_height() - 5;
  t->handle_mouse(in);
  in.kind = pelk_mouse_input::motion;
  in.y = -t->client_height();  // far above: two lines per step
  t->handle_mouse(in);
  EXPECT_EQ(t->autoscroll(), -2 * t->font_height());
  EXPECT_TRUE(t->in_animation_list());
  int ticks = 0;
  // The scrolling is driven by hand, one animation tick per call, until the callback reports that
  // it is done. The limit of 100 keeps the loop finite if it never does.
  while (t->animation_callback(20) && ++ticks < 100) {
  }
  EXPECT_LT(t->scroll_position(), end);
  EXPECT_FALSE(d->is_following());
  EXPECT_TRUE(t->has_selection());
  // The press was near the bottom edge, so a start more than one line above the old end shows that
  // the selection grew upwards with the scrolling.
  EXPECT_LT(t->selection_start().line, end - 1);
}

}  // namespace
