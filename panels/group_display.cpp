/*
 * Shows the rows of a group and keeps the window as tall as they need. update_group passes the
 * payload to group_, fits the height, sets visibility and asks for a repaint; the drawing itself
 * happens later in repaint_internal with the stored placement and options.
 */
#include "panels/group_display.h"

#include <wx/tooltip.h>

#include <algorithm>

#include "panels/status_font.h"
#include "panels/themes.h"

pelk_group_display::pelk_group_display(wxWindow* parent)
    : pelk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           "main group display") {
  group_.set_row_heights(13, 24);
  Bind(wxEVT_MOTION, &pelk_group_display::on_motion, this);
  Bind(wxEVT_SET_FOCUS, &pelk_group_display::on_focus, this);
  // Stays hidden until update_group finds a non-empty group and a non-zero style.
  Hide();
}

void pelk_group_display::reset_display() {
  Hide();
  group_.clear();
  request_repaint();
}

int pelk_group_display::preferred_height() const {
  int cap = GetParent() ? GetParent()->GetClientSize().GetHeight() : 0;
  if (cap < 1) cap = 1;
  return std::max(1, std::min(group_.preferred_height(), cap));
}

// With keep_bottom, a window at y 100 and 50 high that needs 74 moves to y 76, leaving its bottom
// edge at 150. set_dimensions also brings the buffer and layout along.
bool pelk_group_display::fit_height(bool keep_bottom) {
  const wxRect r = GetRect();
  const int h = preferred_height();
  if (h == r.GetHeight()) return false;
  const int y = keep_bottom ? r.GetY() + r.GetHeight() - h : r.GetY();
  set_dimensions(r.GetX(), y, r.GetWidth(), h);
  return true;
}

bool pelk_group_display::update_group(const char* payload, int style, bool keep_bottom) {
  style_ = style;
  group_.measure(status_panel_font());
  const bool changed = group_.update(payload);
  if (changed) tooltip_row_ = -2;  // the next motion sets the tooltip anew
  // An emptied group only hides the window; its height stays, so false is returned.
  if (group_.empty()) {
    Hide();
    return false;
  }
  const bool height_changed = fit_height(keep_bottom);
  if (IsShown() != (style != 0)) Show(style != 0);
  if (changed) request_repaint_once();
  return height_changed;
}

void pelk_group_display::set_placement(int mode) {
  if (mode == placement_) return;
  placement_ = mode;
  request_repaint();
}

// Any two non-zero values of inverted count as equal. Visibility is not touched here, even for
// style 0; that follows with the next update_group.
void pelk_group_display::set_options(int style, int inverted) {
  if (style == style_ && (inverted != 0) == (inverted_ != 0)) return;
  style_ = style;
  inverted_ = inverted ? 1 : 0;
  request_repaint();
}

wxString pelk_group_display::current_tooltip() const {
  const wxToolTip* tip = GetToolTip();
  return tip ? tip->GetTip() : wxString();
}

void pelk_group_display::resize_internal(bool) {
  group_.measure(status_panel_font());
  request_repaint();
}

void pelk_group_display::repaint_internal(pelk_bitmap& back_buffer) {
  group_.paint(back_buffer, status_panel_font(), placement_, style_, inverted_,
               button_theme_color(1));
}

void pelk_group_display::on_motion(wxMouseEvent& event) {
  const int row = group_.row_at(event.GetY());
  // Moving within one row leaves the current tooltip alone.
  if (row != tooltip_row_) {
    tooltip_row_ = row;
    if (row < 0) {
      UnsetToolTip();
    } else {
      wxString text = "Status for group member '";
      text += wxString::From8BitData(group_.rows()[row].name);
      text += "'.";
      SetToolTip(text);
    }
  }
  event.Skip();
}

// With a handler set the event is not skipped, so default focus processing does not follow.
void pelk_group_display::on_focus(wxFocusEvent& event) {
  if (focus_handler_) focus_handler_(this);
  else event.Skip();
}
