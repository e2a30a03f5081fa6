// Server-driven colour flashes of a text display's background: each flash
// fades linearly from its start colour through a list of target colours,
// one animation tick per unit of duration, and overlapping flashes combine
// by taking the brighter value of each component. Fixed storage, no
// allocation: a server can start any number of flashes without growing
// the client.
#pragma once

#include "panels/color.h"

// Six hex digits RRGGBB at the start of text; black (logged) when the text
// is shorter than six characters or they are not all hex digits.
pelk_color GetColorFromHexString(const char* text);

class pelk_color_flash_list {
 public:
  static constexpr int max_flashes = 8;  // the oldest makes room
  static constexpr int max_steps = 16;   // later pairs are ignored
  // Durations are animation ticks of 20 ms; outside 1..max_duration they
  // are brought into it, so no step divides by zero or lasts for hours.
  static constexpr int max_duration = 1500;

  // "START TARGET DURATION [TARGET DURATION]...". Returns the flash's total
  // ticks (each step's duration plus one), or 0 when nothing started (a
  // missing word or a first duration that is not a number, logged).
  int parse(const char* arguments);
  // Advances every flash by one tick and gives the colour to show; false
  // when no flash contributed (the display shows its own background).
  bool current_flash_color(pelk_color* out);
  bool empty() const { return count_ == 0; }
  int count() const { return count_; }
  void clear() { count_ = 0; }

 private:
  struct step {
    pelk_color target;
    int duration;
    int elapsed;
  };
  struct flash {
    pelk_color current;
    step steps[max_steps];
    int first;  // first remaining step
    int count;  // steps stored
  };
  flash flashes_[max_flashes];
  int count_ = 0;
};
