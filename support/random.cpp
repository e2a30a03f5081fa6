#include "support/random.h"

namespace {

constexpr uint32_t lcg_multiplier = 1664525u;
constexpr uint32_t lcg_increment = 1013904223u;
constexpr uint64_t mwc_multiplier = 809430660u;

}  // namespace

pelk_random app_random;
pelk_random background_random;

void pelk_random::init() {
  uint32_t a = 123456789u;
  for (int i = 0; i < lag; i++) {
    saved_table_[i] = table_[i] = a;
    a = a * lcg_multiplier + lcg_increment;
  }
  saved_carry_ = carry_ = 362436u;
  index_ = saved_index_ = 0;
}

uint32_t pelk_random::next() {
  uint64_t t = mwc_multiplier * table_[index_] + carry_;
  carry_ = static_cast<uint32_t>(t >> 32);
  table_[index_] = static_cast<uint32_t>(t);
  index_ = (index_ + 1) % lag;
  return static_cast<uint32_t>(t);
}

void pelk_random::mix_in(uint32_t x) {
  for (int i = 0; i < lag; i++) {
    x = x * lcg_multiplier + lcg_increment;
    table_[i] ^= x;
  }
  for (int i = 0; i < lag; i++) next();
}

void pelk_random::save() {
  for (int i = 0; i < lag; i++) saved_table_[i] = table_[i];
  saved_index_ = index_;
  saved_carry_ = carry_;
}

void pelk_random::rewind() {
  for (int i = 0; i < lag; i++) table_[i] = saved_table_[i];
  index_ = saved_index_;
  carry_ = saved_carry_;
}

void pelk_random::seed(uint32_t a) {
  init();
  mix_in(a);
  save();
}

void pelk_random::seed(uint32_t a, uint32_t b) {
  init();
  mix_in(a);
  mix_in(b);
  save();
}

void pelk_random::seed(uint32_t a, uint32_t b, uint32_t c) {
  init();
  mix_in(a);
  mix_in(b);
  mix_in(c);
  save();
}

int pelk_random::range(int n) {
  int32_t h = static_cast<int32_t>(next() >> 16);
  if (n <= 10000) {
    // Same as the 32-bit product for 0 < n <= 10,000; widened so a negative
    // n cannot overflow.
    return static_cast<int>((static_cast<int64_t>(n) * h) / 65536 + 1);
  }
  uint32_t v = static_cast<uint32_t>(h) ^ next();
  return static_cast<int>(static_cast<double>(n) * v / 1024 / 1024 / 1024 / 4) + 1;
}

int pelk_random::below(int n) {
  // Widened: the product of a 16-bit value and a large n would overflow
  // 32 bits, and the shift of the 64-bit product gives the same result
  // wherever the 32-bit one is defined.
  int64_t low = static_cast<int64_t>(next() & 0xFFFFu);
  return static_cast<int>((low * n) >> 16);
}

double pelk_random::unit() { return static_cast<double>(next() >> 1) / 2147483648.0; }

int pelk_random::dice(int count, int sides) {
  if (count > 500 || count <= 0) return 0;
  int64_t sum = 0;
  for (int i = 0; i < count; i++) sum += range(sides);
  return sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

uint32_t random_next() { return app_random.next(); }
int random_below(int n) { return app_random.below(n); }
float random_unit() {
  // Values just below 1 round up to 1.0f in single precision; keep [0, 1).
  float f = static_cast<float>(app_random.unit());
  return f < 1.0f ? f : 0.99999994f;
}
void random_seed_at_startup(uint32_t seconds) { app_random.mix_in(seconds); }

uint32_t background_random_next() { return background_random.next(); }
void background_random_rekey(uint32_t key) {
  background_random.rewind();
  background_random.mix_in(key);
}
