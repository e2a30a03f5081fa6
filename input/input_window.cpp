/*
 * Draws a frame around the line edit and keeps the edit fitted inside it. animation_callback()
 * counts a running flash down and asks for a repaint when flash_ reports a change;
 * repaint_internal() then picks the frame colours from the remaining count.
 */
#include "input/input_window.h"

#include <algorithm>

pelk_input_window::pelk_input_window(wxWindow* parent, pelk_input_host* host, const wxString& name)
    : pelk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           name) {
  edit_ = new pelk_line_edit(this, host, name);
  resize_internal(true);
}

void pelk_input_window::resize_internal(bool size_changed) {
  (void)size_changed;
  const wxSize size = GetClientSize();
  // Two columns at each side and one row above and below stay free for the frame: 20 by 20 gives
  // an edit of 16 by 18. The lower bound of 1 keeps the size positive in a tiny panel.
  edit_->SetSize(2, 1, std::max(size.GetWidth() - 4, 1), std::max(size.GetHeight() - 2, 1));
  request_repaint();
}

void pelk_input_window::repaint_internal(pelk_bitmap& b) {
  const int w = b.GetWidth();
  const int h = b.GetHeight();
  const pelk_color black(0, 0, 0);
  b.Clear(black);
  pelk_color white(255, 255, 255);
  pelk_color grey(128, 128, 128);
  if (flash_.running()) {
    // The whole frame blinks: white on odd counts, black on even.
    white = grey = (flash_.remaining % 2) ? pelk_color(255, 255, 255) : black;
  }
  b.DrawLine(0, 0, 0, h - 1, white);
  b.DrawLine(1, 0, 1, h - 1, grey);
  b.DrawLine(w - 1, 0, w - 1, h - 1, white);
  b.DrawLine(w - 2, 0, w - 2, h - 1, white);
  b.DrawLine(0, 0, w - 1, 0, white);
  b.DrawLine(0, h - 1, w - 1, h - 1, white);
}

int pelk_input_window::animation_callback(int elapsed_ms) {
  flash_.advance(elapsed_ms);
  if (flash_.take_changed()) request_repaint();
  return flash_.remaining > 0 ? 1 : 0;
}
