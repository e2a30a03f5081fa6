/*
 * Turns map payloads into a painted bitmap and a sliding view. A payload goes through display_map,
 * which either decodes it into grid_ and repaints map_, or copies it into a ring of waiting maps.
 * Timer ticks enter at animation_step, which shrinks the offsets towards zero and, once nothing
 * moves, takes the next waiting map. Both paths meet in display_socket_data, so a queued map
 * starts its slide like a fresh one. The mouse part maps a point to a zone and keeps only hover
 * state, separate from the animation.
 */
#include "panels/automap_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "panels/automap_terrain.h"
#include "support/debug_log.h"
#include "support/strings.h"

// The 1 by 1 bitmap is a placeholder: set_scale finds the wrong size and makes the real one. Each
// queue slot has one byte beyond max_payload for a terminating zero.
pelk_automap_core::pelk_automap_core(int scale)
    : map_(1, 1), queue_storage_(size_t(queue_capacity) * (max_payload + 1)) {
  set_scale(scale);
}

void pelk_automap_core::set_scale(int s) {
  scale_ = std::max(min_scale, std::min(max_scale, s));
  const int side = automap_map_side(scale_);
  // The bitmap is replaced only when its side or device scale differs; rebuild repaints it in
  // either case.
  if (map_.GetWidth() != side || map_.GetHeight() != side || map_.scale() != device_scale_)
    map_ = pelk_bitmap(side, side, device_scale_);
  compute_arrows();
  rebuild();
}

void pelk_automap_core::set_device_scale(int device_scale) {
  device_scale = std::clamp(device_scale, 1, pelk_bitmap::max_scale);
  if (device_scale == device_scale_) return;
  device_scale_ = device_scale;
  // Passing the unchanged scale is enough, because set_scale compares map_.scale() with the new
  // device scale and replaces the bitmap.
  set_scale(scale_);
}

// Needed after a change of grid, scale or connection. Ticks that only move the offsets do without
// it.
void pelk_automap_core::rebuild() { paint_map(grid_, scale_, connected_, map_); }

void pelk_automap_core::set_connected(bool connected) {
  if (connected == connected_) return;
  connected_ = connected;
  rebuild();
}

// --- maps and the queue ----------------------------------------------------------

void pelk_automap_core::display_map(const char* payload, int length) {
  // Maps are shown in arrival order: one that comes while older ones wait
  // goes behind them, so the view never ends on a stale room.
  if (animation_running() || queue_count_ > 0) {
    queue_socket_data(payload, length);
    return;
  }
  display_socket_data(payload, length);
}

void pelk_automap_core::display_socket_data(const char* payload, int length) {
  grid_.clear();
  const pelk_automap_header header = pelk_decode_automap(payload, length, grid_);
  if (header.effect == PELK_EFFECT_GROW) {
    // Growing counts 1 up to 9 and then resets to 0, shrinking counts 9 down to 0, so either
    // effect lasts nine ticks.
    square_count_ = 1;
    square_direction_ = 1;
  } else if (header.effect == PELK_EFFECT_SHRINK) {
    square_count_ = 9;
    square_direction_ = 2;
  }
  rebuild();
  int dx = 0, dy = 0;
  if (pelk_automap_move_step(header.move, &dx, &dy)) {
    // One room is two lattice units.
    offset_x_ = 2 * dx * scale_;
    offset_y_ = 2 * dy * scale_;
  }
  // An empty payload starts nothing, unless maps wait behind it.
  animating_ = header.move != 0 || queue_count_ > 0;
}

void pelk_automap_core::queue_socket_data(const char* payload, int length) {
  // Null or negative input becomes an empty payload that still takes a slot.
  if (!payload || length < 0) length = 0;
  if (length > max_payload) {
    if (debug_level >= 2) debug_log("queue_socket_data() - automap too big, got len %d.\n", length);
    length = max_payload;
  }
  if (queue_count_ == queue_capacity) {
    if (debug_level >= 2)
      debug_log(
          "Warning in pelk_automap_renderer::queue_socket_data() - %d maps waiting, dropping the oldest.\n",
          queue_count_);
    // Dropping the oldest frees the slot the new map then gets: with head 5 and 32 waiting, head
    // becomes 6, the count 31, and (6 + 31) % 32 is 5.
    queue_head_ = (queue_head_ + 1) % queue_capacity;
    --queue_count_;
  }
  const int slot = (queue_head_ + queue_count_) % queue_capacity;
  char* copy = &queue_storage_[size_t(slot) * (max_payload + 1)];
  if (length > 0) memcpy(copy, payload, size_t(length));
  copy[length] = 0;
  queue_length_[slot] = length;
  ++queue_count_;
  // Whatever waits is taken by the animation.
  animating_ = true;
}

