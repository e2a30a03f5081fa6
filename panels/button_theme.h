// The colours of one button theme, apart from the theme tables so that the
// drawing primitives can paint a themed button without them.
#pragma once

#include "panels/color.h"

struct pelk_button_theme {
  static constexpr int color_count = 26;
  const char* name;
  pelk_color colors[color_count];
};
