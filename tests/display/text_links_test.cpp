// Link clicks and colour flashes as the scrollback control sees them: a
// press on a link opens, selects and copies it; a flash drives the
// background tick by tick and hands it back to the base colour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display_host.h"
#include "tests/display/test_support.h"

namespace {

// The browser opener, recording; URL linking as the setting says.
class recording_opener : public pelk_link_opener {
 public:
  bool opens_links() const override { return hotlinking != 0; }
  void open_url(const char* url) override { opened.push_back(url); }
  int hotlinking = 1;
  std::vector<std::string> opened;
};

class LinkClick : public ::testing::Test {
 protected:
  void SetUp() override {
    links.opened.clear();
    links.hotlinking = 1;
    b.set_link_opener(&links);
    set_up_buffer(b, 1000, 100);  // one line, shown at y 90..99
  }
  void mouse(int kind, int offset, bool left) {
    pelk_mouse_input in;
    in.kind = kind;
    in.x = offset * 10 + 5;
    in.y = 95;
    in.left_held = left;
    b.handle_mouse(in);
  }
  recording_opener links;
  recording_buffer b;
};

TEST_F(LinkClick, OpensSelectsAndCopiesTheLinkUnderThePress) {
  struct {
    const char* text;
    int offset;
    const char* url;       // "" for no link
    const char* selected;  // the copied text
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
      EXPECT_TRUE(links.opened.empty()) << c.text;
      EXPECT_EQ(b.is_selecting(), 1) << c.text;  // an ordinary selection starts
      continue;
    }
    ASSERT_EQ(links.opened, std::vector<std::string>{c.url}) << c.text;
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
  links.hotlinking = 0;
  mouse(pelk_mouse_input::left_down, 6, true);
  EXPECT_TRUE(links.opened.empty());
  EXPECT_EQ(b.is_selecting(), 1);
  EXPECT_TRUE(b.clipboard.empty());

  // Without an opener (a display nobody gave one) the same.
  recording_buffer alone;
  set_up_buffer(alone, 1000, 100);
  alone.append_text("see www.x.org now");
  pelk_mouse_input press;
  press.kind = pelk_mouse_input::left_down;
  press.x = 6 * 10 + 5;
  press.y = 95;
  press.left_held = true;
  alone.handle_mouse(press);
  EXPECT_EQ(alone.is_selecting(), 1);
  EXPECT_TRUE(alone.clipboard.empty());

  // Longer than a link may be: refused whole, not cut into another address.
  recording_buffer wide;
  wide.set_link_opener(&links);
  set_up_buffer(wide, 100000, 100);
  links.hotlinking = 1;
  wide.append_text(("www." + std::string(1100, 'a') + ".com").c_str());
  pelk_mouse_input in;
  in.kind = pelk_mouse_input::left_down;
  in.x = 5;
  in.y = 95;
  in.left_held = true;
  wide.handle_mouse(in);
  EXPECT_TRUE(links.opened.empty());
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
