// The main frame's layout: every panel rectangle from the client size, the
// character's settings and the two sizes that panels decide themselves (the
// automap display's size and the group display's height for its members).
// Pure arithmetic, so every layout mode is tested without a window; the
// frame applies the result to whichever panels it has.
#pragma once

#include "panels/rect.h"

struct pelk_layout_input {
  int width = 0;  // client size
  int height = 0;
  int current_layout = 0;  // 0 embedded, 1 left top, 2 left bottom
  int direction_button_enable = 0;
  int hint_button_enable = 0;
  int automap_display = 0;
  int automap_docked = 0;
  int group_status_display = 0;  // 0 off, otherwise shown
  int fkey_button_display = 0;
  int popup_display = 0;
  int status_bar = 0;
  int input_height = 48;
  int hpbar_enable = 0;
  int exp_display = 0;
  int enemy_hpbar_enable = 0;
  int logged_in = 0;  // login state 2
  int channel_window_enable = 0;
  int channel_window_height = 25;  // percent of the height left
  int automap_width = 0;           // the automap display's own size
  int automap_height = 0;
  int group_height = 0;  // the group display's height for its members
};

struct pelk_layout {
  // Right column: the direction pad and the hint buttons.
  bool direction_visible = false;
  pelk_rect direction;  // set when direction_visible
  bool hint_visible = false;
  pelk_rect hint;  // set when hint_visible
  // Modes 1 and 2 with the automap docked and shown: its position (its size
  // is its own).
  bool automap_placed = false;
  int automap_x = 0;
  int automap_y = 0;
  // Modes 1 and 2 with the group display on.
  bool group_placed = false;
  pelk_rect group;
  // Bottom row.
  bool fkey_visible = false;
  pelk_rect fkey;
  bool popup_visible = false;
  pelk_rect popup;
  bool status_bar_placed = false;
  pelk_rect status_bar;
  pelk_rect input;
  // Vitals: the three switches, and the rectangle when any is on.
  bool show_vitals = false;
  bool show_experience = false;
  bool show_enemy = false;
  bool vitals_placed = false;
  pelk_rect vitals;
  bool channel_visible = false;
  pelk_rect channel;
  pelk_rect main;
};

// Every width and height in the result is at least 1.
pelk_layout pelk_compute_layout(const pelk_layout_input& in);
