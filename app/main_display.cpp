/*
 * Creates the main display window and carries calls both ways between it and the frame. Calls from
 * the frame take a plain wxWindow pointer, which is cast back to the display class, so it must be
 * the one create_main_display returned. The display's own questions go through a host object that
 * looks up the settings and the frame at each call. The clipboard functions need no window.
 */
#include "app/main_display.h"

#include <wx/wx.h>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/display_host.h"
#include "display/main_window.h"
#include "display/textctrl.h"
#include "input/input_window.h"
#include "panels/font.h"
#include "panels/group_display.h"
#include "panels/status_bar.h"

namespace {

// The frame's answers, looked up on every call: before the frame made a
// panel, and once it is going (pelk_main_frame cleared), the displays get
// the defaults.
class frame_display_host : public pelk_display_host, public pelk_main_window_host {
 public:
  bool opens_links() const override { return kx_config().get_url_hotlinking() != 0; }
  // The frame opens it on its next tick, through the browser opener.
  void open_url(const char* url) override {
    // Without a frame the address is dropped, not kept for later.
    if (pelk_main_frame) pelk_main_frame->links().open_url(url);
  }
  // The input window is a child of the frame, so the frame's walk up the parents reaches itself,
  // focuses the input line and marks the focus to be set again on the next main tick.
  bool transfer_focus_main() override {
    pelk_mw* frame = pelk_main_frame;
    if (!frame || !frame->input_window()) return false;
    return frame->transfer_focus_main(frame->input_window()) != 0;
  }
  void repaint_status_bar() override {
    // The bar is looked up each time because the display can ask before the status panels are
    // created.
    pelk_status_bar* bar =
        pelk_main_frame ? pelk_main_frame->status_panels().status_bar() : nullptr;
    if (bar) bar->following_changed();
  }
  int compact_mode() const override { return kx_config().get_compact_mode(); }

  int mw_scrollbar_enable() const override { return kx_config().get_mw_scrollbar_enable(); }
  int automap_size() const override { return kx_config().get_automap_size(); }
  int automap_display() const override { return kx_config().get_automap_display(); }
  int group_status_display() const override { return kx_config().get_group_status_display(); }
  int split_scrollback() const override { return kx_config().get_split_scrollback(); }
  bool is_connected() const override {
    return pelk_main_frame && pelk_main_frame->input_host().input_connected();
  }
  bool group_is_empty() const override {
    pelk_group_display* g =
        pelk_main_frame ? pelk_main_frame->status_panels().group_display() : nullptr;
    // A group display that does not exist counts as empty.
    return !g || g->is_empty();
  }
};

// The host is a base ahead of the window: made before the window asks it
// anything, gone only after the window and its children.
struct frame_display_host_holder {
  frame_display_host frame_host;
};

class frame_main_window : private frame_display_host_holder, public pelk_main_window {
 public:
  // The same object is passed twice because it implements both host interfaces.
  explicit frame_main_window(wxWindow* parent) : pelk_main_window(parent, frame_host, frame_host) {}
  pelk_display_host& display_host() { return frame_host; }
};

// The cast is unchecked, so callers test for null first and pass only windows made by
// create_main_display.
pelk_main_window* as_display(wxWindow* w) { return static_cast<pelk_main_window*>(w); }

}  // namespace

// The core and the returned window are one object, so the core pointer must not be deleted and
// ends with the window. A caller with no use for the core may pass null.
wxWindow* create_main_display(wxWindow* parent, pelk_ansi_display_core** core) {
  auto* display = new frame_main_window(parent);
  display->set_scrollbar_shown(kx_config().get_mw_scrollbar_enable());
  if (core) *core = display;
  return display;
}

// Casts to the derived class because the host lives there. It returns a reference, so the display
// must already exist.
pelk_display_host& pelk_main_display_host(wxWindow* display) {
  return static_cast<frame_main_window*>(display)->display_host();
}

void pelk_main_display_set_dimensions(wxWindow* display, int x, int y, int width, int height) {
  if (display) as_display(display)->set_dimensions(x, y, width, height);
}

void pelk_main_display_set_font(wxWindow* display, pelk_font& font) {
  if (display) as_display(display)->set_font(font);
}

void pelk_main_display_set_scrollbar_shown(wxWindow* display, bool shown) {
  if (!display) return;
  as_display(display)->set_scrollbar_shown(shown ? 1 : 0);
  as_display(display)->redraw();
}

void pelk_main_display_set_automap_overlay(wxWindow* display, pelk_embedded_window* overlay) {
  if (display) as_display(display)->set_automap_overlay(overlay);
}

void pelk_main_display_place_overlays(wxWindow* display) {
  if (display) as_display(display)->resize_internal(false);
}

// Overlays are parented to the text control inside the display, not to the display itself. Null
// means there is no display yet.
wxWindow* pelk_main_display_overlay_parent(wxWindow* display) {
  return display ? as_display(display)->text_control() : nullptr;
}

void pelk_main_display_set_group_overlay(wxWindow* display, pelk_embedded_window* overlay) {
  if (display) as_display(display)->set_group_overlay(overlay);
}

void pelk_main_display_flash_frame(wxWindow* display) {
  if (display) as_display(display)->flash_frame();
}

bool pelk_main_display_get_clipboard(std::string* text) {
  // A null target gives false; otherwise old contents are cleared before the read.
  if (!text) return false;
  text->clear();
  return get_clipboard_data(*text) != 0;
}

bool pelk_main_display_get_primary_selection(std::string* text) {
  if (!text) return false;
  text->clear();
  return get_primary_selection(*text) != 0;
}

bool pelk_main_display_set_clipboard(const std::string& text) {
  set_clipboard_data(text);
  return true;
}
