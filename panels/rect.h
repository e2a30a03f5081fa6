// A rectangle in pixels, as the layout hands it to panels and the panels
// place their parts.
#pragma once

struct pelk_rect {
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
};

inline bool operator==(const pelk_rect& a, const pelk_rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
