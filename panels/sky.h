// The sky bar without the toolkit: the sky at the player's location as the
// "skystate" record describes it, painted with daylight, dawn and dusk
// glows, a field of stars that turns once a day, the sun and the moon.
#pragma once

#include "panels/bitmap.h"

struct pelk_sky_star {
  float x = 0;  // 0..1 of twice the bar's width
  float y = 0;  // 0..1 of twice the bar's height
  pelk_color color;
};

struct pelk_sky_state {
  int outdoors = 0;
  int visible = 0;
  int overcast = 0;
  int terrain = 0;
  int minute = 0;  // of the day, 0..1439

  bool operator==(const pelk_sky_state& o) const {
    return outdoors == o.outdoors && visible == o.visible && overcast == o.overcast &&
           terrain == o.terrain && minute == o.minute;
  }
  bool operator!=(const pelk_sky_state& o) const { return !(*this == o); }
};

class pelk_sky {
 public:
  static constexpr int star_count = 200;

  // below(n): uniform 0..n-1; unit(): uniform [0, 1). Called once per
  // star field.
  void generate_stars(int (*below)(int), float (*unit)());
  const pelk_sky_star& star(int i) const { return stars_[i]; }

  // True when the state differs from the one shown.
  bool set_state(const pelk_sky_state& state);
  const pelk_sky_state& state() const { return state_; }
  const char* tooltip() const;

  void paint(pelk_bitmap& bitmap) const;

 private:
  pelk_sky_star stars_[star_count];
  pelk_sky_state state_;
};
