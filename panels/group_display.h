// The group display ("main group display"): the window around pelk_group.
// It sits in the frame's side column or floats over the main scrollback
// (overlay), sizes itself to its members and shows itself by the setting
// group_status_display.
#pragma once

#include <functional>

#include "panels/embedded_window.h"
#include "panels/group_rows.h"

class pelk_group_display : public pelk_embedded_window {
 public:
  explicit pelk_group_display(wxWindow* parent);

  // Hidden and empty.
  virtual void reset_display();

  // A "group" record. style: group_status_display (0 hides the display);
  // keep_bottom: the bottom edge stays put while the height changes (the
  // "Left Bottom" layout). Returns whether the height changed.
  bool update_group(const char* payload, int style, bool keep_bottom);

  // PELK_GROUP_COLUMN or PELK_GROUP_OVERLAY.
  void set_placement(int mode);
  int placement() const { return placement_; }
  // style: group_status_display; inverted: group_status_inverted_bars.
  // Repaints when either changes.
  void set_options(int style, int inverted);
  // The height its members need, at most the height of its parent's client
  // area (a long list cannot outgrow the screen).
  int preferred_height() const;
  bool is_empty() const { return group_.empty(); }
  const pelk_group& group() const { return group_; }

  // Where the keyboard focus goes when the panel gets it (the input line).
  void set_focus_handler(std::function<void(wxWindow*)> handler) {
    focus_handler_ = std::move(handler);
  }
  wxString current_tooltip() const;

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  // Drawn in window pixels at the screen's device pixels.
  int drawing_scale() const override { return pelk_content_scale(*this); }

 private:
  void on_motion(wxMouseEvent& event);
  void on_focus(wxFocusEvent& event);
  // Sets this window's height to the preferred one; true when it changed.
  bool fit_height(bool keep_bottom);

  pelk_group group_;
  int placement_ = PELK_GROUP_COLUMN;
  int style_ = 1;
  int inverted_ = 0;
  int tooltip_row_ = -1;
  std::function<void(wxWindow*)> focus_handler_;
};
