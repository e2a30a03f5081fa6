// The two parts of a display split while the player reads back: the
// history above, the newest lines below. Plain arithmetic, no toolkit.
#pragma once

struct pelk_split_layout {
  bool split = false;  // false: the display stays whole (too small to split)
  int upper = 0;       // text height of the history part
  int lower = 0;       // text height of the part that keeps following
};

// Parts shorter than this many lines are not worth a split.
constexpr int pelk_split_min_lines = 4;

// area is the text height the whole display has, line the line height and
// gap the pixels between the two parts (their frames). The lower part takes
// a quarter of the area, but at least four lines; the display splits only
// when the history keeps at least four lines too.
pelk_split_layout pelk_compute_split(int area, int line, int gap);
