// The lower part of a split display: the newest lines of the display's own
// text control, painted from the same buffer (no copy of the text) while the
// text control above shows the history. The wheel scrolls the history, a
// right or middle click joins the parts again; a left click hands the
// keyboard back to the input line.
#pragma once

#include "display/display_host.h"
#include "panels/embedded_window.h"

class pelk_textctrl;
class wxMouseEvent;
class wxFocusEvent;

class pelk_follow_view : public pelk_embedded_window {
 public:
  // text is the display's text control, a sibling of this window; both
  // it and host must outlive the view.
  pelk_follow_view(wxWindow* parent, pelk_textctrl& text, pelk_display_host& host);

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;

 private:
  void on_mouse(wxMouseEvent& event);
  void on_set_focus(wxFocusEvent& event);

  pelk_textctrl& text_;
  pelk_display_host& host_;
};
