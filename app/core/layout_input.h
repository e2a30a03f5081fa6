// The input of the main frame's layout (app/core/layout.h) from the
// character's settings and the panels the frame has built: a panel that
// does not exist yet takes no room, whatever its setting says, and the
// panels that size themselves (the automap, the group display) report
// their sizes with it.
#pragma once

#include "app/core/layout.h"

// The settings that shape the layout, as the character has them.
struct pelk_layout_settings {
  int current_layout = 0;
  int direction_button_enable = 0;
  int hint_button_enable = 0;
  int automap_display = 0;
  int automap_docked = 0;
  int group_status_display = 0;
  int fkey_button_display = 0;
  int popup_display = 0;
  int status_bar = 0;
  int input_height = 0;  // below 1: the default 48
  int hpbar_enable = 0;
  int exp_display = 0;
  int enemy_hpbar_enable = 0;
  int channel_window_enable = 0;
  int channel_window_height = 25;
};

// What the frame's controllers have built so far; each fills in its own.
struct pelk_layout_panels {
  bool direction_buttons = false;
  bool hint_buttons = false;
  bool fkey_buttons = false;
  bool popup_buttons = false;
  bool channel_window = false;
  bool status_bar = false;
  bool vitals = false;
  bool group_display = false;
  bool automap = false;
  // The sizes the automap and the group display ask for (when built).
  int automap_width = 0;
  int automap_height = 0;
  int group_height = 0;
};

pelk_layout_input pelk_make_layout_input(const pelk_layout_settings& settings,
                                         const pelk_layout_panels& panels, int width, int height,
                                         bool logged_in);
