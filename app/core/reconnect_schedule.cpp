/*
 * Tracks one series of reconnect attempts: connection_ended() starts a wait, tick() ends it with
 * CONNECT, and the outcome comes back through connected() or connection_ended(). The failure count
 * sets both the delay and the point of giving up.
 */
#include "app/core/reconnect_schedule.h"

int pelk_reconnect_schedule::delay_s() const {
  int delay = first_delay_s;
  // Four failures give 32 s; a fifth gives 64, cut to 60. Stopping at the limit also keeps the
  // doubling from overflowing.
  for (int i = 0; i < failures_ && delay < longest_delay_s; ++i) delay *= 2;
  return delay < longest_delay_s ? delay : longest_delay_s;
}

pelk_reconnect_schedule::event pelk_reconnect_schedule::wait(int64_t now_ms) {
  waiting_ = true;
  due_ms_ = now_ms + (int64_t)delay_s() * 1000;
  return WAITING;
}

pelk_reconnect_schedule::event pelk_reconnect_schedule::connection_ended(pelk_connection_end why,
                                                                         bool automatic,
                                                                         int64_t now_ms) {
  // Must be read before the two flags are cleared below.
  const bool ours = attempting_ || on_probation_;
  attempting_ = false;
  on_probation_ = false;
  if (!automatic || why == PELK_END_REQUESTED || why == PELK_END_REFUSED) {
    waiting_ = false;
    failures_ = 0;
    return NOTHING;
  }
  if (why == PELK_END_DROPPED) {
    // A drop after a connection that worked begins a new series; one that
    // never got past the connect counts as a failed attempt.
    if (!ours) failures_ = 0;
    else ++failures_;
  } else if (ours) {
    ++failures_;
  } else {
    // A connect the player started that failed: no series to continue.
    return NOTHING;
  }
  // The tenth failure in a row ends the series instead of starting another wait.
  if (failures_ >= max_failures) {
    waiting_ = false;
    failures_ = 0;
    return GAVE_UP;
  }
  return wait(now_ms);
}

void pelk_reconnect_schedule::connected() {
  on_probation_ = attempting_ || failures_ > 0;
  attempting_ = false;
}

void pelk_reconnect_schedule::settled() {
  on_probation_ = false;
  failures_ = 0;
}

bool pelk_reconnect_schedule::stop() {
  const bool was = waiting_;
  waiting_ = false;
  attempting_ = false;
  on_probation_ = false;
  failures_ = 0;
  return was;
}

pelk_reconnect_schedule::event pelk_reconnect_schedule::tick(int64_t now_ms) {
  if (!waiting_ || now_ms < due_ms_) return NOTHING;
  // Cleared so that each wait yields CONNECT once; attempting_ then lets a failure count towards
  // the series.
  waiting_ = false;
  attempting_ = true;
  return CONNECT;
}
