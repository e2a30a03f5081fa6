// Where a remembered window goes back to: the saved place checked against
// the screens present now. A screen set can change between two runs (a
// monitor unplugged, a smaller resolution), so a saved place is only a wish.
#pragma once

#include <cstddef>

struct pelk_screen_rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A window's outer position and client size as the settings keep them.
// has_position false: the toolkit or the window manager places it; a size
// of 0 keeps the window's default size.
struct pelk_window_place {
  bool has_position = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  // What the window adds around its client area (menu bar, borders), so
  // that the whole window is what fits the screen. Not saved.
  int frame_width = 0;
  int frame_height = 0;
};

// Smallest client size a restored window gets; a saved size below it is
// taken for damage and dropped.
constexpr int pelk_window_min_width = 160;
constexpr int pelk_window_min_height = 120;
// How much of a window must lie on a screen for its position to count:
// enough to grab and drag it back.
constexpr int pelk_window_min_visible = 48;

// The place to restore: the size is cut to the screen the window lands on
// (the largest screen when it has no position), the position is moved so
// the whole window is on that screen, and a position showing less than
// pelk_window_min_visible pixels each way on every screen is dropped. With
// no screens the saved place is returned unchecked but for the sizes.
pelk_window_place pelk_clamp_window_place(const pelk_window_place& saved,
                                          const pelk_screen_rect* screens, size_t count);
