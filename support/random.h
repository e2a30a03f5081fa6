// The program's own pseudo-random generator: a lag-8 multiply-with-carry
// generator whose state can be saved and rewound, so that a key stirred
// into a rewound state always yields the same sequence.
#pragma once

#include <cstdint>

class pelk_random {
 public:
  pelk_random() { init(); }

  // Fills the state from fixed constants.
  void init();
  uint32_t next();
  // Stirs x into the working state.
  void mix_in(uint32_t x);
  void save();
  void rewind();
  // init, mix_in each value, save.
  void seed(uint32_t a);
  void seed(uint32_t a, uint32_t b);
  void seed(uint32_t a, uint32_t b, uint32_t c);

  // 1 to n.
  int range(int n);
  // 0 to n - 1.
  int below(int n);
  // [0, 1).
  double unit();
  // Sum of count throws of range(sides); 0 for count outside 1 to 500.
  int dice(int count, int sides);

  // Working carry, for tests of the first values.
  uint32_t carry() const { return carry_; }

 private:
  static constexpr int lag = 8;
  int index_;
  int saved_index_;
  uint32_t saved_table_[lag];
  uint32_t table_[lag];
  uint32_t saved_carry_;
  uint32_t carry_;
};

// The application generator: every caller that wants fresh randomness.
// Seeded at start-up with the calendar time.
extern pelk_random app_random;
// The background generator: keyed sequences for the window background.
extern pelk_random background_random;

uint32_t random_next();
int random_below(int n);
float random_unit();
void random_seed_at_startup(uint32_t seconds);

uint32_t background_random_next();
// rewind, then mix_in(key): the same key gives the same sequence.
void background_random_rekey(uint32_t key);
