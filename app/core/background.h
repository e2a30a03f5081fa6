// The main window's textured background, drawn without the toolkit: six
// styles painted from the background theme's three colours and the keyed
// background generator, into a bitmap that is larger than the window and
// only grows, so a resize rarely redraws and a redraw gives the same
// picture.
#pragma once

#include <memory>
#include <vector>

#include "app/core/layout.h"
#include "panels/bitmap.h"
#include "panels/color.h"

// theme_bg_setting values.
enum pelk_background_style {
  PELK_BG_NONE = 0,
  PELK_BG_SOLID = 1,
  PELK_BG_MAZE1 = 2,
  PELK_BG_MAZE2 = 3,
  PELK_BG_BUBBLES = 4,
  PELK_BG_MAZE3 = 5,
};

// The side of a new background bitmap: the larger of the old side (-1 when
// there was none) and the needed one, rounded to the next multiple of 256
// above it (1024 gives 1280).
int pelk_background_side(int old_side, int needed);

// Draws style (any unknown value draws as Maze2) over the whole bitmap.
// colors: 0 brightest, 1 middle, 2 darkest.
void pelk_draw_background(pelk_bitmap& bitmap, int style, const pelk_color colors[3]);

// The parts of area that none of the covered rectangles hides, appended to
// out as rectangles that do not overlap: what a paint of the background
// must copy when the panels over it paint themselves. Empty rectangles in
// covered hide nothing.
void pelk_uncovered_parts(const pelk_rect& area, const std::vector<pelk_rect>& covered,
                          std::vector<pelk_rect>* out);

class pelk_background {
 public:
  // Redraws when forced, when there is no bitmap yet, when it is smaller
  // than width x height, or when the style or the theme differ from the
  // ones it was drawn with. Returns 1 when a new bitmap was drawn.
  int rebuild(int width, int height, int style, int theme, const pelk_color colors[3], bool forced);

  // Null before the first rebuild.
  const pelk_bitmap* bitmap() const { return bitmap_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::unique_ptr<pelk_bitmap> bitmap_;
  int width_ = -1;
  int height_ = -1;
  int style_ = -1;
  int theme_ = -1;
};
