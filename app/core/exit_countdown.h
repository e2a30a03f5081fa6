// The orderly shutdown of the main frame, counted in main-timer ticks: a
// request starts the count, the tick that brings it to 1 saves and closes
// the frame, and should the frame still be there when it reaches 0 (a
// saturated event loop that never destroyed it), the process ends.
#pragma once

enum pelk_exit_step {
  PELK_EXIT_WAIT,     // nothing to do on this tick
  PELK_EXIT_ORDERLY,  // stop audio, save, stop the timers, destroy the frame
  PELK_EXIT_FORCED,   // end the process now
};

class pelk_exit_countdown {
 public:
  static constexpr int ticks = 10;

  // (Re)starts the count; a request while counting starts it over.
  void request() { remaining_ = ticks; }
  // One main-timer tick.
  pelk_exit_step tick();
  // 0 when no exit was asked for.
  int remaining() const { return remaining_; }
  bool running() const { return remaining_ > 0; }
  // The close that follows the orderly step is the frame's own: it is not
  // asked about again.
  bool closing() const { return remaining_ == 1; }

 private:
  int remaining_ = 0;
};
