// The split view while scrolled back: how the two parts share the height,
// and when a display splits and joins again.
#include <gtest/gtest.h>

#include "display/ansi_display_core.h"
#include "display/split_layout.h"
#include "tests/display/test_support.h"

namespace {

TEST(SplitLayout, LowerPartIsAQuarterButAtLeastFourLines) {
  struct split_case {
    int area, line, gap;
    bool split;
    int upper, lower;
  };
  // Four lines of 15 pixels take 61 (the painter keeps a pixel below).
  const split_case cases[] = {
      {400, 15, 4, true, 296, 100},         // a quarter
      {200, 15, 4, true, 135, 61},          // a quarter would be under four lines
      {126, 15, 4, true, 61, 61},           // just room for four lines in each
      {125, 15, 4, false, 0, 0},            // the history would keep three: no split
      {40, 15, 4, false, 0, 0},             // not even the lower part fits
      {100000, 15, 4, true, 74996, 25000},  // a tall window
      {400, 0, 4, false, 0, 0},             // no font yet
      {0, 15, 4, false, 0, 0},              // no height yet
      {-8, 15, 4, false, 0, 0},             // a window smaller than its frame
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area << " " << c.line);
    const pelk_split_layout l = pelk_compute_split(c.area, c.line, c.gap);
    EXPECT_EQ(l.split, c.split);
    EXPECT_EQ(l.upper, c.upper);
    EXPECT_EQ(l.lower, c.lower);
    if (l.split) {
      EXPECT_EQ(l.upper + c.gap + l.lower, c.area);
    }
  }
}

// A display whose window would split: the buffer shrinks to the history
// part as the window's text control does.
class splitting_display : public pelk_ansi_display_core {
 public:
  splitting_display(pelk_text_buffer* text, bool allowed)
      : pelk_ansi_display_core(text), allowed_(allowed), buffer_(text) {}
  int changes = 0;

 protected:
  bool split_allowed() const override { return allowed_; }
  void split_changed() override {
    changes++;
    const pelk_split_layout l = pelk_compute_split(full_height, 10, 4);
    buffer_->set_client_size(1000, is_split() ? l.upper : full_height);
  }
  int split_lower_lines() const override { return is_split() ? 4 : 0; }

 public:
  static constexpr int full_height = 200;  // 20 lines; split: 14 above, 5 below

 private:
  bool allowed_;
  pelk_text_buffer* buffer_;
};

class SplitTest : public ::testing::Test {
 protected:
  void fill(splitting_display& d, pelk_text_buffer& t) {
    set_up_buffer(t, 1000, splitting_display::full_height);
    for (int i = 0; i < 99; i++) d.add_text("line\n");
    d.add_text("last");
  }
};

TEST_F(SplitTest, ScrollingBackSplitsAndEveryWayBackJoins) {
  // Each way back to the newest text: page forward to the end, the
  // follow call of Escape and of the input line, a right click.
  enum way { page_to_end, follow, right_click };
  for (way w : {page_to_end, follow, right_click}) {
    SCOPED_TRACE(w);
    recording_buffer t;
    splitting_display d(&t, true);
    fill(d, t);
    d.stop_following();
    d.page_back();
    ASSERT_TRUE(d.is_split());
    EXPECT_EQ(d.changes, 1);
    EXPECT_EQ(t.scroll_position(), 89);  // the history part's last line
    EXPECT_EQ(t.get_visible_line_count(), 14);
    d.add_text("\nnew");  // new text: the history stays still
    EXPECT_EQ(t.scroll_position(), 89);
    EXPECT_EQ(t.last_line(), 100);
    d.scroll_back_lines(3);  // scrolling on within the split
    EXPECT_TRUE(d.is_split());
    EXPECT_EQ(d.changes, 1);
    if (w == page_to_end) {
      for (int i = 0; i < 3 && !d.is_following(); i++) d.page_forward();
    } else if (w == follow) {
      d.follow_output();
    } else {
      pelk_mouse_input click;
      click.kind = pelk_mouse_input::right_down;
      click.right_held = true;
      t.handle_mouse(click);
    }
    EXPECT_TRUE(d.is_following());
    EXPECT_FALSE(d.is_split());
    EXPECT_EQ(d.changes, 2);
    EXPECT_EQ(t.get_visible_line_count(), 20);
    EXPECT_EQ(t.scroll_position(), 100);
  }
}