bool pelk_automap_core::walk_failed(const char* payload) {
  // A bump never disturbs a running slide or delays waiting maps; it is simply ignored then.
  if (!payload || animation_running() || queue_count_ > 0) return false;
  int direction = 0;
  if (!parse_int(payload, &direction) || direction < 0 || direction > 7) return false;
  static const int steps[8][2] = {{0, 1},  {-1, 0},  {0, -1}, {1, 0},
                                  {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
  // Two thirds of a room towards the wall; the slide brings it back.
  offset_x_ = steps[direction][0] * scale_ * -2 / 3;
  // Integer division comes last and truncates: at scale 11 a step of 1 gives -22 / 3 = -7. Even at
  // scale 5 the result is 3 pixels, so a bump always has something to slide back.
  offset_y_ = steps[direction][1] * scale_ * -2 / 3;
  animating_ = true;
  return true;
}

// Scale, connection and hover state survive; only map and animation state is reset.
void pelk_automap_core::clear_map() {
  grid_.clear();
  queue_head_ = 0;
  queue_count_ = 0;
  // A disconnect in the middle of a slide must not leave an offset behind:
  // with one, every later map would be queued and never shown.
  offset_x_ = 0;
  offset_y_ = 0;
  square_count_ = 0;
  square_direction_ = 0;
  scroll_speed_ = 0;
  animating_ = false;
  exits_ = 0;
  rebuild();
}

// --- scale --------------------------------------------------------------------------

void pelk_automap_core::set_map_size(int n) { set_scale(n | 1); }
// Steps of two keep an odd scale odd, and both limits, 5 and 41, are odd too.
void pelk_automap_core::increase_map_size() { set_scale(scale_ + 2); }
void pelk_automap_core::decrease_map_size() { set_scale(scale_ - 2); }

// --- animation --------------------------------------------------------------------------

namespace {

// Stops exactly at 0 instead of overshooting, since animation_running tests the offsets for
// nonzero.
int toward_zero(int v, int step) {
  if (v > 0) return v > step ? v - step : 0;
  if (v < 0) return -v > step ? v + step : 0;
  return 0;
}

}  // namespace

bool pelk_automap_core::animation_step(int r) {
  if (!animating_) return false;
  // The random r evens out the lost fraction: at scale 11, r = 0 gives 2 pixels and 1..3 give 3,
  // on average 11 / 4. A room of 2 * scale pixels thus takes about eight ticks at any scale while
  // scroll_speed_ is 0.
  const int step = std::max(1, ((r + scale_) >> 2) + scroll_speed_);
  offset_x_ = toward_zero(offset_x_, step);
  offset_y_ = toward_zero(offset_y_, step);
  if (square_count_ != 0) {
    if (square_direction_ == 1) {
      if (++square_count_ > 9) square_count_ = 0;
    } else {
      --square_count_;
    }
  }
  if (animation_running()) return true;
  if (queue_count_ == 0) {
    // The extra speed fades by one per finished run, so it can carry over into the next slide.
    scroll_speed_ = std::max(0, scroll_speed_ - 1);
    animating_ = false;
    return true;
  }
  // The map leaves the queue before it is shown, so display_socket_data sees only the maps still
  // behind it when it sets animating_. Nothing is queued during that call, so the slot's bytes
  // stay intact.
  const int slot = queue_head_;
  queue_head_ = (queue_head_ + 1) % queue_capacity;
  --queue_count_;
  display_socket_data(&queue_storage_[size_t(slot) * (max_payload + 1)], queue_length_[slot]);
  // Catch up when maps arrive faster than they can slide.
  if (queue_count_ >= 2) ++scroll_speed_;
  else if (queue_count_ == 1 && scroll_speed_ >= 2) --scroll_speed_;
  return true;
}

// --- mouse --------------------------------------------------------------------------------

int pelk_automap_core::zone_at(int px, int py) const {
  const int v = view_size();
  // The corners are tested first and so win over southeast and northeast. At scale 11 the view is
  // 201 pixels wide: x from 168 with y from 168 is down, with y up to 32 is up.
  if (px >= 84 * v / 100 && py >= 84 * v / 100) return 9;
  if (px >= 84 * v / 100 && py <= 16 * v / 100) return 10;
  const int dx = px - v / 2, dy = py - v / 2;
  const int box = scale_ + 1;
  if (dx >= -box && dx <= box && dy >= -box && dy <= box) return 0;
  // The 0.001 avoids a division by zero straight above or below the centre. The result covers 0 to
  // 90 degrees; the signs of dx and dy then unfold it to a full circle, clockwise from east
  // because y grows downwards.
  const double radians = std::atan(std::fabs(double(dy) / (double(dx) + 0.001)));
  int angle = int(std::floor(radians * (360.0 / 6.2832) + 0.5));
  if (dx < 0 && dy >= 0) angle = 180 - angle;
  else if (dx < 0 && dy < 0) angle = 180 + angle;
  else if (dx >= 0 && dy < 0) angle = 360 - angle;
  // Adding 22 centres each 45 degree sector on its direction: 90 gives 112 / 45 = 2, zone 3,
  // south. From 338 degrees on k is 8, which wraps to east.
  const int k = (angle + 22) / 45;
  return k < 8 ? k + 1 : 1;
}

const char* pelk_automap_core::zone_command(int zone) {
  // The order must match the numbers zone_at returns.
  static const char* const words[zone_count] = {nullptr,     "east", "southeast", "south",
                                                "southwest", "west", "northwest", "north",
                                                "northeast", "down", "up"};
  if (zone < 1 || zone >= zone_count) return nullptr;
  return words[zone];
}

bool pelk_automap_core::mouse_enter() {
  const bool changed = !hovered_ || hover_zone_ != 0;
  hovered_ = true;
  // The zone stays at the centre until the first mouse_move supplies a position.
  hover_zone_ = 0;
  return changed;
}

bool pelk_automap_core::mouse_leave() {
  const bool changed = hovered_ || hover_zone_ != 0;
  hovered_ = false;
  hover_zone_ = 0;
  return changed;
}

bool pelk_automap_core::mouse_move(int px, int py) {
  const int zone = zone_at(px, py);
  // Motion without an enter event (the pointer was already there when the
  // window appeared) still counts as hovering.
  const bool changed = zone != hover_zone_ || !hovered_;
  hovered_ = true;
  hover_zone_ = zone;
  return changed;
}
