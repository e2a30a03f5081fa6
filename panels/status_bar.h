// The status bar ("main status bar") at the bottom of the frame: the
// window around pelk_status_bar_core, with the sky bar (pelk_sky_bar, the
// window around pelk_sky) as its child.
#pragma once

#include <functional>

#include "panels/sky.h"
#include "panels/status_bar_core.h"
#include "panels/status_display.h"

class pelk_sky_bar : public pelk_embedded_window {
 public:
  explicit pelk_sky_bar(wxWindow* parent);

  // A new state: the tooltip follows, and the sky repaints when it changed.
  void set_state(const pelk_sky_state& state);
  const pelk_sky& sky() const { return sky_; }
  wxString current_tooltip() const;

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  // Drawn in window pixels at the screen's device pixels.
  int drawing_scale() const override { return pelk_content_scale(*this); }

 private:
  pelk_sky sky_;
};

class pelk_status_bar : public pelk_status_display_base {
 public:
  explicit pelk_status_bar(wxWindow* parent);

  // No pings, time or icons; hidden; the sky bar shown by sky_enabled.
  void reset_display() override;
  // The setting sky_bar, used by reset_display.
  void set_sky_enabled(int on) { sky_enabled_ = on ? 1 : 0; }
  void show_sky(bool shown);

  // A ping reply after ms milliseconds.
  void update_ping(int64_t ms);
  // "skystate" and "icons"; each repaints only what changed.
  void update_sky_display(const char* payload);
  void set_icons(const char* payload);

  // following(): whether the main display follows new text; follow():
  // make it follow (a click on the lock).
  void set_follow_handlers(std::function<bool()> following, std::function<void()> follow);
  // The main display's scroll lock changed: the lock icon follows.
  void following_changed();

  pelk_sky_bar* sky_bar() { return sky_; }
  const pelk_status_bar_core& core() const { return core_; }
  wxString current_tooltip() const;

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;

 private:
  bool following() const { return following_ ? following_() : true; }
  void on_motion(wxMouseEvent& event);
  void on_left_down(wxMouseEvent& event);

  pelk_status_bar_core core_;
  pelk_sky_bar* sky_ = nullptr;
  int sky_enabled_ = 1;
  bool lock_shown_ = false;
  std::function<bool()> following_;
  std::function<void()> follow_;
};
