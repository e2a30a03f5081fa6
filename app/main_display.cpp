#include "app/main_display.h"

#include <wx/wx.h>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/display_hooks.h"
#include "display/main_window.h"
#include "display/textctrl.h"
#include "input/input_window.h"
#include "panels/font.h"

namespace {

int hook_transfer_focus() {
  pelk_mw* frame = pelk_main_frame;
  if (!frame || !frame->input_window()) return 0;
  return frame->transfer_focus_main(frame->input_window());
}
int hook_compact_mode() { return kx_config().get_compact_mode(); }
int hook_mw_scrollbar_enable() { return kx_config().get_mw_scrollbar_enable(); }
int hook_automap_size() { return kx_config().get_automap_size(); }
int hook_automap_display() { return kx_config().get_automap_display(); }
int hook_group_status_display() { return kx_config().get_group_status_display(); }
int hook_url_hotlinking() { return kx_config().get_url_hotlinking(); }
// The frame opens it on its next tick, through the browser opener.
void hook_open_url(const char* url) {
  if (pelk_main_frame) pelk_main_frame->links().open_url(url);
}
int hook_is_connected() { return pelk_main_frame && pelk_main_frame->input_host().input_connected() ? 1 : 0; }

pelk_main_window* as_display(wxWindow* w) { return static_cast<pelk_main_window*>(w); }

}  // namespace

wxWindow* create_main_display(wxWindow* parent, pelk_ansi_display_core** core) {
  display_hooks.transfer_focus_main = hook_transfer_focus;
  display_hooks.compact_mode = hook_compact_mode;
  display_hooks.mw_scrollbar_enable = hook_mw_scrollbar_enable;
  display_hooks.automap_size = hook_automap_size;
  display_hooks.automap_display = hook_automap_display;
  display_hooks.group_status_display = hook_group_status_display;
  display_hooks.is_connected = hook_is_connected;
  display_hooks.url_hotlinking = hook_url_hotlinking;
  display_hooks.open_url = hook_open_url;
  auto* display = new pelk_main_window(parent);
  display->set_scrollbar_shown(kx_config().get_mw_scrollbar_enable());
  if (core) *core = display;
  return display;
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
  if (!text) return false;
  text->clear();
  return get_clipboard_data(*text) != 0;
}

bool pelk_main_display_set_clipboard(const std::string& text) {
  set_clipboard_data(text);
  return true;
}
