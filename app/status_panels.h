// The main frame's vitals display, group display and status bar (with the
// sky): their creation, the records the protocol hands over, the settings'
// show and hide requests, login and disconnect, and their part of the
// layout.
#pragma once

#include <cstdint>

class wxWindow;
class KxConfig;
class pelk_display_target;
class pelk_frame_host;
class pelk_group_display;
class pelk_status_bar;
class pelk_status_display;
struct pelk_frame_windows;
struct pelk_layout;
struct pelk_layout_panels;

class pelk_status_panels {
 public:
  pelk_status_panels(wxWindow& frame, KxConfig& config, pelk_frame_host& host,
                     const pelk_frame_windows& windows, pelk_display_target& main_target);

  // Group display (an overlay of the main display in the "Embedded"
  // layout), vitals display and status bar, all hidden at first.
  void create();
  // Over the scrollback in the "Embedded" layout, in the left column in
  // the other two.
  void place_group_display();
  void fill_layout_panels(pelk_layout_panels* panels) const;
  void apply_layout(const pelk_layout& layout);
  // Login: status bar, sky and vitals shown by their settings; the
  // connection's end resets all three.
  void login();
  void reset();
  // Drawn again with the current fonts and themes.
  void redraw();
  // The group's options again (Bar Invert turns its bars at once).
  void repaint_group_display();

  // --- records ------------------------------------------------------------------
  void show_ping(int64_t milliseconds);
  void update_vitals(const char* payload);
  void update_enemy(const char* payload);
  void update_experience(const char* payload);
  void update_group(const char* payload);
  void update_sky(const char* payload);
  void set_icons(const char* payload);
  void flash_vitals();

  // --- settings -----------------------------------------------------------------
  void show_status_bar(bool shown);
  void show_sky_bar(bool shown);
  void set_vitals_bars(bool hp, bool exp, bool enemy);
  void show_vitals_display(bool shown);
  void hide_group_display();

  pelk_status_display* status_display() const { return status_display_; }
  pelk_group_display* group_display() const { return group_display_; }
  pelk_status_bar* status_bar() const { return status_bar_; }

 private:
  wxWindow& frame_;
  KxConfig& config_;
  pelk_frame_host& host_;
  const pelk_frame_windows& windows_;
  pelk_display_target& main_target_;
  // Child windows of the frame (the group display of the main display in
  // the "Embedded" layout); null until created.
  pelk_group_display* group_display_ = nullptr;
  pelk_status_display* status_display_ = nullptr;
  pelk_status_bar* status_bar_ = nullptr;
};
