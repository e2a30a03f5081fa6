/*
 * Puts a text control, a scrollbar and a two-pixel frame into one window, and can split the text
 * into a scrolled upper part and a lower part that follows new output. place_text() lays out the
 * children and repaint_internal() draws the frames around them; both work from the same split
 * geometry and must agree on insets and gap. Scroll and wheel events drive the core's scrolling,
 * and scrollbar values come back through set_scrollbar(). Keyboard focus is offered to the host
 * first.
 */
#include "display/ansi_display.h"

#include <wx/wx.h>

#include <algorithm>

#include "display/follow_view.h"
#include "panels/bitmap.h"

namespace {
const pelk_color white(255, 255, 255);
const pelk_color black(0, 0, 0);
const pelk_color grey(128, 128, 128);
const pelk_color dark_red(192, 0, 0);
const pelk_color red(255, 0, 0);

// A two-pixel frame around the rows [top, bottom) of a bitmap w wide.
void draw_frame(pelk_bitmap& bitmap, int top, int bottom, int w, pelk_color inner,
                pelk_color outer) {
  const int h = bottom;
  bitmap.DrawLine(1, top + 1, w - 1, top + 1, inner);
  bitmap.DrawLine(1, top + 1, 1, h - 1, inner);
  bitmap.DrawLine(1, h - 2, w - 1, h - 2, inner);
  bitmap.DrawLine(w - 2, top + 1, w - 2, h - 1, inner);
  // The outer lines come last, so the outer colour wins wherever an inner line's end touches the
  // edge.
  bitmap.DrawLine(0, top, w, top, outer);
  bitmap.DrawLine(0, top, 0, h, outer);
  bitmap.DrawLine(0, h - 1, w, h - 1, outer);
  bitmap.DrawLine(w - 1, top, w - 1, h, outer);
}
}  // namespace

pelk_ansi_scrollbar::pelk_ansi_scrollbar(wxWindow* parent, pelk_display_host& host)
    : wxScrollBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                  wxDefaultValidator, "scrollBar"),
      host_(host) {
  Bind(wxEVT_SET_FOCUS, &pelk_ansi_scrollbar::on_set_focus, this);
}

void pelk_ansi_scrollbar::on_set_focus(wxFocusEvent& event) {
  // Skip() leaves the focus to the toolkit's default handling when the host does not take it.
  if (!host_.transfer_focus_main()) event.Skip();
}

pelk_textctrl* pelk_ansi_display::make_text(pelk_ansi_display* self, pelk_display_host& host) {
  return new pelk_textctrl(self, host);
}

// The text control is made while the bases are being built, because the core's constructor needs
// it. The cast of text_ holds as long as make_text() returns a pelk_textctrl.
pelk_ansi_display::pelk_ansi_display(wxWindow* parent, pelk_display_host& host, wxWindowID id,
                                     const wxString& name)
    : pelk_embedded_window(parent, id, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, name),
      pelk_ansi_display_core(make_text(this, host)),
      host_(host),
      textctrl_(static_cast<pelk_textctrl*>(text_)) {
  scrollbar_ = new pelk_ansi_scrollbar(this, host);
  const wxEventTypeTag<wxScrollEvent> scroll_events[] = {
      wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
      wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
      wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED,
  };
  for (const auto& type : scroll_events)
    scrollbar_->Bind(type, &pelk_ansi_display::on_scroll_event, this);
  Bind(wxEVT_MOUSEWHEEL, &pelk_ansi_display::on_wheel, this);
  Bind(wxEVT_SET_FOCUS, &pelk_ansi_display::on_set_focus, this);
}

pelk_ansi_display::~pelk_ansi_display() {
  // The text control is a child window and goes with this one; the core
  // only keeps a pointer to it.
  textctrl_->set_owner_display(nullptr);
  // Child windows are destroyed after this body has run, so both links are cleared while the
  // control still exists.
  textctrl_->set_follower(nullptr);
}

