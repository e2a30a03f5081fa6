// The main scrollback: a display that keeps the docked automap and the
// group display as overlays in its top-right corner, each shown whole, and
// wraps its text short of them.
#pragma once

#include "display/ansi_display.h"
#include "display/display_host.h"

class pelk_main_window : public pelk_ansi_display {
 public:
  // layout gives the scrollbar setting and the overlay rules; both hosts
  // must outlive the window.
  pelk_main_window(wxWindow* parent, pelk_display_host& host, pelk_main_window_host& layout);

  void resize_internal(bool size_changed) override;

  // Overlays are placed only while they are children of the text control
  // (docked); the main window sets them at construction.
  void set_automap_overlay(pelk_embedded_window* overlay) { automap_overlay_ = overlay; }
  void set_group_overlay(pelk_embedded_window* overlay) { group_overlay_ = overlay; }
  pelk_embedded_window* automap_overlay() const { return automap_overlay_; }
  pelk_embedded_window* group_overlay() const { return group_overlay_; }

 protected:
  // With the setting "Split Scrollback" on and room for both parts.
  bool split_allowed() const override;

 private:
  pelk_main_window_host& layout_;
  pelk_embedded_window* automap_overlay_ = nullptr;
  pelk_embedded_window* group_overlay_ = nullptr;
};
