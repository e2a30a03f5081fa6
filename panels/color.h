// A colour as the panels pass it around: three plain ints, copied by value.
#pragma once

#include <cstdint>

struct pelk_color {
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;

  constexpr pelk_color() = default;
  constexpr pelk_color(int32_t red, int32_t green, int32_t blue) : r(red), g(green), b(blue) {}

  constexpr bool operator==(const pelk_color& o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(const pelk_color& o) const { return !(*this == o); }
};
