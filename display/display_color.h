// Colour helpers of the scrollback: the shared colour record and its
// 0xRRGGBB form, which the palettes and the render list use.
#pragma once

#include "panels/color.h"

inline pelk_color pelk_color_from_rgb(int rgb) {
  return pelk_color((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}
inline int pelk_color_to_rgb(const pelk_color& c) { return (c.r << 16) | (c.g << 8) | c.b; }
