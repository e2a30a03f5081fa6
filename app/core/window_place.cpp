/*
 * Fits a saved window place to the current screens in a fixed order: drop a damaged size, choose a
 * screen, cut the size to it, then move the position inside it. The screen is chosen by the
 * visible area of the whole window, frame included, while the stored size is the client area
 * alone, so the frame is added for placing and taken off for sizing.
 */
#include "app/core/window_place.h"

#include <algorithm>

namespace {

// Shared length of two spans on one axis; spans that only touch give 0.
int overlap(int a, int a_len, int b, int b_len) {
  const long lo = std::max<long>(a, b);
  const long hi = std::min<long>((long)a + a_len, (long)b + b_len);
  return hi > lo ? (int)(hi - lo) : 0;
}

// The screen showing most of the rectangle, or -1 when none shows enough.
int screen_of(const pelk_window_place& p, int width, int height, const pelk_screen_rect* screens,
              size_t count) {
  int best = -1;
  long best_area = 0;
  for (size_t i = 0; i < count; i++) {
    const pelk_screen_rect& s = screens[i];
    const int w = overlap(p.x, width, s.x, s.width);
    const int h = overlap(p.y, height, s.y, s.height);
    // Both directions must pass: a window at x 1900 on a screen 1920 wide shows only 20 pixels
    // there and does not count, however tall it is.
    if (w < std::min(width, pelk_window_min_visible) ||
        h < std::min(height, pelk_window_min_visible))
      continue;
    // On equal areas the screen listed first wins.
    if ((long)w * h > best_area) {
      best_area = (long)w * h;
      best = (int)i;
    }
  }
  return best;
}

int largest_screen(const pelk_screen_rect* screens, size_t count) {
  int best = -1;
  long best_area = 0;
  for (size_t i = 0; i < count; i++) {
    const long area = (long)screens[i].width * screens[i].height;
    if (area > best_area) {
      best_area = area;
      best = (int)i;
    }
  }
  return best;
}

int clamp_into(int pos, int len, int start, int room) {
  // A window as long as the room or longer starts at the screen's edge. Otherwise, position 1500
  // with length 800 in a room of 1920 from 0 moves to 1120.
  if (len >= room) return start;
  return std::min(std::max(pos, start), start + room - len);
}

}  // namespace

pelk_window_place pelk_clamp_window_place(const pelk_window_place& saved,
                                          const pelk_screen_rect* screens, size_t count) {
  pelk_window_place out = saved;
  // One bad dimension drops both, so later a nonzero width means the height is set too.
  if (out.width < pelk_window_min_width || out.height < pelk_window_min_height) {
    out.width = 0;
    out.height = 0;
  }
  // A screen of no size is no screen.
  size_t usable = 0;
  for (size_t i = 0; i < count; i++)
    if (screens[i].width > 0 && screens[i].height > 0) usable++;
  if (!screens || usable == 0) return out;

  // The whole window's size, for finding its screen: a default size is
  // unknown here, so it counts as the smallest.
  const int frame_w = std::max(0, out.frame_width), frame_h = std::max(0, out.frame_height);
  const int width = (out.width ? out.width : pelk_window_min_width) + frame_w;
  const int height = (out.height ? out.height : pelk_window_min_height) + frame_h;
  int on = out.has_position ? screen_of(out, width, height, screens, count) : -1;
  if (on < 0) {
    out.has_position = false;
    // Cannot be -1 here, since at least one screen has a positive area.
    on = largest_screen(screens, count);
  }
  const pelk_screen_rect& s = screens[on];
  if (out.width) {
    // The minimum is applied last, so it wins even on a screen too small for it.
    out.width = std::max(pelk_window_min_width, std::min(out.width, s.width - frame_w));
    out.height = std::max(pelk_window_min_height, std::min(out.height, s.height - frame_h));
  }
  if (out.has_position) {
    // width still holds the size before the cut, so it is capped at the screen's to match.
    out.x = clamp_into(out.x, std::min(width, s.width), s.x, s.width);
    out.y = clamp_into(out.y, std::min(height, s.height), s.y, s.height);
  }
  return out;
}
