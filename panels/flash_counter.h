// The blink counter of a flashing button: a number of toggles, one per
// period, advanced by the animation tick.
#pragma once

struct pelk_flash_counter {
  int last_shown = 0;
  int remaining = 0;
  int accumulated_ms = 0;
  int period_ms = 200;

  // 16 toggles of 200 ms from now (a running flash restarts).
  void start() {
    last_shown = 0;
    remaining = 16;
    accumulated_ms = 0;
    period_ms = 200;
  }
  bool running() const { return remaining > 0; }
  // Adds ms; each full period costs one toggle. A single step of a whole
  // period or more drops the remainder instead of catching up.
  void advance(int ms) {
    if (remaining <= 0) return;
    accumulated_ms += ms;
    if (accumulated_ms >= period_ms) {
      if (ms >= period_ms) accumulated_ms = 0;
      else accumulated_ms -= period_ms;
      remaining -= 1;
    }
  }
  // True when remaining differs from the count last shown; records it.
  bool take_changed() {
    bool changed = remaining != last_shown;
    last_shown = remaining;
    return changed;
  }
};
