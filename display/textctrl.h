// The scrollback text control: a panel that paints the text buffer into its
// back buffer and turns the toolkit's mouse events into selection,
// wheel scrolling and drag autoscroll. Everything it does to the view goes
// through its owning display (display/ansi_display.h).
#pragma once

#include <string>

#include "display/display_host.h"
#include "display/text_buffer.h"
#include "panels/embedded_window.h"

class pelk_font;
class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxFocusEvent;

class pelk_textctrl : public pelk_embedded_window, public pelk_text_buffer {
 public:
  // Uses the process's main text font when it exists. host gives the
  // settings, the focus rule and the link opener; it must outlive the
  // control.
  pelk_textctrl(wxWindow* parent, pelk_display_host& host);
  ~pelk_textctrl() override;

  // Stores the font, rebuilds the glyph table and relayouts.
  void set_font(pelk_font& font);
  pelk_font* font() const { return font_; }

  // The text is laid out and drawn at the screen's device pixels, with the
  // font rendered at that size; the mouse is met in the window's pixels.
  int buffer_scale() const override { return pelk_content_scale(*this); }

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  int animation_callback(int elapsed_ms) override;

  // The lower part of a split display paints from this buffer too, so it
  // repaints with it. A flood asks after every chunk; the toolkit is asked
  // once per paint.
  void request_repaint() override {
    pelk_embedded_window::request_repaint_once();
    if (follower_ && follower_->IsShown()) follower_->request_repaint();
  }
  void set_follower(pelk_embedded_window* follower) { follower_ = follower; }

 protected:
  void capture_mouse(bool on) override;
  void begin_autoscroll() override;
  void put_on_clipboard(const std::string& text) override;
  void start_flash_animation(int total_ticks) override;

 private:
  void on_mouse(wxMouseEvent& event);
  void on_capture_lost(wxMouseCaptureLostEvent& event);
  void on_set_focus(wxFocusEvent& event);

  pelk_display_host& host_;
  pelk_font* font_ = nullptr;
  pelk_embedded_window* follower_ = nullptr;
  // The scale the glyph metrics were taken at.
  int metrics_scale_ = 1;
};

// The system clipboard, retried for about 3 seconds (300 x 10 ms) while
// another program holds it. get returns 1 with the text, 0 when there is no
// text or the clipboard stayed locked.
void set_clipboard_data(const std::string& text);
int get_clipboard_data(std::string& text);
// The same for the X11 primary selection (what a middle click pastes).
void set_primary_selection(const std::string& text);
int get_primary_selection(std::string& text);