int pelk_ansi_display::scrollbar_width() const {
  int b = scrollbar_->GetBestSize().GetWidth();
  return b > 0 ? b : 1;
}

void pelk_ansi_display::resize_internal(bool) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  int b = scrollbar_width();
  // The scrollbar keeps its strip at the right edge even while hidden; the text gains or loses
  // that width in place_text().
  scrollbar_->SetSize(w - b, 0, b > 1 ? b : 1, h > 1 ? h : 1);
  follow_output();
  scrollbar_->Show(scrollbar_shown_ != 0);
  place_text();
  update_scrollbar();
}

int pelk_ansi_display::text_area_height() const {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  // The frame takes two pixels above and two below: 400 gives 396. A window under 4 pixels high
  // gives a negative height.
  return h - 2 * (frame_enabled_ ? 2 : 0);
}

pelk_split_layout pelk_ansi_display::split_geometry() const {
  return pelk_compute_split(text_area_height(), textctrl_->font_height(), split_gap);
}

void pelk_ansi_display::place_text() {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  const int s = scrollbar_shown_ ? scrollbar_width() : 0;
  const int inset = frame_enabled_ ? 2 : 0;
  // With a client area of 600 by 400, a 16-pixel scrollbar and the frame on, the text gets 600 - 4
  // - 16 = 580 by 396.
  const int tw = std::max(1, w - 2 * inset - s), th = std::max(1, h - 2 * inset);
  const pelk_split_layout l = split_ ? split_geometry() : pelk_split_layout{};
  // Tests the computed layout and not split_, since the geometry may decline a split that was
  // asked for; the text then fills the whole area.
  if (!l.split) {
    textctrl_->set_dimensions(inset, inset, tw, th);
    if (follow_view_) follow_view_->Show(false);
    return;
  }
  // Made at the first split, then hidden and shown again for later ones.
  if (!follow_view_) {
    follow_view_ = new pelk_follow_view(this, *textctrl_, host_);
    textctrl_->set_follower(follow_view_);
  }
  textctrl_->set_dimensions(inset, inset, tw, l.upper);
  follow_view_->set_dimensions(inset, inset + l.upper + split_gap, tw, l.lower);
  follow_view_->Show(true);
  follow_view_->request_repaint();
}

int pelk_ansi_display::split_lower_lines() const {
  const int fh = textctrl_->font_height();
  // The division rounds down after one pixel is taken off: with 16-pixel lines, a lower part of 81
  // pixels holds 5 and one of 80 holds 4.
  return split_ && fh > 0 ? (split_geometry().lower - 1) / fh : 0;
}

void pelk_ansi_display::split_changed() {
  place_text();
  repaint_all();
}

void pelk_ansi_display::repaint_internal(pelk_bitmap& bitmap) {
  int s = scrollbar_shown_ ? scrollbar_width() : 0;
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  w -= s;
  pelk_color inner = grey, outer = white;
  bool flashing = false;
  if (frame_enabled_ || flash_.take_changed()) {
    // A flash overrides the red of a scrolled-back view. Odd counts are white and even ones black,
    // so 3, 2, 1 shows white, black, white before the usual colours return.
    if (flash_.remaining > 0) {
      flashing = true;
      inner = outer = (flash_.remaining & 1) ? white : black;
    } else if (!following_) {
      inner = dark_red;
      outer = red;
    }
  }
  // In a split these are the colours of the upper frame.
  frame_inner_ = inner;
  frame_outer_ = outer;
  const pelk_split_layout l = split_ ? split_geometry() : pelk_split_layout{};
  if (!l.split) {
    draw_frame(bitmap, 0, h, w, inner, outer);
    return;
  }
  // The history keeps the red frame; the lower part follows new text, so
  // its frame is the one of follow mode (or the flash).
  const int cut = (frame_enabled_ ? 2 : 0) + l.upper + split_gap / 2;
  // The cut lies in the middle of the gap. With the frame on, an upper part of 300 and a gap of 4,
  // it is 2 + 300 + 2 = 304: the upper frame ends on rows 302 and 303, the lower one starts on 304
  // and 305.
  draw_frame(bitmap, 0, cut, w, inner, outer);
  draw_frame(bitmap, cut, h, w, flashing ? inner : grey, flashing ? outer : white);
}

