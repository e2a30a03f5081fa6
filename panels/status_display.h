// The vitals display ("main status display"): the window around
// pelk_vitals, and pelk_status_display_base, the base it shares with the
// status bar (a border of selectable edges that can flash).
#pragma once

#include <functional>

#include "panels/embedded_window.h"
#include "panels/vitals.h"

class pelk_status_display_base : public pelk_embedded_window {
 public:
  pelk_status_display_base(wxWindow* parent, const wxString& name);

  // Edges as pelk_border_edge; repaints when they change.
  void set_border_flags(int flags);
  int border_flags() const { return border_flags_; }

  // Back to the state after a disconnect (and hidden).
  virtual void reset_display() = 0;

  // Advances the border flash; repaints when it toggles.
  int animation_callback(int elapsed_ms) override;
  // Drawn in window pixels at the screen's device pixels.
  int drawing_scale() const override { return pelk_content_scale(*this); }

  // Where the keyboard focus goes when the panel gets it (the input line).
  void set_focus_handler(std::function<void(wxWindow*)> handler) {
    focus_handler_ = std::move(handler);
  }

 protected:
  // Sets the tooltip text (null removes it), touching the toolkit only when
  // it changes.
  void show_tooltip(const char* text);

  int border_flags_ = 0;

 private:
  void on_focus(wxFocusEvent& event);

  std::function<void(wxWindow*)> focus_handler_;
  const char* tooltip_ = nullptr;
};

class pelk_status_display : public pelk_status_display_base {
 public:
  explicit pelk_status_display(wxWindow* parent);

  void reset_display() override;

  // The three records; each repaints only when something shown changed.
  void update_vitals(const char* payload);
  void update_enemy(const char* payload, int enemy_hpbar_enable, int hpbar_enable, int exp_display);
  void update_experience(const char* payload, int exp_display);
  // Which groups are shown (the settings hpbar_enable, exp_display and
  // enemy_hpbar_enable); lays out again when they change.
  void set_switches(int show_vitals, int show_experience, int show_enemy);

  const pelk_vitals& vitals() const { return vitals_; }
  // The tooltip now set (empty for none).
  wxString current_tooltip() const;

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;

 private:
  void on_motion(wxMouseEvent& event);

  pelk_vitals vitals_;
};
