// The nine button themes and nine background themes, and which of each is
// current. Themes are built once by create_themes() and never replaced;
// switching only moves the current pointers.
#pragma once

#include "panels/button_theme.h"
#include "panels/color.h"

struct pelk_background_theme {
  const char* name;
  // 0 lightest, 1 middle, 2 darkest.
  pelk_color colors[3];
};

// Setting values of the named themes (any other value selects Blue).
enum pelk_theme_value {
  PELK_THEME_YELLOW = 0,
  PELK_THEME_BLUE = 1,
  PELK_THEME_RED = 2,
  PELK_THEME_BROWN = 40,
  PELK_THEME_YGREEN = 50,
  PELK_THEME_GREEN = 60,
  PELK_THEME_CYAN = 70,
  PELK_THEME_PURPLE = 80,
  PELK_THEME_GREY = 90,
};

// Null until create_themes() and a theme selection have run.
extern const pelk_button_theme* pelk_current_button_theme;
extern const pelk_background_theme* pelk_current_background_theme;

void create_themes();
// The built theme for a setting value, null before create_themes().
const pelk_button_theme* button_theme_for_value(int value);
const pelk_background_theme* background_theme_for_value(int value);

// Make the theme of a setting value current; a missing theme falls back to
// Blue with a log line.
void select_button_theme(int value);
void select_background_theme(int value);
// The themes of the character settings current_theme and
// current_background_theme, as the caller read them: background first,
// then buttons.
void switch_themes(int theme, int background_theme);

// The current themes, Blue while none is current yet.
const pelk_button_theme& active_button_theme();
const pelk_background_theme& active_background_theme();

// Colour index of the current button/background theme (Blue when none is
// current yet; out-of-range indices give black).
pelk_color button_theme_color(int index);
pelk_color background_theme_color(int index);
