// The scrollback panel: a text control and a scrollbar inside a two-pixel
// frame that turns red while the player has scrolled back and can flash.
// Text, colours and scrolling are the toolkit-free core's
// (display/ansi_display_core.h); this class lays out the children, paints
// the frame and connects the scrollbar and the wheel.
#pragma once

#include <wx/scrolbar.h>

#include "display/ansi_display_core.h"
#include "display/display_host.h"
#include "display/split_layout.h"
#include "display/textctrl.h"
#include "panels/embedded_window.h"

class pelk_font;
class pelk_follow_view;

class pelk_ansi_scrollbar : public wxScrollBar {
 public:
  pelk_ansi_scrollbar(wxWindow* parent, pelk_display_host& host);

 private:
  void on_set_focus(wxFocusEvent& event);

  pelk_display_host& host_;
};

class pelk_ansi_display : public pelk_embedded_window, public pelk_ansi_display_core {
 public:
  // host is what the display and its text control ask of the program
  // around them (display/display_host.h); it must outlive the display.
  pelk_ansi_display(wxWindow* parent, pelk_display_host& host, wxWindowID id = wxID_ANY,
                    const wxString& name = wxPanelNameStr);
  ~pelk_ansi_display() override;

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  int animation_callback(int elapsed_ms) override;

  // The frame blinks white and black 16 times, 200 ms each.
  void flash_frame();
  // The text control's font, then colours reapplied, scrollbar and repaint.
  void set_font(pelk_font& font);
  // The text control's font only.
  void set_text_font(pelk_font& font);
  // Wrapping on or off, then the text is rebuilt.
  void set_wrapping(int flag);
  void set_scrollbar_shown(int flag);
  void set_frame_enabled(int flag);
  int is_scrollbar_shown() const { return scrollbar_shown_; }
  int is_frame_enabled() const { return frame_enabled_; }
  int get_thumb_position() const override;

  pelk_textctrl* text_control() const { return textctrl_; }
  pelk_ansi_scrollbar* scrollbar() const { return scrollbar_; }
  // The lower part of the split view (none before the first split).
  pelk_follow_view* follow_view() const { return follow_view_; }
  // Pixels between the two parts of a split: their frames' edges.
  static constexpr int split_gap = 4;
  // The frame colours last painted (tests): inner and outer.
  pelk_color frame_inner() const { return frame_inner_; }
  pelk_color frame_outer() const { return frame_outer_; }

 protected:
  void set_scrollbar(int position, int range, int page) override;
  void scrollbar_stale() override;
  void repaint_all() override;
  void repaint_status_bar() override;
  void return_focus() override;
  // Width of the scrollbar as the layout counts it.
  int scrollbar_width() const;
  void split_changed() override;
  int split_lower_lines() const override;
  // Height the text has inside the frame when the display is whole, and
  // the parts a split would make of it.
  int text_area_height() const;
  pelk_split_layout split_geometry() const;

  pelk_display_host& host_;
  pelk_textctrl* textctrl_;
  pelk_ansi_scrollbar* scrollbar_ = nullptr;
  int scrollbar_shown_ = 1;
  int frame_enabled_ = 1;

 private:
  static pelk_textctrl* make_text(pelk_ansi_display* self, pelk_display_host& host);
  // Places the text control, and the lower part while split.
  void place_text();

  pelk_follow_view* follow_view_ = nullptr;
  void on_scroll_event(wxScrollEvent& event);
  void on_wheel(wxMouseEvent& event);
  void on_set_focus(wxFocusEvent& event);

  // A scrollbar update is queued for the event loop (scrollbar_stale).
  bool scrollbar_stale_ = false;
  pelk_color frame_inner_{128, 128, 128};
  pelk_color frame_outer_{255, 255, 255};
};
