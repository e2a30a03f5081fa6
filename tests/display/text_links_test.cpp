// Link clicks and colour flashes as the scrollback control sees them: a
// press on a link opens, selects and copies it; a flash drives the
// background tick by tick and hands it back to the base colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display_hooks.h"
#include "tests/display/test_support.h"

namespace {

std::vector<std::string> opened;
int hotlinking = 1;

class LinkClick : public ::testing::Test {
 protected:
  void SetUp() override {
    opened.clear();
    hotlinking = 1;
    display_hooks.url_hotlinking = [] { return hotlinking; };
    display_hooks.open_url = [](const char* url) { opened.push_back(url); };
    set_up_buffer(b, 1000, 100);  // one line, shown at y 90..99
  }
  void TearDown() override {
    display_hooks.url_hotlinking = nullptr;
    display_hooks.open_url = nullptr;
  }
  void mouse(int kind, int offset, bool left) {
    pelk_mouse_input in;
    in.kind = kind;
    in.x = offset * 10 + 5;
    in.y = 95;
    in.left_held = left;
    b.handle_mouse(in);
  }
  recording_buffer b;
};

TEST_F(LinkClick, OpensSelectsAndCopiesTheLinkUnderThePress) {
  struct {
    const char* text;
    int offset;
    const char* url;        // "" for no link
    const char* selected;   // the copied text
  } cases[] = {
      {"see (www.x.org/a.) now", 8, "http://www.x.org/a", "www.x.org/a"},
      {"go https://x.org/b", 5, "https://x.org/b", "https://x.org/b"},
      {"mail bob@x.org", 7, "", ""},
      {"plain words only", 2, "", ""},
  };
  for (const auto& c : cases) {
    SetUp();
    b.clear();
    b.clipboard.clear();
    b.append_text(c.text);
    mouse(pelk_mouse_input::left_down, c.offset, true);
    if (!*c.url) {
      EXPECT_TRUE(opened.empty()) << c.text;
      EXPECT_EQ(b.is_selecting(), 1) << c.text;  // an ordinary selection starts
      continue;
    }
    ASSERT_EQ(opened, std::vector<std::string>{c.url}) << c.text;
    EXPECT_EQ(b.has_selection(), 1);
    EXPECT_EQ(b.is_selecting(), 0);
    ASSERT_EQ(b.clipboard.size(), 1u);
    EXPECT_EQ(b.clipboard[0], c.selected);
    // Until the button is released the mouse does nothing more.
    mouse(pelk_mouse_input::motion, 0, true);
    EXPECT_EQ(b.clipboard.size(), 1u);
    EXPECT_EQ(b.selection_start().offset + (int)strlen(c.selected) - 1, b.selection_end().offset);
    mouse(pelk_mouse_input::left_up, c.offset, false);
    mouse(pelk_mouse_input::left_down, 0, true);
    EXPECT_EQ(b.is_selecting(), 1);
  }
}

TEST_F(LinkClick, OffOrOverlongIsAnOrdinarySelection) {
  b.append_text("see www.x.org now");
  hotlinking = 0;
  mouse(pelk_mouse_input::left_down, 6, true);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(b.is_selecting(), 1);
  EXPECT_TRUE(b.clipboard.empty());

  // Longer than a link may be: refused whole, not cut into another address.
  recording_buffer wide;
  set_up_buffer(wide, 100000, 100);
  hotlinking = 1;
  wide.append_text(("www." + std::string(1100, 'a') + ".com").c_str());
  pelk_mouse_input in;
  in.kind = pelk_mouse_input::left_down;
  in.x = 5;
  in.y = 95;
  in.left_held = true;
  wide.handle_mouse(in);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(wide.is_selecting(), 1);
}

TEST(BackgroundFlash, FollowsTheTicksThenReturnsToTheBaseColour) {
  pelk_text_buffer b;
  b.set_colors(pelk_color(255, 255, 255), pelk_color(0, 0, 40));
  EXPECT_FALSE(b.flash_tick());
  EXPECT_EQ(b.parse_colorflash("000000 ff0000 10"), 11);
  EXPECT_EQ(b.background(), pelk_color(0, 0, 0));  // the first tick shows at once
  // A colour change during the flash waits for its end.
  b.set_colors(pelk_color(255, 255, 255), pelk_color(0, 40, 0));
  for (int i = 1; i <= 10; i++) {
    ASSERT_TRUE(b.flash_tick());
    EXPECT_EQ(b.background(), pelk_color(255 * i / 10, 0, 0)) << i;
  }
  EXPECT_TRUE(b.flash_tick());
  EXPECT_EQ(b.background(), pelk_color(0, 40, 0));
  EXPECT_FALSE(b.flash_running());
  EXPECT_FALSE(b.flash_tick());

  // Overlapping red and blue show magenta; a flash without a duration
  // starts nothing and leaves the background alone.
  EXPECT_EQ(b.parse_colorflash("ff0000 ff0000 5"), 6);
  EXPECT_EQ(b.parse_colorflash("0000ff 0000ff 5"), 6);
  EXPECT_TRUE(b.flash_tick());
  EXPECT_EQ(b.background(), pelk_color(255, 0, 255));
  EXPECT_EQ(b.parse_colorflash("ff0000 00ff00"), 0);
  EXPECT_EQ(b.background(), pelk_color(255, 0, 255));
}

}  // namespace
