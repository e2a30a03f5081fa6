// Everything the automap renderer does that needs no window: the decoded
// lattice and its painted map bitmap, the scale, the sliding animation with
// its queue of waiting maps, the wall-bump jolt, the square effect, the
// mouse zones, and painting the visible view (map, player marker, direction
// overlay). pelk_automap_renderer is a thin window around it.
#pragma once

#include <vector>

#include "panels/automap_grid.h"
#include "panels/bitmap.h"

class pelk_glyph_set;

class pelk_automap_core {
 public:
  static constexpr int min_scale = 5;
  // Keeps the map bitmap (23 s + 1 pixels a side) under a megapixel (at a
  // scaled screen's device pixels, that times the device scale squared).
  static constexpr int max_scale = 41;
  // A queued payload is cut to this many bytes.
  static constexpr int max_payload = 4079;
  // Maps waiting behind a running slide; each is a full snapshot, so when
  // more arrive the oldest is dropped.
  static constexpr int queue_capacity = 32;

  // Mouse zones: 0 the centre (no action), 1..8 east, southeast, south,
  // southwest, west, northwest, north, northeast, 9 down, 10 up.
  static constexpr int zone_count = 11;

  explicit pelk_automap_core(int scale);

  // The map is painted only while connected; a change repaints it.
  void set_connected(bool connected);
  bool connected() const { return connected_; }

  // "map": queued while a slide runs or maps wait, otherwise shown at once.
  void display_map(const char* payload, int length);
  // Decodes and shows a payload now and starts the slide of its move.
  void display_socket_data(const char* payload, int length);
  // Appends a copy (cut to max_payload bytes, logged) to the queue.
  void queue_socket_data(const char* payload, int length);
  // "walkfail": true when the view jolted towards the wall (the caller
  // plays the bump); false when ignored.
  bool walk_failed(const char* payload);
  // The current room's exits (the "dirs" bits).
  void set_exits(int bits) { exits_ = bits; }
  int exits() const { return exits_; }

  // s = n | 1, within min_scale..max_scale.
  void set_map_size(int n);
  void increase_map_size();
  void decrease_map_size();
  int scale() const { return scale_; }
  // The square view: 18 s + 3 pixels a side.
  int view_size() const { return 18 * scale_ + 3; }
  // Device pixels per pixel of the view it paints into: the map bitmap is
  // made at that many, so the copy to the view needs no resizing.
  void set_device_scale(int device_scale);
  int device_scale() const { return device_scale_; }
  // Disconnect: empty lattice, no queue, no slide, no effect, no exits.
  void clear_map();

  // A scroll offset or the square effect is still moving.
  bool animation_running() const { return offset_x_ != 0 || offset_y_ != 0 || square_count_ != 0; }
  bool animating() const { return animating_; }
  // One timer tick; r is a uniformly random 0..3. True when the view changed.
  bool animation_step(int r);

  int zone_at(int px, int py) const;
  // The command word of zones 1..10, null for 0 and anything else.
  static const char* zone_command(int zone);
  // Hover bookkeeping; each returns true when the view must repaint.
  bool mouse_enter();
  bool mouse_leave();
  bool mouse_move(int px, int py);
  bool hovered() const { return hovered_; }
  int hover_zone() const { return hover_zone_; }

  // The visible view into out (view_size() square).
  void paint_view(pelk_bitmap& out, const pelk_glyph_set* label_font) const;

  const pelk_automap_grid& grid() const { return grid_; }
  const pelk_bitmap& map_bitmap() const { return map_; }
  int offset_x() const { return offset_x_; }
  int offset_y() const { return offset_y_; }
  int scroll_speed() const { return scroll_speed_; }
  int square_count() const { return square_count_; }
  int square_direction() const { return square_direction_; }
  int queued() const { return queue_count_; }

 private:
  struct arrow {
    int x, y;
    int zone;
    int exit_bit;
    const char* label;
    pelk_bitmap::point points[7];
  };

  void set_scale(int s);
  void rebuild();
  void compute_arrows();
  void paint_overlay(pelk_bitmap& out, const pelk_glyph_set* font) const;

  pelk_automap_grid grid_;
  pelk_bitmap map_;
  int scale_ = 11;
  int device_scale_ = 1;
  bool connected_ = false;
  int offset_x_ = 0;
  int offset_y_ = 0;
  int scroll_speed_ = 0;
  bool animating_ = false;
  int square_count_ = 0;
  int square_direction_ = 0;
  int exits_ = 0;
  bool hovered_ = false;
  int hover_zone_ = 0;
  arrow arrows_[10];

  // The queue: a ring of fixed slots allocated once.
  std::vector<char> queue_storage_;
  int queue_length_[queue_capacity] = {};
  int queue_head_ = 0;
  int queue_count_ = 0;
};

// The automap display's title band and frame over a whole w by h panel:
// "  Map  " offline, "Combat!" in combat, otherwise the area name.
void paint_automap_title(pelk_bitmap& b, const pelk_glyph_set* font, bool connected, bool combat,
                         const char* area, pelk_color frame);
