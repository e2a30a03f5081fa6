#include "display/main_window.h"

#include <algorithm>

pelk_main_window::pelk_main_window(wxWindow* parent, pelk_display_host& host,
                                   pelk_main_window_host& layout)
    : pelk_ansi_display(parent, host, wxID_ANY, "main display"), layout_(layout) {}

void pelk_main_window::resize_internal(bool changed) {
  int configured = layout_.mw_scrollbar_enable() ? 1 : 0;
  if (scrollbar_shown_ != configured || changed) {
    set_scrollbar_shown(configured);
    pelk_ansi_display::resize_internal(changed);
  }
  const int w = textctrl_->GetSize().GetWidth();
  // The whole text area, so that the overlays keep their places while the
  // display is split.
  const int h = std::max(1, text_area_height());
  int margin = 10, ow = w / 5, oh = 0;
  if (automap_overlay_) {
    margin = 2 * layout_.automap_size();
    automap_overlay_->GetSize(&ow, &oh);
  }
  int x = w - ow - margin;
  int y = margin;
  // Left edge of the overlays shown over the text.
  int covered = w;
  if (automap_overlay_ && automap_overlay_->GetParent() == textctrl_) {
    automap_overlay_->set_dimensions(x, y, ow > 1 ? ow : 1, oh > 1 ? oh : 1);
    if (layout_.is_connected()) {
      bool shown = layout_.automap_display() != 0;
      automap_overlay_->Show(shown);
      if (shown) {
        y += 10 + oh;
        covered = x;
      }
    } else {
      automap_overlay_->Show(false);
    }
  }
  if (group_overlay_ && group_overlay_->GetParent() == textctrl_) {
    bool hidden = !layout_.group_status_display() || layout_.group_is_empty();
    group_overlay_->Show(!hidden);
    int gh = group_overlay_->GetSize().GetHeight();
    int gx = x;
    // Too tall for the room under the map: beside it, and never past the
    // scrollback's bottom, so that it shows whole.
    if (y + gh > h && y != margin) {
      gx = std::max(0, x - ow - margin);
      y = margin;
    }
    if (y + gh > h) y = std::max(0, h - gh);
    group_overlay_->set_dimensions(gx, y, ow > 1 ? ow : 1, gh > 1 ? gh : 1);
    if (!hidden) covered = std::min(covered, gx);
  }
  // Text wraps short of the overlays rather than running under them.
  if (textctrl_->set_wrap_width(covered < w ? std::max(1, covered - 2) * textctrl_->buffer_scale()
                                            : 0)) {
    follow_output();
    update_scrollbar();
  }
}

bool pelk_main_window::split_allowed() const {
  return layout_.split_scrollback() != 0 && split_geometry().split;
}
