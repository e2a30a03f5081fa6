// Drawing shared by the vitals display, the group display and the status
// bar: the framed bar with its fill, and the configurable border that can
// flash.
#pragma once

#include "panels/bitmap.h"
#include "panels/flash_counter.h"

// Border edges of a status display.
enum pelk_border_edge {
  PELK_BORDER_TOP = 1,
  PELK_BORDER_RIGHT = 2,
  PELK_BORDER_BOTTOM = 4,
  PELK_BORDER_LEFT = 8,
};

// A bar whose interior is w by h pixels, called with (x, y) one pixel left
// of and above the interior: white caps at x and x + w + 1, a white centre
// line, then fill pixels from the left in body with edge lines along its
// top and bottom rows (a negative fill grows from the right).
void draw_bar(pelk_bitmap& bitmap, int x, int y, int w, int h, int fill, pelk_color body,
              pelk_color edge);
// Only the caps and the centre line of draw_bar.
void draw_bar_frame(pelk_bitmap& bitmap, int x, int y, int w, int h);

// Marks every hundred points of a bar whose interior starts at (x, y): for
// t = 100, 200, ... below maximum, at x + w * t / maximum, a white
// three-pixel tick across the middle where current < t, else one pixel in
// bright above the bar and one in dark below it.
void draw_tick_marks(pelk_bitmap& bitmap, int x, int y, int w, int h, int current, int maximum,
                     pelk_color bright, pelk_color dark);

// The border of a w by h status display. While a flash runs every edge
// drawn is white on odd counts and black on even ones, and the top edge is
// drawn even when its flag is not set.
void draw_status_border(pelk_bitmap& bitmap, int flags, const pelk_flash_counter& flash, int w,
                        int h);

// bar_width * value / maximum (a maximum below 1 counts as 1), clamped to
// 0..bar_width, without overflow for any int arguments.
int bar_fill(int bar_width, int value, int maximum);
