/*
 * Stacks the automap and group overlays in the top-right corner of the text control. The scrollbar
 * and the base layout are settled first, and only then is the control's size read for placing the
 * overlays.
 */
#include "display/main_window.h"

#include "display/display_hooks.h"

pelk_main_window::pelk_main_window(wxWindow* parent) : pelk_ansi_display(parent, wxID_ANY, "main display") {}

void pelk_main_window::resize_internal(bool changed) {
  int configured = display_hook_value(display_hooks.mw_scrollbar_enable, 1) ? 1 : 0;
  if (scrollbar_shown_ != configured || changed) {
    set_scrollbar_shown(configured);
    pelk_ansi_display::resize_internal(changed);
  }
  int w = 0, h = 0;
  textctrl_->GetSize(&w, &h);
  int margin = 10, ow = w / 5, oh = 0;
  if (automap_overlay_) {
    margin = 2 * display_hook_value(display_hooks.automap_size, 11);
    automap_overlay_->GetSize(&ow, &oh);
  }
  // With a control 1000 wide and a 300 by 200 automap at the default size 11, margin is 22 and x
  // is 678; a docked automap that is shown moves the group from y 22 to 232.
  int x = w - ow - margin;
  int y = margin;
  if (automap_overlay_ && automap_overlay_->GetParent() == textctrl_) {
    automap_overlay_->set_dimensions(x, y, ow > 1 ? ow : 1, oh > 1 ? oh : 1);
    if (display_hook_value(display_hooks.is_connected, 0)) {
      bool shown = display_hook_value(display_hooks.automap_display, 1) != 0;
      automap_overlay_->Show(shown);
      if (shown) y += 10 + oh;
    } else {
      automap_overlay_->Show(false);
    }
  }
  if (group_overlay_ && group_overlay_->GetParent() == textctrl_) {
    bool hidden = !display_hook_value(display_hooks.group_status_display, 1) ||
                  display_hook_value(display_hooks.group_is_empty, 1);
    group_overlay_->Show(!hidden);
    int gh = group_overlay_->GetSize().GetHeight();
    group_overlay_->set_dimensions(x, y, ow > 1 ? ow : 1, gh > 1 ? gh : 1);
  }
}
