/*
 * Paints the end of another control's text in a second window and keeps no text or scroll position
 * of its own. Each repaint reads text_ afresh, wheel, middle and right input is passed to text_ as
 * pelk_mouse_input, and keyboard focus is offered to the host.
 */
#include "display/follow_view.h"

#include <wx/wx.h>

#include "display/text_painter.h"
#include "display/textctrl.h"
#include "panels/font.h"

pelk_follow_view::pelk_follow_view(wxWindow* parent, pelk_textctrl& text, pelk_display_host& host)
    : pelk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           "newest lines"),
      text_(text),
      host_(host) {
  const wxEventTypeTag<wxMouseEvent> mouse_events[] = {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN,
                                                       wxEVT_RIGHT_DOWN, wxEVT_MOUSEWHEEL};
  for (const auto& type : mouse_events) Bind(type, &pelk_follow_view::on_mouse, this);
  Bind(wxEVT_SET_FOCUS, &pelk_follow_view::on_set_focus, this);
}

void pelk_follow_view::resize_internal(bool) { request_repaint(); }

void pelk_follow_view::repaint_internal(pelk_bitmap& back_buffer) {
  // The painter takes the font by reference, so without one only the background is filled.
  if (!text_.font()) {
    back_buffer.Clear(text_.background());
    return;
  }
  pelk_paint_text_end(text_, back_buffer, *text_.font());
}

void pelk_follow_view::on_mouse(wxMouseEvent& event) {
  wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    host_.transfer_focus_main();
    return;
  }
  // The wheel and the other buttons mean what they mean over the history:
  // scroll it, or join the parts. Positions play no part in either.
  pelk_mouse_input in;
  if (type == wxEVT_MOUSEWHEEL) {
    in.kind = pelk_mouse_input::wheel;
    in.wheel_rotation = event.GetWheelRotation();
  } else {
    // Only the right and middle buttons are left here, and the one just pressed is reported as
    // held.
    in.kind =
        type == wxEVT_RIGHT_DOWN ? pelk_mouse_input::right_down : pelk_mouse_input::middle_down;
    in.right_held = type == wxEVT_RIGHT_DOWN;
    in.middle_held = type == wxEVT_MIDDLE_DOWN;
  }
  text_.handle_mouse(in);
}

void pelk_follow_view::on_set_focus(wxFocusEvent& event) {
  // When the host takes the focus the event ends here; when it declines, default focus handling
  // goes on.
  if (!host_.transfer_focus_main()) event.Skip();
}
