// Screenshots of the real client read as pixels, and where the default
// settings put the panels on them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace e2e {

struct rgb {
  int r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A screenshot's pixels.
struct picture {
  int width = 0, height = 0;
  std::vector<unsigned char> data;

  bool load(const std::string& png) {
    const std::string ppm = png + ".ppm";
    if (e2e::run_tool({"convert", png, "-depth", "8", ppm}, nullptr, 20000) != 0) return false;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return false;
    data.resize(size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    return bool(in);
  }
  rgb at(int x, int y) const {
    const unsigned char* p = &data[(size_t(y) * width + x) * 3];
    return rgb{p[0], p[1], p[2]};
  }
  // Pixels in [x0, x1) x [y0, y1) for which match holds.
  int count(int x0, int y0, int x1, int y1, const std::function<bool(rgb)>& match) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); y++)
      for (int x = std::max(0, x0); x < std::min(width, x1); x++) n += match(at(x, y));
    return n;
  }
  int count(int x0, int y0, int x1, int y1, rgb colour) const {
    return count(x0, y0, x1, y1, [&](rgb c) { return c == colour; });
  }
};

// The default settings put the docked map (203 by 224 pixels at scale 11)
// in the bottom-left corner with the group display 10 pixels above it in
// the left column (the map's width and 4), the hint buttons right (101), the
// popup button row (46) at the bottom right of the map, the status bar (21)
// above it, the input line (48) above that and the vitals (42 with the
// enemy row) on top.
struct regions {
  static constexpr int popup_row = 46;
  int left = 203 + 4;
  int right, status_top, status_bottom, vitals_top, vitals_bottom, group_bottom;
  explicit regions(const picture& p)
      : right(p.width - 101),
        status_top(p.height - popup_row - 21),
        status_bottom(p.height - popup_row),
        vitals_top(p.height - popup_row - 21 - 48 - 42),
        vitals_bottom(p.height - popup_row - 21 - 48),
        group_bottom(p.height - 2 - 224 - 10) {}
};

inline picture shot(session& s, const std::string& name) {
  e2e::wait_until([] { return false; }, 400);  // let a few ticks paint
  picture p;
  const std::string png = s.screenshot(name);
  EXPECT_FALSE(png.empty());
  if (!png.empty()) {
    EXPECT_TRUE(p.load(png));
  }
  return p;
}

// The bodies of the vitals bars.
const rgb hp_body{128, 0, 0}, enemy_body{128, 64, 32}, mana_body{0, 64, 160},
    move_body{160, 160, 0};

}  // namespace e2e
