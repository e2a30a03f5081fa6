/*
 * Merges the character's settings with the panels that exist into one layout input. A switch whose
 * panel is not built becomes 0, while plain values such as the layout mode pass through unchanged.
 */
#include "app/core/layout_input.h"

namespace {

constexpr int default_input_height = 48;

}  // namespace

pelk_layout_input pelk_make_layout_input(const pelk_layout_settings& s, const pelk_layout_panels& p,
                                         int width, int height, bool logged_in) {
  pelk_layout_input in;
  in.width = width;
  in.height = height;
  in.current_layout = s.current_layout;
  in.direction_button_enable = p.direction_buttons ? s.direction_button_enable : 0;
  in.hint_button_enable = p.hint_buttons ? s.hint_button_enable : 0;
  in.automap_display = p.automap ? s.automap_display : 0;
  // Needs no panel check: without an automap, automap_display above is already 0.
  in.automap_docked = s.automap_docked;
  in.group_status_display = p.group_display ? s.group_status_display : 0;
  in.fkey_button_display = p.fkey_buttons ? s.fkey_button_display : 0;
  in.popup_display = p.popup_buttons ? s.popup_display : 0;
  in.status_bar = p.status_bar ? s.status_bar : 0;
  // Only values below 1 are replaced: 0 gives 48, but 1 stays 1.
  in.input_height = s.input_height < 1 ? default_input_height : s.input_height;
  // One vitals panel serves three switches, so all three depend on it.
  in.hpbar_enable = p.vitals ? s.hpbar_enable : 0;
  in.exp_display = p.vitals ? s.exp_display : 0;
  in.enemy_hpbar_enable = p.vitals ? s.enemy_hpbar_enable : 0;
  in.logged_in = logged_in ? 1 : 0;
  in.channel_window_enable = p.channel_window ? s.channel_window_enable : 0;
  in.channel_window_height = s.channel_window_height;
  if (p.automap) {
    in.automap_width = p.automap_width;
    in.automap_height = p.automap_height;
  }
  in.group_height = p.group_display ? p.group_height : 0;
  return in;
}