int pelk_ansi_display::animation_callback(int elapsed_ms) {
  flash_.advance(elapsed_ms);
  if (flash_.take_changed()) {
    request_repaint();
    update_scrollbar();
  }
  return flash_.remaining > 0;
}

void pelk_ansi_display::flash_frame() { start_flash(); }

void pelk_ansi_display::set_font(pelk_font& font) {
  textctrl_->set_font(font);
  reapply_colors();
  update_scrollbar();
  repaint_all();
}

// Unlike set_font(), leaves colours, scrollbar and repainting to the caller.
void pelk_ansi_display::set_text_font(pelk_font& font) { textctrl_->set_font(font); }

void pelk_ansi_display::set_wrapping(int flag) {
  textctrl_->set_wrap_enabled(flag);
  rerender();
}

void pelk_ansi_display::set_scrollbar_shown(int flag) {
  // Reduced to 0 or 1 before the comparison, so that a flag of 4 counts as no change when the
  // scrollbar is already shown.
  flag = flag ? 1 : 0;
  if (flag == scrollbar_shown_) return;
  scrollbar_shown_ = flag;
  resize_internal(true);
}

void pelk_ansi_display::set_frame_enabled(int flag) {
  frame_enabled_ = flag ? 1 : 0;
  resize_internal(true);
}

int pelk_ansi_display::get_thumb_position() const {
  // A thumb read while an update waits sees the text as it is now.
  if (scrollbar_stale_) const_cast<pelk_ansi_display*>(this)->update_scrollbar();
  return scrollbar_->GetThumbPosition();
}

void pelk_ansi_display::set_scrollbar(int position, int range, int page) {
  // Clearing the flag here cancels a queued update: its callback finds nothing left to do.
  scrollbar_stale_ = false;
  pelk_ansi_display_core::set_scrollbar(position, range, page);
  // The page size is passed twice, as the thumb's length and as the step of a page scroll.
  scrollbar_->SetScrollbar(position, page, range, page, true);
}

// Each scrollbar change costs the toolkit a round of signals; a flood adds
// text many times between two frames, and the scrollbar shows only the last.
// The first text after a paint updates it at once, so that it is drawn in
// the same frame as the text; more text before that frame waits for the
// event loop's next turn.
void pelk_ansi_display::scrollbar_stale() {
  if (!textctrl_->repaint_pending()) {
    update_scrollbar();
    return;
  }
  // While the flag is set a callback is already queued, so further text adds none.
  if (scrollbar_stale_) return;
  scrollbar_stale_ = true;
  // The toolkit drops a window's pending calls when it is destroyed, so the captured pointer does
  // not outlive the display.
  CallAfter([this] {
    if (scrollbar_stale_) update_scrollbar();
  });
}

void pelk_ansi_display::repaint_all() {
  // Frame and text are separate windows, and each needs its own request.
  request_repaint();
  textctrl_->request_repaint();
}

void pelk_ansi_display::repaint_status_bar() { host_.repaint_status_bar(); }

void pelk_ansi_display::return_focus() {
  if (!host_.transfer_focus_main()) SetFocus();
}

void pelk_ansi_display::on_scroll_event(wxScrollEvent& event) { on_scroll(event.GetPosition()); }

void pelk_ansi_display::on_wheel(wxMouseEvent& event) {
  int rotation = event.GetWheelRotation();
  // Just the sign of the rotation counts: 120 and 240 both move three lines.
  if (rotation > 0) {
    stop_following();
    scroll_back_lines(3);
  } else if (rotation < 0) {
    stop_following();
    scroll_forward_lines(3);
  }
}

void pelk_ansi_display::on_set_focus(wxFocusEvent& event) {
  if (!host_.transfer_focus_main()) event.Skip();
}
