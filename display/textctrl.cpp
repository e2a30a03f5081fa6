/*
 * Puts the text buffer into a wxWidgets window. Mouse events are turned into pelk_mouse_input and
 * passed to handle_mouse(), which calls back here to capture the mouse, start autoscrolling and
 * fill the clipboard. Autoscrolling and flashing share the tick count in flash_, which
 * animation_callback() works through. Window coordinates are multiplied by metrics_scale_, the
 * scale the glyph metrics were made for, so hit-testing and painting agree.
 */
#include "display/textctrl.h"

#include <wx/wx.h>

#include "display/text_painter.h"
#include "panels/font.h"
#include "support/debug_log.h"

pelk_textctrl::pelk_textctrl(wxWindow* parent, pelk_display_host& host)
    : pelk_embedded_window(parent, wxID_ANY), host_(host) {
  set_link_opener(&host);
  const wxEventTypeTag<wxMouseEvent> mouse_events[] = {
      wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
      wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
      wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
      wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
      wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,  wxEVT_MOUSEWHEEL,
  };
  for (const auto& type : mouse_events) Bind(type, &pelk_textctrl::on_mouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &pelk_textctrl::on_capture_lost, this);
  Bind(wxEVT_SET_FOCUS, &pelk_textctrl::on_set_focus, this);
  if (pelk_main_font) set_font(*pelk_main_font);
}

pelk_textctrl::~pelk_textctrl() {
  // wxWidgets requires a window to give up the mouse capture before it is destroyed.
  if (HasCapture()) ReleaseMouse();
}

void pelk_textctrl::set_font(pelk_font& font) {
  // Only the address is kept, so the font must outlive its use here.
  font_ = &font;
  metrics_scale_ = buffer_scale();
  set_glyph_metrics(pelk_metrics_from_glyphs(font.glyphs_at(metrics_scale_), host_.compact_mode()));
}

void pelk_textctrl::resize_internal(bool) {
  // Comes before the size is set, because set_font() updates metrics_scale_: a client width of 300
  // at scale 2 becomes 600 buffer pixels.
  if (font_ && buffer_scale() != metrics_scale_) set_font(*font_);
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  set_client_size(w * metrics_scale_, h * metrics_scale_);
  request_repaint();
}

void pelk_textctrl::repaint_internal(pelk_bitmap& back_buffer) {
  if (!font_) {
    back_buffer.Clear(background());
    return;
  }
  pelk_paint_text(*this, back_buffer, font_->glyphs_at(metrics_scale_));
}

int pelk_textctrl::animation_callback(int elapsed_ms) {
  flash_.advance(elapsed_ms);
  bool changed = flash_tick();
  // Scrolls on one count in four: going down from 15, at 13, 9, 5 and 1. At 1 the count is raised
  // to 4, so it does not run out while autoscroll_ is set.
  if (autoscroll_ != 0 && flash_.remaining % 4 == 1) {
    changed = true;
    if (flash_.remaining < 4) {
      flash_.remaining = 4;
      flash_.period_ms = 15;
    }
    autoscroll_step();
  }
  if (changed && flash_.take_changed()) request_repaint();
  return flash_.remaining > 0 || flash_running();
}

void pelk_textctrl::start_flash_animation(int total_ticks) {
  // One tick of the 15 ms period per 20 ms animation tick: the window stays
  // listed for as many ticks as the flash lasts.
  if (flash_.remaining == 0) {
    flash_.remaining = total_ticks;
    flash_.period_ms = 15;
    add_animation();
  } else if (flash_.remaining < total_ticks) {
    flash_.remaining = total_ticks;
    flash_.period_ms = 15;
  }
}

void pelk_textctrl::capture_mouse(bool on) {
  if (on) {
    if (!HasCapture()) CaptureMouse();
  } else if (HasCapture()) {
    ReleaseMouse();
  }
}

void pelk_textctrl::begin_autoscroll() {
  // Called for each drag motion outside the window, so the window is added only when no ticks are
  // left.
  if (flash_.remaining == 0) {
    flash_.remaining = 15;
    flash_.period_ms = 15;
    add_animation();
  } else if (flash_.remaining < 15) {
    flash_.remaining = 15;
    flash_.period_ms = 15;
  }
}

void pelk_textctrl::put_on_clipboard(const std::string& text) {
  set_clipboard_data(text);
  set_primary_selection(text);
}

void pelk_textctrl::on_mouse(wxMouseEvent& event) {
  pelk_mouse_input in;
  wxEventType type = event.GetEventType();
  // Types without a branch here, such as double clicks, keep the default kind but still reach
  // handle_mouse() with their button state.
  if (type == wxEVT_LEFT_DOWN) in.kind = pelk_mouse_input::left_down;
  else if (type == wxEVT_LEFT_UP) in.kind = pelk_mouse_input::left_up;
  else if (type == wxEVT_MIDDLE_DOWN) in.kind = pelk_mouse_input::middle_down;
  else if (type == wxEVT_MIDDLE_UP) in.kind = pelk_mouse_input::middle_up;
  else if (type == wxEVT_RIGHT_DOWN) in.kind = pelk_mouse_input::right_down;
  else if (type == wxEVT_RIGHT_UP) in.kind = pelk_mouse_input::right_up;
  else if (type == wxEVT_MOTION) in.kind = pelk_mouse_input::motion;
  else if (type == wxEVT_MOUSEWHEEL) in.kind = pelk_mouse_input::wheel;
  in.x = event.GetX() * metrics_scale_;
  in.y = event.GetY() * metrics_scale_;
  in.left_held = event.LeftIsDown();
  in.middle_held = event.MiddleIsDown();
  in.right_held = event.RightIsDown();
  in.wheel_rotation = type == wxEVT_MOUSEWHEEL ? event.GetWheelRotation() : 0;
  handle_mouse(in);
}

void pelk_textctrl::on_capture_lost(wxMouseCaptureLostEvent&) {
  if (debug_level >= 2) debug_log("pelk_textctrl::mouse_event_handler()\n");
  // The selection made so far is stored and copied before the flags that mark the drag are
  // cleared. The mouse is already gone, so nothing is released.
  if (selection_active_) finish_selection();
  selection_active_ = 0;
  selecting_ = 0;
}

void pelk_textctrl::on_set_focus(wxFocusEvent& event) {
  // The focus event goes on to default handling only if the host did not take the focus over.
  if (!host_.transfer_focus_main()) event.Skip();
}
