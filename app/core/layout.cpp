/*
 * Carves up the client area from the outside in: left, right, top and bottom bound the space still
 * free, and placed panels move those edges. The side columns come first, then the rows from the
 * bottom up, then the channel window from the top, and the main panel gets what remains. The order
 * matters, because later rectangles are computed from the edges that earlier steps left.
 */
#include "app/core/layout.h"

namespace {

constexpr int button_column_width = 97;
constexpr int direction_pad_height = 130;
constexpr int left_column_width = 160;
constexpr int bottom_row_height = 46;
constexpr int fkey_row_width = 46 * 8 - 10;
constexpr int status_bar_height = 21;
constexpr int vitals_row_height = 21;

// Raises sizes below 1 to 1, so a window too small for its panels gives thin rectangles instead of
// negative sizes. Positions are not clamped.
pelk_rect rect(int x, int y, int width, int height) {
  pelk_rect r;
  r.x = x;
  r.y = y;
  r.width = width < 1 ? 1 : width;
  r.height = height < 1 ? 1 : height;
  return r;
}

}  // namespace

pelk_layout pelk_compute_layout(const pelk_layout_input& in) {
  pelk_layout out;
  const int W = in.width;
  const int H = in.height;
  int left = 0, right = W, top = 0, bottom = H;
  const bool map_docked_shown = in.automap_docked && in.automap_display;
  const bool bottom_row = in.fkey_button_display || in.popup_display;

  // Right column: direction pad over the hint buttons.
  out.direction_visible = in.direction_button_enable != 0;
  out.hint_visible = in.hint_button_enable != 0;
  if (out.direction_visible || out.hint_visible) {
    // The extra 4 pixels are a 2-pixel margin on each side: with a width of 1000, right becomes
    // 899 and the column covers 901 to 997.
    right -= button_column_width + 4;
    int y = 2;
    if (out.direction_visible) {
      out.direction = rect(right + 2, y, button_column_width, direction_pad_height);
      y += direction_pad_height + 2;
    }
    if (out.hint_visible) out.hint = rect(right + 2, y, button_column_width, bottom - y);
  }

  // Left column (modes 1 and 2 only; mode 0 shows map and group as overlays).
  if (in.current_layout == 1) {
    int y = 2;
    int cw = left_column_width;
    if (map_docked_shown) {
      cw = in.automap_width;
      out.automap_placed = true;
      out.automap_x = 2;
      out.automap_y = 2;
      y = 2 + in.automap_height + 10;
    }
    if (in.group_status_display != 0) {
      out.group_placed = true;
      out.group = rect(2, y, cw, in.group_height);
    }
  } else if (in.current_layout == 2) {
    // Mode 2 stacks upwards, so y is lowered by a panel's height before the panel is placed. With
    // H 600, a map 200 high and a group 100 high, the map lands at 398 and the group at 288.
    int y = H - 2;
    int cw = left_column_width;
    if (map_docked_shown) {
      cw = in.automap_width;
      y -= in.automap_height;
      out.automap_placed = true;
      out.automap_x = 2;
      out.automap_y = y;
      y -= 10;
    } else {
      y = H - 2;
      if (bottom_row) y -= bottom_row_height;
    }
    if (in.group_status_display != 0) {
      y -= in.group_height;
      out.group_placed = true;
      out.group = rect(2, y, cw, in.group_height);
    }
  }
  if (in.current_layout == 1 || in.current_layout == 2) {
    if (map_docked_shown) left = in.automap_width + 4;
    else if (in.group_status_display != 0) left = left_column_width + 4;
    else left = 0;
    // Keeps the centre one pixel wide when the columns meet. The right column is already placed
    // and does not move.
    if (left >= right) right = left + 1;
  }

  // Bottom row: function keys, then the popup buttons to the frame's edge.
  if (bottom_row) bottom -= bottom_row_height;
  out.fkey_visible = in.fkey_button_display != 0;
  int x = left;
  if (out.fkey_visible) {
    out.fkey = rect(left, bottom, fkey_row_width, bottom_row_height);
    x = left + fkey_row_width;
  }
  out.popup_visible = in.popup_display != 0;
  if (out.popup_visible) out.popup = rect(x, bottom, W - x, bottom_row_height);

  if (in.status_bar) {
    bottom -= status_bar_height;
    out.status_bar_placed = true;
    out.status_bar = rect(left, bottom, right - left, status_bar_height);
  }

  bottom -= in.input_height;
  out.input = rect(left, bottom, right - left, in.input_height);

  out.show_vitals = in.hpbar_enable != 0;
  out.show_experience = in.exp_display != 0;
  out.show_enemy = in.enemy_hpbar_enable != 0;
  // Only the enemy and vitals bars together need two rows, 42 pixels; the experience display never
  // adds a row.
  if (out.show_enemy && out.show_vitals) {
    bottom -= 2 * vitals_row_height;
    out.vitals_placed = true;
    out.vitals = rect(left, bottom, right - left, 2 * vitals_row_height);
  } else if (out.show_vitals || out.show_experience || out.show_enemy) {
    bottom -= vitals_row_height;
    out.vitals_placed = true;
    out.vitals = rect(left, bottom, right - left, vitals_row_height);
  }

  out.channel_visible = in.logged_in && in.channel_window_enable;
  if (out.channel_visible) {
    // The percentage applies to the height left after the rows below: with bottom at 400 and 25
    // percent, the channel gets 100 and main 300.
    const int h = (bottom - top) * in.channel_window_height / 100;
    out.channel = rect(left, top, right - left, h);
    top += h;
  }

  out.main = rect(left, top, right - left, bottom - top);
  return out;
}
