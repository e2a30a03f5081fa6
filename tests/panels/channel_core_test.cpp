// The channel window's logic against recording views: channels, pages,
// unread marks, diverted text and the tab layout.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "panels/channel_core.h"

namespace {

struct recorded_channel {
  bool tab_shown = false;
  bool display_shown = false;
  int state = PELK_TAB_IDLE;
  pelk_rect tab;
  pelk_rect display;
  std::string text;
  int calls = 0;  // every call but text
};

class recording_window : public pelk_channel_window_view {
 public:
  std::map<std::string, recorded_channel> channels;
  bool placeholder_shown = false;
  bool page_button_shown = false;
  bool page_button_down = false;
  pelk_rect page_button;
  pelk_rect placeholder_tab;
  int probe_width = 126;  // eighteen 7-pixel digits
  int probe_height = 12;

  class view : public pelk_channel_view {
   public:
    explicit view(recorded_channel& r) : r_(r) {}
    void show_tab(bool shown) override { r_.tab_shown = shown, r_.calls++; }
    void show_display(bool shown) override { r_.display_shown = shown, r_.calls++; }
    void place_tab(const pelk_rect& r) override { r_.tab = r, r_.calls++; }
    void place_display(const pelk_rect& r) override { r_.display = r, r_.calls++; }
    void set_tab_state(int state) override { r_.state = state, r_.calls++; }
    void append_text(const char* text, int length) override {
      r_.text.append(text, size_t(length));
    }
    void clear_text() override { r_.text.clear(); }

   private:
    recorded_channel& r_;
  };

  std::unique_ptr<pelk_channel_view> create_channel(const std::string& name, bool) override {
    channels[name] = recorded_channel();
    return std::make_unique<view>(channels[name]);
  }
  void show_placeholder(bool shown) override { placeholder_shown = shown; }
  void place_placeholder(const pelk_rect& tab, const pelk_rect&) override { placeholder_tab = tab; }
  void show_page_button(bool shown) override { page_button_shown = shown; }
  void place_page_button(const pelk_rect& r) override { page_button = r; }
  void set_page_button_down(bool down) override { page_button_down = down; }
  void measure_probe(int* width, int* height) override {
    *width = probe_width;
    *height = probe_height;
  }
};

class ChannelLogic : public testing::Test {
 protected:
  void SetUp() override {
    logic.layout(0, 0, 800, 200);
    logic.apply_visibility(true);
  }
  void chat(const char* channel, const std::string& text) {
    logic.divert_channel(channel);
    logic.display_socket_data(text.data(), int(text.size()));
    logic.clear_divert_channel();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : logic.channels()) out.push_back(c->name);
    return out;
  }

  recording_window window;
  pelk_channel_logic logic{window};
};

