// Follow mode and the scrolling operations of a display.
#include <gtest/gtest.h>

#include "display/ansi_display_core.h"
#include "tests/display/test_support.h"

namespace {

// Replaces two protected hooks with counters, so a test can assert that a scroll repainted the
// status bar or gave the focus back.
class recording_display : public pelk_ansi_display_core {
 public:
  using pelk_ansi_display_core::pelk_ansi_display_core;
  int status_repaints = 0;
  int focus_returns = 0;

 protected:
  void repaint_status_bar() override { status_repaints++; }
  void return_focus() override { focus_returns++; }
};

// 100 lines (last_line 99) in a display showing `visible` lines.
class ScrollTest : public ::testing::Test {
 protected:
  // Lines are 10 high, so a height of visible * 10 shows exactly that many. The final text has no
  // newline, which makes the last index equal to lines. A failed ASSERT here leaves only this
  // helper, not the calling test.
  void fill(int visible, int lines = 99) {
    set_up_buffer(text, 1000, visible * 10);
    for (int i = 0; i < lines; i++) display.add_text("line\n");
    display.add_text("last");
    ASSERT_EQ(text.last_line(), lines);
  }
  pelk_text_buffer text;
  // Holds a pointer to text, so text must stay declared first: it is built before the display and
  // destroyed after it.
  recording_display display{&text};
};

TEST_F(ScrollTest, PageUpAndDownFromTheEnd) {
  fill(20);
  EXPECT_TRUE(display.is_following());
  display.stop_following();
  display.page_back();
  // A page is half the view: 20 visible lines move it by 10, from 99 to 89.
  EXPECT_EQ(text.scroll_position(), 89);
  EXPECT_FALSE(display.is_following());
  EXPECT_TRUE(text.is_scrolled_back());
  display.add_text("\nmore");  // new text does not move the view
  EXPECT_EQ(text.scroll_position(), 89);
  display.page_forward();
  display.page_forward();
  EXPECT_EQ(text.scroll_position(), 100);
  EXPECT_TRUE(display.is_following());
  EXPECT_FALSE(text.is_scrolled_back());
  EXPECT_GT(display.status_repaints, 0);
}

TEST_F(ScrollTest, WheelStepsAreHalfTheViewAtMost) {
  struct wheel_case {
    int visible;
    int step;
  };
  // Three lines a step, held to half the view but at least one: 5 visible lines give 5 / 2 = 2,
  // and 1 visible line gives 1 where the half would be 0.
  const wheel_case cases[] = {{20, 3}, {5, 2}, {1, 1}};
  for (const wheel_case& c : cases) {
    pelk_text_buffer t;
    recording_display d(&t);
    set_up_buffer(t, 1000, c.visible * 10);
    for (int i = 0; i < 99; i++) d.add_text("line\n");
    pelk_mouse_input wheel;
    wheel.kind = pelk_mouse_input::wheel;
    wheel.wheel_rotation = 120;
    t.handle_mouse(wheel);
    EXPECT_EQ(t.scroll_position(), 99 - c.step) << c.visible;
    EXPECT_FALSE(d.is_following());
    wheel.wheel_rotation = -120;
    t.handle_mouse(wheel);
    EXPECT_EQ(t.scroll_position(), 99) << c.visible;
    EXPECT_TRUE(d.is_following());
  }
}

TEST_F(ScrollTest, RightOrMiddleClickReturnsToTheEnd) {
  fill(20);
  display.stop_following();
  display.page_back();
  pelk_mouse_input click;
  click.kind = pelk_mouse_input::right_down;
  click.right_held = true;
  text.handle_mouse(click);
  EXPECT_TRUE(display.is_following());
  EXPECT_EQ(text.scroll_position(), 99);
  display.stop_following();
  display.page_back();
  click.kind = pelk_mouse_input::middle_down;
  click.right_held = false;
  click.middle_held = true;
  text.handle_mouse(click);
  EXPECT_TRUE(display.is_following());
}

TEST_F(ScrollTest, LockDisabledNeverLeavesFollowMode) {
  fill(20);
  display.set_lock_disabled(1);
  display.stop_following();
  display.scroll_back_lines(3);
  EXPECT_EQ(text.scroll_position(), 96);  // the wheel still moves the view
  EXPECT_TRUE(display.is_following());
  EXPECT_FALSE(text.is_scrolled_back());
  display.add_text("\nnext");
  EXPECT_EQ(text.scroll_position(), 100);
}

TEST_F(ScrollTest, FewLinesKeepTheViewAtTheEnd) {
  fill(20, 5);
  display.stop_following();
  display.page_back();
  EXPECT_EQ(text.scroll_position(), 5);
  EXPECT_TRUE(display.is_following());
}

TEST_F(ScrollTest, ScrollbarFollowsTheView) {
  fill(20);
  display.update_scrollbar();
  EXPECT_EQ(display.get_thumb_position(), 79);
  display.on_scroll(40);  // thumb dragged up
  EXPECT_EQ(text.scroll_position(), 60);
  EXPECT_FALSE(display.is_following());
  EXPECT_EQ(display.focus_returns, 1);
  display.on_scroll(79);  // back at the bottom
  EXPECT_TRUE(display.is_following());
  display.restore_position(10);
  EXPECT_EQ(text.scroll_position(), 30);
  EXPECT_EQ(display.get_thumb_position(), 10);
}

TEST_F(ScrollTest, TopAnchoredDisplaysScrollFromTheTop) {
  text.set_top_anchored(1);
  fill(20);
  display.scroll_to_end();
  // Here the position is the first line shown, so the end is 100 - 20 = 80, and steps of 100 stop
  // at 0 and 80.
  EXPECT_EQ(text.scroll_position(), 80);
  display.set_lock_disabled(1);
  display.scroll_by_lines(-100);
  EXPECT_EQ(text.scroll_position(), 0);
  display.scroll_by_lines(100);
  EXPECT_EQ(text.scroll_position(), 80);
}

}  // namespace
