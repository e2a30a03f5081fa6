// The colour record the scrollback stores with every run.
#pragma once

struct pelk_color {
  int red;
  int green;
  int blue;
};

inline bool operator==(const pelk_color& a, const pelk_color& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const pelk_color& a, const pelk_color& b) { return !(a == b); }

inline pelk_color pelk_color_from_rgb(int rgb) {
  return pelk_color{(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
}
inline int pelk_color_to_rgb(const pelk_color& c) { return (c.red << 16) | (c.green << 8) | c.blue; }
