// The built-in pictures, stored in the program as PNG data and decoded at
// start-up: the logo, the scroll-lock padlock and the five state icons of
// the status bar.
#pragma once

#include "panels/bitmap.h"

class wxIconBundle;
class wxImage;

enum pelk_state_icon {
  PELK_ICON_NOT_WIELDING = 0,
  PELK_ICON_ASLEEP = 1,
  PELK_ICON_BURNING_HANDS = 2,
  PELK_ICON_SHOCKING_GRASP = 3,
  PELK_ICON_SICKENING_TOUCH = 4,
  PELK_ICON_COUNT = 5,
};

// Decodes all images (the PNG handler must be registered first; this adds
// it when missing). Returns 1, or 0 when any failed (logged; that image
// stays a blank of the right size).
int load_builtin_images();

// 192 by 43, 21 by 21 and 17 by 17; blanks of those sizes until loaded.
const pelk_bitmap& pelk_logo_image();
const pelk_bitmap& pelk_lock_image();
const pelk_bitmap& pelk_state_icon_image(int index);

// A toolkit image into a bitmap (alpha kept; opaque without one).
pelk_bitmap pelk_bitmap_from_image(const wxImage& image);

// The application icon in all its sizes, for a window's title bar and the
// task switcher; decoded per call, so that no toolkit object outlives the
// toolkit. A size that does not decode is left out (logged).
wxIconBundle pelk_application_icons();
