// The status bar without the toolkit: the ping ring, the time of day, the
// five state icons, the parsing of "skystate" and "icons", the layout of
// the strip and its painting, and the tooltip under a point.
// pelk_status_bar is the window around it; the sky itself is pelk_sky.
#pragma once

#include "panels/bitmap.h"
#include "panels/flash_counter.h"
#include "panels/sky.h"

class pelk_glyph_set;

struct pelk_status_bar_layout {
  int lock_left = 0, lock_right = 0;
  int ping_left = 0, ping_right = 0;
  int time_left = 0, time_right = 0;
  int text_y = 0;
  // The sky bar child.
  int sky_x = 100, sky_y = 1, sky_width = 21, sky_height = 1;
};

// A "skystate" record read; valid is false after a bad number.
struct pelk_sky_record {
  bool valid = false;
  pelk_sky_state state;
  const char* time_text = "";  // points into the payload
};

class pelk_status_bar_core {
 public:
  static constexpr int icon_count = 5;
  static constexpr int ping_samples = 4;
  // Shown pings are kept to what "%5d ms" can show.
  static constexpr int max_ping_ms = 99999;
  static constexpr int time_text_size = 64;
  static constexpr int lock_size = 21;

  pelk_status_bar_core() { reset(); }

  // No pings, no time, no icons.
  void reset();

  // One ping reply; ms is clamped to 0..max_ping_ms.
  void update_ping(int64_t ms);
  int ping_count() const { return ping_count_; }
  int ping_average() const { return ping_average_; }

  // Reads a "skystate" payload; logs the bad-value line when it is bad
  // (a minute outside 0..1439 counts as bad).
  static pelk_sky_record parse_sky(const char* payload);
  // Stores the time text of a valid record and the time colour; true when
  // either changed.
  bool set_time(const char* text);
  const char* time_text() const { return time_text_; }
  pelk_color time_color() const { return time_color_; }

  // "icons": icon i is on when character i is '1'; true when one changed.
  bool set_icons(const char* payload);
  int icon(int i) const { return icons_[i]; }

  void compute_layout(int width, int height, const pelk_glyph_set& font);
  const pelk_status_bar_layout& layout() const { return layout_; }

  // following: the main display follows new text (no lock shown). images:
  // the lock and the five state icons.
  void paint(pelk_bitmap& bitmap, const pelk_glyph_set& font, bool following,
             const pelk_bitmap& lock, const pelk_bitmap* const icons[icon_count], int border_flags,
             const pelk_flash_counter& flash) const;

  // Tooltip at x (null for none), and whether x is on the shown lock.
  const char* tooltip_at(int x, bool following) const;
  bool on_lock(int x, bool following) const;
  static const char* icon_tooltip(int i);

 private:
  int pings_[ping_samples];
  int ping_count_ = 0;
  int ping_next_ = 0;
  int ping_average_ = 0;
  char time_text_[time_text_size];
  pelk_color time_color_;
  int icons_[icon_count];
  pelk_status_bar_layout layout_;
};
