// The channel window's logic driven by a script of operations: diverts to
// channel names from the input, text, clicks on tabs and page boxes, page
// flips, clears and relayouts of any size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "panels/channel_core.h"

namespace {

// Tabs, displays and the placeholder go through this check, so whatever size a relayout asks for,
// each must be placed at least 1 by 1.
void check_rect(const pelk_rect& r) {
  if (r.width < 1 || r.height < 1) __builtin_trap();
}

class checking_view : public pelk_channel_view {
 public:
  void show_tab(bool) override {}
  void show_display(bool) override {}
  void place_tab(const pelk_rect& r) override { check_rect(r); }
  void place_display(const pelk_rect& r) override { check_rect(r); }
  void set_tab_state(int state) override {
    if (state < PELK_TAB_SELECTED || state > PELK_TAB_IDLE) __builtin_trap();
  }
  // An empty piece counts as a failure: the logic must hand over text only when there is some.
  void append_text(const char* text, int length) override {
    if (!text || length <= 0) __builtin_trap();
    bytes += size_t(length);
  }
  void clear_text() override { bytes = 0; }
  size_t bytes = 0;
};

class checking_window : public pelk_channel_window_view {
 public:
  // The caller owns the view returned. Names asked for here run to 47 bytes at most, and one above
  // max_name must never get this far.
  std::unique_ptr<pelk_channel_view> create_channel(const std::string& name, bool) override {
    if (name.size() > size_t(pelk_channel_logic::max_name)) __builtin_trap();
    return std::make_unique<checking_view>();
  }
  void show_placeholder(bool) override {}
  void place_placeholder(const pelk_rect& tab, const pelk_rect& display) override {
    check_rect(tab);
    check_rect(display);
  }
  void show_page_button(bool) override {}
  void place_page_button(const pelk_rect&) override {}
  void set_page_button_down(bool) override {}
  // A fixed probe size keeps the layout the same on every run, with no real font involved.
  void measure_probe(int* width, int* height) override {
    *width = 126;
    *height = 12;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checking_window window;
  pelk_channel_logic logic(window);
  logic.layout(0, 0, 800, 200);
  logic.apply_visibility(true);
  size_t at = 0;
  // Past the end this gives 0, so an operation cut short still runs, with 0 for what is missing.
  auto next = [&]() -> int { return at < size ? data[at++] : 0; };
  while (at < size) {
    const int op = next() % 8;
    const int arg = next();
    switch (op) {
      case 0: {
        // An arg of 50 asks for 50 % 48 = 2 bytes, fewer if the input ends first. The name then
        // ends at its first zero byte, as it is passed as a C string.
        const size_t n = std::min(size - at, size_t(arg % 48));
        std::string name(reinterpret_cast<const char*>(data + at), n);
        at += n;
        logic.divert_channel(name.c_str());
        break;
      }
      // The length runs from 1 to 5, never past the literal: arg 0 sends "t", arg 4 the whole line
      // with its line feed.
      case 1: logic.display_socket_data("text\n", 1 + arg % 5); break;
      case 2: logic.clear_divert_channel(); break;
      case 3:
      case 4: {
        // Without a channel the modulo below would divide by zero.
        if (logic.size() == 0) break;
        pelk_channel_logic::channel* c = logic.channels()[size_t(arg) % logic.size()].get();
        if (op == 3) logic.click_tab(c);
        else logic.click_page_box(c);
        break;
      }
      case 5: logic.flip_page(); break;
      case 6: arg & 1 ? logic.clear_channels() : logic.clear_channel_text(); break;
      // The arguments run from -128 to 127, from -200 to 1585 and from -100 to 665, so negative
      // sizes are tried too: arg 0 gives -128 and -200.
      case 7: logic.layout(arg - 128, 0, (arg * 7) - 200, next() * 3 - 100); break;
    }
    // The current channel is always on the page shown.
    if (logic.current() && logic.current()->page != logic.page()) __builtin_trap();
  }
  return 0;
}