TEST_F(ChannelLogic, FirstDivertCreatesAllAndTheChannel) {
  EXPECT_TRUE(window.placeholder_shown);
  chat("gossip", "hello\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"(all)", "gossip"}));
  ASSERT_NE(logic.current(), nullptr);
  EXPECT_EQ(logic.current()->name, "(all)");
  EXPECT_FALSE(window.placeholder_shown);
  EXPECT_TRUE(window.channels["(all)"].display_shown);
  EXPECT_FALSE(window.channels["gossip"].display_shown);
  EXPECT_TRUE(window.channels["gossip"].tab_shown);
  EXPECT_EQ(window.channels["(all)"].text, "hello\n");
  EXPECT_EQ(window.channels["gossip"].text, "hello\n");

  // Names sort byte-wise; "(all)" before letters, capitals before small.
  chat("newbie", "x");
  chat("Auction", "y");
  EXPECT_EQ(names(), (std::vector<std::string>{"(all)", "Auction", "gossip", "newbie"}));
}

TEST_F(ChannelLogic, UnreadTabTurnsRedUntilClicked) {
  chat("gossip", "one\n");
  // "(all)" is shown: it never turns unread; the gossip tab does.
  EXPECT_EQ(window.channels["(all)"].state, PELK_TAB_SELECTED);
  EXPECT_EQ(window.channels["gossip"].state, PELK_TAB_UNREAD);

  logic.click_tab(logic.find("gossip"));
  EXPECT_EQ(window.channels["gossip"].state, PELK_TAB_SELECTED);
  EXPECT_EQ(window.channels["(all)"].state, PELK_TAB_IDLE);
  EXPECT_TRUE(window.channels["gossip"].display_shown);
  EXPECT_FALSE(window.channels["(all)"].display_shown);

  chat("gossip", "two\n");
  EXPECT_EQ(window.channels["gossip"].state, PELK_TAB_SELECTED);
  EXPECT_EQ(window.channels["(all)"].state, PELK_TAB_UNREAD);
}

TEST_F(ChannelLogic, NewNamesPastTheCapGoToAll) {
  for (size_t i = 1; i < pelk_channel_logic::max_channels; i++)
    chat(("c" + std::to_string(i)).c_str(), "in c" + std::to_string(i) + "\n");
  ASSERT_EQ(logic.size(), pelk_channel_logic::max_channels);
  // A new name: no channel, its text in "(all)" once.
  window.channels["(all)"].text.clear();
  chat("refused", "to all\n");
  chat("c5", "still c5\n");
  EXPECT_EQ(logic.size(), pelk_channel_logic::max_channels);
  EXPECT_EQ(logic.find("refused"), nullptr);
  EXPECT_EQ(window.channels.count("refused"), 0u);
  EXPECT_EQ(window.channels["(all)"].text, "to all\nstill c5\n");
  EXPECT_EQ(window.channels["c5"].text, "in c5\nstill c5\n");
  // Cleared, the channels are made again.
  logic.clear_channels();
  chat("refused", "now\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"(all)", "refused"}));
}

TEST_F(ChannelLogic, DivertedTextReachesEachDisplayOnce) {
  chat("(all)", "to all\n");
  EXPECT_EQ(logic.size(), 1u);
  EXPECT_EQ(window.channels["(all)"].text, "to all\n");

  // Without a divert, or once the channels are gone, text is refused so the
  // caller can show it elsewhere.
  EXPECT_FALSE(logic.display_socket_data("x", 1));
  logic.divert_channel("gossip");
  logic.clear_channels();
  EXPECT_FALSE(logic.display_socket_data("lost?", 5));
  EXPECT_FALSE(logic.clear_divert_channel());
}

TEST_F(ChannelLogic, AFloodTouchesNothingButTheText) {
  chat("gossip", "first\n");
  logic.divert_channel("newbie");
  const int calls_all = window.channels["(all)"].calls;
  const int calls_gossip = window.channels["gossip"].calls;
  const int calls_newbie = window.channels["newbie"].calls;
  for (int i = 0; i < 1000; i++) EXPECT_TRUE(logic.display_socket_data("chat line\n", 10));
  logic.clear_divert_channel();
  // Only the one change of newbie's tab to unread.
  EXPECT_EQ(window.channels["newbie"].calls, calls_newbie + 1);
  EXPECT_EQ(window.channels["(all)"].calls, calls_all);
  EXPECT_EQ(window.channels["gossip"].calls, calls_gossip);
  EXPECT_EQ(window.channels["(all)"].text.size(), 6u + 10000u);

  // Laying out the same area again moves nothing either.
  logic.relayout();
  logic.apply_visibility(true);
  EXPECT_EQ(window.channels["gossip"].calls, calls_gossip);
}

TEST_F(ChannelLogic, TabWidths) {
  // 800 wide, t = 16: d = 783; one channel pair is capped at 126 + 12.
  chat("gossip", "x");
  EXPECT_EQ(window.channels["gossip"].tab, (pelk_rect{1 + 140, 1, 138, 16}));
  EXPECT_EQ(window.channels["(all)"].display, (pelk_rect{0, 17, 800, 183}));
  EXPECT_EQ(window.page_button, (pelk_rect{785, 2, 12, 12}));

  // Six channels on a narrow window: d / 6 - 2 each.
  logic.layout(0, 0, 317, 200);  // d = 300
  for (const char* c : {"a", "b", "c", "d"}) chat(c, "x");
  EXPECT_EQ(logic.tabs().tab_width, 48);
  EXPECT_EQ(window.channels["d"].tab.x, 1 + 4 * 50);

  // Too narrow for any: a tab still gets one pixel.
  logic.layout(0, 0, 20, 200);
  EXPECT_EQ(logic.tabs().tab_width, 1);
}

TEST_F(ChannelLogic, PagesAndThePlaceholder) {
  chat("gossip", "x");
  chat("newbie", "y");
  logic.click_tab(logic.find("newbie"));
  // Move every tab of page 0 to page 1: page 0 shows the placeholder.
  for (const char* c : {"(all)", "gossip", "newbie"}) logic.click_page_box(logic.find(c));
  EXPECT_EQ(logic.current(), nullptr);
  EXPECT_TRUE(window.placeholder_shown);
  EXPECT_FALSE(window.channels["gossip"].tab_shown);

  logic.flip_page();
  EXPECT_EQ(logic.page(), 1);
  EXPECT_TRUE(window.page_button_down);
  EXPECT_FALSE(window.placeholder_shown);
  ASSERT_NE(logic.current(), nullptr);
  EXPECT_EQ(logic.current()->name, "(all)");
  EXPECT_EQ(window.channels["newbie"].tab.x, 1 + 2 * 140);

  // Back on page 1 later, the channel that was current there returns.
  logic.click_tab(logic.find("gossip"));
  logic.flip_page();
  logic.flip_page();
  EXPECT_EQ(logic.current()->name, "gossip");
}

TEST_F(ChannelLogic, ClearRemovesEveryTab) {
  chat("gossip", "x");
  logic.clear_channels();
  EXPECT_EQ(logic.size(), 0u);
  EXPECT_TRUE(window.placeholder_shown);
  // Hidden window: nothing shown at all.
  logic.apply_visibility(false);
  EXPECT_FALSE(window.placeholder_shown);
  EXPECT_FALSE(window.page_button_shown);
}

TEST_F(ChannelLogic, LongNamesAreCut) {
  const std::string a = std::string(39, 'n') + "-one";
  const std::string b = std::string(39, 'n') + "-two";
  chat(a.c_str(), "1");
  chat(b.c_str(), "2");
  EXPECT_EQ(logic.size(), 2u);  // "(all)" and the one cut name
  EXPECT_EQ(window.channels[std::string(39, 'n')].text, "12");
  // Found by the name the server sends, cut the same way.
  ASSERT_NE(logic.find(a.c_str()), nullptr);
  EXPECT_EQ(logic.find(a.c_str())->name, std::string(39, 'n'));
  EXPECT_EQ(logic.find(std::string(38, 'n').c_str()), nullptr);
}

TEST_F(ChannelLogic, TextIsClearedButTabsStay) {
  chat("gossip", "x");
  logic.clear_channel_text();
  EXPECT_EQ(window.channels["gossip"].text, "");
  EXPECT_EQ(logic.size(), 2u);
}

}  // namespace
