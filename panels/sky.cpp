/*
 * Paints the sky bar from the minute of the day and the weather flags. set_state stores a new
 * state and reports whether it differs; paint only reads that state and the star field, which
 * generate_stars must have filled beforehand. Painting runs back to front: background, glows,
 * stars, sun, moon, side lines. Stars, sun and moon share one scroll offset, so they move
 * together.
 */
#include "panels/sky.h"

#include <algorithm>

namespace {

const pelk_color black(0, 0, 0);
const pelk_color white(255, 255, 255);
// The sides of a sky that cannot be seen; a visible sky has white ones.
const pelk_color hidden_side(160, 160, 160);

// Positions on the sky, which is twice the bar wide, wrap once.
int wrap(int x, int W) { return x > 2 * W ? x - 2 * W : x; }

// The glow's strength from a ramp of 0..510, highest in its middle.
int mirrored(int g) { return g > 255 ? 510 - g : g; }

}  // namespace

void pelk_sky::generate_stars(int (*below)(int), float (*unit)()) {
  for (pelk_sky_star& s : stars_) {
    s.x = unit();
    s.y = unit();
    // Brightness is 192..255, and three stars in four are bluish. There each weaker channel keeps
    // at least about three quarters of the one before: b 200 with a draw of 100 gives g (600 +
    // 100) / 4 = 175.
    const int b = 192 + below(64);
    if (below(4) < 3) {
      // Bluish.
      s.color.b = b;
      s.color.g = (3 * b + below(b)) >> 2;
      s.color.r = (3 * s.color.g + below(s.color.g)) >> 2;
    } else {
      // Reddish.
      s.color.r = b;
      // Here the random draw has the weight of three, so green can fall to a quarter of red: 200
      // with a draw of 0 gives 50.
      s.color.g = (3 * below(b) + b) >> 2;
      s.color.b = (3 * below(s.color.g) + s.color.g) >> 2;
    }
  }
}

bool pelk_sky::set_state(const pelk_sky_state& state) {
  if (state == state_) return false;
  state_ = state;
  return true;
}

const char* pelk_sky::tooltip() const {
  if (!state_.visible) return "You can't see the sky from here.";
  if (state_.outdoors) return state_.overcast ? "It is cloudy and overcast." : "The sky is clear.";
  return state_.overcast ? "You can see the overcast sky from here."
                         : "You can see the clear sky from here.";
}

void pelk_sky::paint(pelk_bitmap& bitmap) const {
  const int W = bitmap.GetWidth(), H = bitmap.GetHeight();
  const int m = std::min(1439, std::max(0, state_.minute));
  if (!state_.visible) {
    bitmap.Clear(black);
    bitmap.DrawLine(0, 0, 0, H - 1, hidden_side);
    bitmap.DrawLine(W - 1, 0, W - 1, H - 1, hidden_side);
    return;
  }
  // The sky turns once a day across twice the bar's width.
  const int scroll = wrap(W * 2 * m / 1440, W);
  const bool dim = state_.overcast || !state_.outdoors;
  const int peak = dim ? 208 : 255;
  int d = 0;
  // Daylight rises from 6:00 to 7:15 and fades from 18:45 to 20:00. At minute 390 under a clear
  // sky d is 255 * 30 / 75 = 102, which makes the sky (34, 68, 102).
  if (m >= 360 && m < 435) d = peak * (m - 360) / 75;
  else if (m >= 435 && m < 1125) d = peak;
  else if (m >= 1125 && m < 1200) d = peak * (1200 - m) / 75;
  const pelk_color sky(d / 3, 2 * d / 3, d);
  bitmap.Clear(sky);

  if (m >= 330 && m < 480) {
    // Strongest at minute 405, where the ramp reads 255. The maximum with the sky keeps the glow
    // from darkening it.
    const int g = mirrored((m - 330) * 510 / 150);
    const pelk_color glow(std::max(g, sky.r), std::max(g / 2, sky.g), std::max(g / 3, sky.b));
    bitmap.DrawXGradientRectangle(0, 0, W / 8, H - 1, glow, sky);
  }
  if (m >= 1050 && m < 1230) {
    const int g = mirrored((1230 - m) * 510 / 180);
    const pelk_color glow(std::max(g, sky.r), std::max(g / 2, sky.g), std::max(g / 3, sky.b));
    bitmap.DrawXGradientRectangle(W - W / 8, 0, W - 1, H - 1, sky, glow);
  }

  // In full daylight this is 0, and the maximum below gives each star the sky's own colour, so it
  // vanishes.
  int night = peak - d;
  if (dim) night /= 2;
  for (const pelk_sky_star& s : stars_) {
    const int x = wrap(int(W * s.x * 2) + scroll, W);
    const int y = int(H * s.y * 2);
    if (x >= W || y >= H) continue;
    const pelk_color c(std::max(s.color.r * night / peak, sky.r),
                       std::max(s.color.g * night / peak, sky.g),
                       std::max(s.color.b * night / peak, sky.b));
    bitmap.SetPixel(x, y, c);
  }

  const int cy = H / 2, r = H / 5 + 1;
  // The sun runs one bar width ahead of the moon, so one leaves as the other enters. With W 200 at
  // minute 720 the sun is at 285 + 200 = 485, wrapped to 85, and the moon at 285, outside the bar.
  const int sun_x = wrap(W * 2052 / 1440 + scroll, W);
  bitmap.DrawFilledCircle(sun_x, cy, r, dim ? pelk_color(208, 208, 208) : pelk_color(255, 255, 0));
  bitmap.DrawFilledCircle(sun_x, cy, r - 1, dim ? pelk_color(224, 224, 224) : white);
  const int moon_x = wrap(W * 612 / 1440 + scroll, W);
  bitmap.DrawFilledCircle(moon_x, cy, r,
                          dim ? pelk_color(128, 128, 128) : pelk_color(192, 192, 192));
  bitmap.DrawFilledCircle(moon_x, cy, r - 1, dim ? pelk_color(192, 192, 192) : white);

  bitmap.DrawLine(0, 0, 0, H - 1, white);
  bitmap.DrawLine(W - 1, 0, W - 1, H - 1, white);
}
