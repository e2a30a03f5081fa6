#include "support/compass.h"

#include <cmath>

int compass_angle(int dx, int dy) {
  if (dx == 0 && dy == 0) return 90;
  // 6.2832 rather than 2 pi: the map's angles were tuned against it.
  double t_real = std::floor(
      std::atan(std::fabs(static_cast<double>(dy) / (dx + 0.001))) * 360.0 / 6.2832 + 0.5);
  int t = static_cast<int>(t_real);
  int angle;
  if (dx >= 0) {
    angle = dy >= 0 ? t : -t;
  } else {
    angle = dy < 0 ? t - 180 : 180 - t;
  }
  while (angle < 0) angle += 360;
  while (angle > 360) angle -= 360;
  return angle;
}