TEST_F(SplitTest, ScrollingOnJoinsWhereTheHistoryMeetsTheLowerPart) {
  recording_buffer t;
  splitting_display d(&t, true);
  fill(d, t);
  d.stop_following();
  d.scroll_back_lines(3);
  d.scroll_back_lines(3);  // back again near the end: still split
  ASSERT_TRUE(d.is_split());
  EXPECT_EQ(t.scroll_position(), 93);
  d.scroll_forward_lines(3);  // 96: the lower part shows 96 to 99
  EXPECT_FALSE(d.is_split());
  EXPECT_TRUE(d.is_following());
  EXPECT_EQ(t.scroll_position(), 99);
  // The same with the scrollbar's thumb.
  d.stop_following();
  d.page_back();
  ASSERT_TRUE(d.is_split());
  const int thumb = d.get_thumb_position();  // the history ends at 89, 14 lines above
  ASSERT_EQ(thumb, 89 - 14);
  d.on_scroll(thumb + 5);  // 94
  EXPECT_TRUE(d.is_split());
  d.on_scroll(thumb + 7);  // 96
  EXPECT_TRUE(d.is_following());
  EXPECT_FALSE(d.is_split());
}

TEST_F(SplitTest, WheelAndScrollbarSplitToo) {
  recording_buffer t;
  splitting_display d(&t, true);
  fill(d, t);
  pelk_mouse_input wheel;
  wheel.kind = pelk_mouse_input::wheel;
  wheel.wheel_rotation = 120;
  t.handle_mouse(wheel);
  EXPECT_TRUE(d.is_split());
  d.follow_output();
  d.update_scrollbar();
  d.on_scroll(d.get_thumb_position() - 30);
  EXPECT_TRUE(d.is_split());
  EXPECT_FALSE(d.is_following());
}

TEST_F(SplitTest, WithoutTheSettingOrLockTheDisplayOnlyFreezes) {
  struct freeze_case {
    const char* what;
    bool allowed;
    bool lock_disabled;
  };
  const freeze_case cases[] = {{"setting off", false, false}, {"lock disabled", true, true}};
  for (const freeze_case& c : cases) {
    SCOPED_TRACE(c.what);
    recording_buffer t;
    splitting_display d(&t, c.allowed);
    fill(d, t);
    d.set_lock_disabled(c.lock_disabled);
    d.stop_following();
    d.page_back();
    d.on_scroll(10);
    EXPECT_FALSE(d.is_split());
    EXPECT_EQ(d.changes, 0);
  }
}

TEST_F(SplitTest, FreezingOrSelectingDoesNotSplit) {
  recording_buffer t;
  splitting_display d(&t, true);
  fill(d, t);
  d.stop_following();  // the freeze key: frozen at the end
  EXPECT_FALSE(d.is_split());
  d.follow_output();
  // A drag above the text scrolls back while the button is held: the text
  // under the pointer must not jump, so no split.
  pelk_mouse_input m;
  m.kind = pelk_mouse_input::left_down;
  m.left_held = true;
  m.x = 20;
  m.y = 100;
  t.handle_mouse(m);
  m.kind = pelk_mouse_input::motion;
  m.y = -40;
  t.handle_mouse(m);
  ASSERT_NE(t.autoscroll(), 0);
  t.autoscroll_step();
  EXPECT_FALSE(d.is_following());
  EXPECT_LT(t.scroll_position(), 99);
  EXPECT_FALSE(d.is_split());
  m.kind = pelk_mouse_input::left_up;
  m.left_held = false;
  t.handle_mouse(m);
  d.scroll_back_lines(3);  // the next scroll back splits
  EXPECT_TRUE(d.is_split());
}

}  // namespace
