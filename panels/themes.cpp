/*
 * Keeps the colour tables for buttons and backgrounds and two pointers saying which of each is
 * current. create_themes() fills the lookup arrays, the select functions turn a setting value into
 * a current pointer, and the colour getters read through that pointer. Calling create_themes()
 * first matters, since a selection made before it falls back to Blue whatever the value. Button
 * and background choices are independent of each other.
 */
#include "panels/themes.h"

#include "support/debug_log.h"

namespace {

// Colours are red, green, blue; the comment names the colour index.
// One colour a line, numbered as the art uses them.
// clang-format off
constexpr pelk_button_theme button_red = {"Red", {
    {192, 0, 0},  // 0
    {192, 0, 0},  // 1
    {255, 192, 0},  // 2
    {80, 0, 0},  // 3
    {255, 255, 255},  // 4
    {96, 96, 96},  // 5
    {64, 0, 0},  // 6
    {255, 255, 255},  // 7
    {128, 96, 0},  // 8
    {48, 0, 0},  // 9
    {255, 255, 255},  // 10
    {128, 128, 128},  // 11
    {64, 0, 0},  // 12
    {255, 255, 255},  // 13
    {64, 64, 64},  // 14
    {48, 0, 0},  // 15
    {192, 192, 192},  // 16
    {128, 128, 128},  // 17
    {48, 0, 0},  // 18
    {255, 255, 255},  // 19
    {96, 96, 96},  // 20
    {32, 0, 0},  // 21
    {255, 255, 255},  // 22
    {48, 48, 48},  // 23
    {32, 0, 0},  // 24
    {96, 96, 96},  // 25
}};
// Entries are positional: button_theme_color(n) returns the line marked n, so inserting or
// dropping a line shifts every colour after it. In all nine button tables entries 0 and 1 are
// equal, and 16 and 25 hold the same two greys.
constexpr pelk_button_theme button_brown = {"Brown", {
    {160, 96, 64},  // 0
    {160, 96, 64},  // 1
    {160, 96, 64},  // 2
    {80, 48, 32},  // 3
    {255, 255, 255},  // 4
    {96, 96, 96},  // 5
    {64, 48, 32},  // 6
    {255, 255, 255},  // 7
    {128, 96, 64},  // 8
    {48, 32, 16},  // 9
    {255, 255, 255},  // 10
    {128, 128, 128},  // 11
    {64, 48, 32},  // 12
    {255, 255, 255},  // 13
    {64, 64, 64},  // 14
    {48, 32, 16},  // 15
    {192, 192, 192},  // 16
    {128, 128, 128},  // 17
    {48, 32, 16},  // 18
    {255, 255, 255},  // 19
    {96, 96, 96},  // 20
    {32, 24, 16},  // 21
    {255, 255, 255},  // 22
    {48, 48, 48},  // 23
    {32, 24, 16},  // 24
    {96, 96, 96},  // 25
}};
constexpr pelk_button_theme button_yellow = {"Yellow", {
    {192, 192, 0},  // 0
    {192, 192, 0},  // 1
    {255, 255, 0},  // 2
    {96, 96, 96},  // 3
    {255, 255, 255},  // 4
    {192, 192, 0},  // 5
    {64, 64, 64},  // 6
    {255, 255, 255},  // 7
    {192, 192, 0},  // 8
    {48, 48, 48},  // 9
    {255, 255, 255},  // 10
    {255, 255, 0},  // 11
    {64, 64, 64},  // 12
    {255, 255, 255},  // 13
    {128, 128, 0},  // 14
    {48, 48, 48},  // 15
    {192, 192, 192},  // 16
    {255, 255, 0},  // 17
    {48, 48, 48},  // 18
    {255, 255, 255},  // 19
    {192, 192, 0},  // 20
    {32, 32, 32},  // 21
    {255, 255, 255},  // 22
    {96, 96, 48},  // 23
    {32, 32, 32},  // 24
    {96, 96, 96},  // 25
}};
constexpr pelk_button_theme button_ygreen = {"YGreen", {
    {144, 192, 0},  // 0
    {144, 192, 0},  // 1
    {192, 255, 0},  // 2
    {72, 96, 0},  // 3
    {255, 255, 255},  // 4
    {144, 192, 0},  // 5
    {48, 64, 0},  // 6
    {255, 255, 255},  // 7
    {144, 192, 0},  // 8
    {32, 48, 0},  // 9
    {255, 255, 255},  // 10
    {192, 255, 0},  // 11
    {48, 64, 0},  // 12
    {255, 255, 255},  // 13
    {96, 128, 0},  // 14
    {32, 48, 0},  // 15
    {192, 192, 192},  // 16
    {192, 255, 0},  // 17
    {32, 48, 0},  // 18
    {255, 255, 255},  // 19
    {144, 192, 0},  // 20
    {16, 32, 0},  // 21
    {255, 255, 255},  // 22
    {72, 96, 48},  // 23
    {16, 32, 0},  // 24
    {96, 96, 96},  // 25
}};
constexpr pelk_button_theme button_green = {"Green", {
    {0, 192, 0},  // 0
    {0, 192, 0},  // 1
    {128, 255, 128},  // 2
    {0, 80, 0},  // 3
    {255, 255, 255},  // 4
    {48, 96, 48},  // 5
    {0, 64, 0},  // 6
    {255, 255, 255},  // 7
    {0, 128, 0},  // 8
    {0, 48, 0},  // 9
    {255, 255, 255},  // 10
    {64, 128, 64},  // 11
    {0, 64, 0},  // 12
    {255, 255, 255},  // 13
    {32, 64, 32},  // 14
    {0, 48, 0},  // 15
    {192, 192, 192},  // 16
    {64, 128, 64},  // 17
    {0, 48, 0},  // 18
    {255, 255, 255},  // 19
    {48, 96, 48},  // 20
    {0, 32, 0},  // 21
    {255, 255, 255},  // 22
    {24, 48, 24},  // 23
    {0, 32, 0},  // 24
    {96, 96, 96},  // 25
}};
constexpr pelk_button_theme button_cyan = {"Cyan", {
    {48, 144, 192},  // 0
    {48, 144, 192},  // 1
    {64, 192, 255},  // 2
    {0, 64, 80},  // 3
    {255, 255, 255},  // 4
    {48, 144, 192},  // 5
    {0, 48, 64},  // 6
    {255, 255, 255},  // 7
    {32, 96, 128},  // 8
    {0, 32, 48},  // 9
    {255, 255, 255},  // 10
    {64, 192, 255},  // 11
    {0, 48, 64},  // 12
    {255, 255, 255},  // 13
    {0, 96, 128},  // 14
    {0, 32, 48},  // 15
    {192, 192, 192},  // 16
    {0, 192, 255},  // 17
    {0, 32, 48},  // 18
    {255, 255, 255},  // 19
    {0, 144, 192},  // 20
    {0, 24, 32},  // 21
    {255, 255, 255},  // 22
    {24, 72, 96},  // 23
    {0, 24, 32},  // 24
    {96, 96, 96},  // 25
}};
// Also the fallback when no button theme is current or built, so it must stay even if its row
// leaves all_themes. Entries 4, 7, 10, 13, 19 and 22 are yellow here, where the other eight tables
// have white.
constexpr pelk_button_theme button_blue = {"Blue", {
    {48, 48, 192},  // 0
    {48, 48, 192},  // 1
    {64, 64, 255},  // 2
    {0, 0, 80},  // 3
    {255, 255, 0},  // 4
    {48, 48, 192},  // 5
    {0, 0, 64},  // 6
    {255, 255, 0},  // 7
    {32, 32, 128},  // 8
    {0, 0, 48},  // 9
    {255, 255, 0},  // 10
    {64, 64, 255},  // 11
    {0, 0, 64},  // 12
    {255, 255, 0},  // 13
    {0, 0, 128},  // 14
    {0, 0, 48},  // 15
    {192, 192, 192},  // 16
    {0, 0, 255},  // 17
    {0, 0, 48},  // 18
    {255, 255, 0},  // 19
    {0, 0, 192},  // 20
    {0, 0, 32},  // 21
    {255, 255, 0},  // 22
    {24, 24, 96},  // 23
    {0, 0, 32},  // 24
    {96, 96, 96},  // 25
}};
constexpr pelk_button_theme button_purple = {"Purple", {
    {192, 96, 192},  // 0
    {192, 96, 192},  // 1
    {255, 192, 255},  // 2
    {80, 0, 80},  // 3
    {255, 255, 255},  // 4
    {96, 48, 96},  // 5
    {64, 0, 64},  // 6
    {255, 255, 255},  // 7
    {128, 64, 128},  // 8
    {48, 0, 48},  // 9
    {255, 255, 255},  // 10
    {128, 64, 128},  // 11
    {64, 0, 64},  // 12
    {255, 255, 255},  // 13
    {64, 32, 64},  // 14
    {48, 0, 48},  // 15
    {192, 192, 192},  // 16
    {128, 64, 128},  // 17
    {48, 0, 48},  // 18
    {255, 255, 255},  // 19
    {96, 48, 96},  // 20
    {32, 0, 32},  // 21
    {255, 255, 255},  // 22
    {48, 24, 48},  // 23
    {32, 0, 32},  // 24
    {96, 96, 96},  // 25
}};
constexpr pelk_button_theme button_grey = {"Grey", {
    {192, 192, 192},  // 0
    {192, 192, 192},  // 1
    {192, 192, 192},  // 2
    {80, 80, 80},  // 3
    {255, 255, 255},  // 4
    {128, 128, 128},  // 5
    {64, 64, 64},  // 6
    {255, 255, 255},  // 7
    {96, 96, 96},  // 8
    {48, 48, 48},  // 9
    {255, 255, 255},  // 10
    {128, 128, 128},  // 11
    {64, 64, 64},  // 12
    {255, 255, 255},  // 13
    {64, 64, 64},  // 14
    {32, 32, 32},  // 15
    {192, 192, 192},  // 16
    {128, 128, 128},  // 17
    {48, 48, 48},  // 18
    {255, 255, 255},  // 19
    {96, 96, 96},  // 20
    {32, 32, 32},  // 21
    {255, 255, 255},  // 22
    {64, 64, 64},  // 23
    {32, 32, 32},  // 24
    {96, 96, 96},  // 25
}};
// The three shades run from lightest to darkest, and background_theme_color() picks them by
// position, so each new background must keep that order.
constexpr pelk_background_theme background_red = {"Red", {{80, 0, 0}, {56, 0, 0}, {32, 0, 0}}};
constexpr pelk_background_theme background_brown = {"Brown", {{80, 32, 16}, {56, 24, 16}, {32, 16, 8}}};
constexpr pelk_background_theme background_yellow = {"Yellow", {{80, 80, 0}, {56, 56, 0}, {32, 32, 0}}};
constexpr pelk_background_theme background_ygreen = {"YGreen", {{48, 80, 0}, {32, 56, 0}, {16, 32, 0}}};
constexpr pelk_background_theme background_green = {"Green", {{0, 80, 0}, {0, 48, 0}, {0, 32, 0}}};
constexpr pelk_background_theme background_cyan = {"Cyan", {{0, 56, 80}, {0, 40, 64}, {0, 24, 48}}};
// Doubles as the fallback when no background theme is current or built.
constexpr pelk_background_theme background_blue = {"Blue", {{0, 0, 96}, {0, 0, 64}, {0, 0, 32}}};
constexpr pelk_background_theme background_purple = {"Purple", {{80, 0, 80}, {56, 0, 56}, {32, 0, 32}}};
constexpr pelk_background_theme background_grey = {"Grey", {{64, 64, 64}, {32, 32, 32}, {16, 16, 16}}};
// clang-format on

struct theme_entry {
  // The setting value, matched by search because the values have gaps (2 is followed by 40) and
  // can't serve as array indexes.
  int value;
  const pelk_button_theme* button;
  const pelk_background_theme* background;
};

// A row's position is its slot in both built arrays, and it need not follow the setting value: Red
// has value 2 but slot 0. Values must be unique, because the search stops at the first match. Each
// row needs both pointers, as a null one would be treated as a theme that isn't built.
constexpr theme_entry all_themes[] = {
    {PELK_THEME_RED, &button_red, &background_red},
    {PELK_THEME_BROWN, &button_brown, &background_brown},
    {PELK_THEME_YELLOW, &button_yellow, &background_yellow},
    {PELK_THEME_YGREEN, &button_ygreen, &background_ygreen},
    {PELK_THEME_GREEN, &button_green, &background_green},
    {PELK_THEME_CYAN, &button_cyan, &background_cyan},
    {PELK_THEME_BLUE, &button_blue, &background_blue},
    {PELK_THEME_PURPLE, &button_purple, &background_purple},
    {PELK_THEME_GREY, &button_grey, &background_grey},
};
// Follows the table, so a new row also enlarges the built arrays and the loops.
constexpr int theme_count = sizeof(all_themes) / sizeof(all_themes[0]);

// Filled by create_themes(); a theme is "missing" until then.
const pelk_button_theme* built_button_themes[theme_count] = {};
// Static storage starts out null, which is how a lookup made before create_themes() is recognised.
const pelk_background_theme* built_background_themes[theme_count] = {};

// Turns a setting value into a slot that is within the arrays for any input. For example, 60
// matches Green in slot 4, while 7 matches nothing and ends at Blue in slot 6.
int slot_for_value(int value) {
  for (int i = 0; i < theme_count; ++i)
    if (all_themes[i].value == value) return i;
  // Blue is found by its value rather than by a fixed slot, so the rows can be reordered freely.
  for (int i = 0; i < theme_count; ++i)
    if (all_themes[i].value == PELK_THEME_BLUE) return i;
  // Reached only if the table has no Blue row; the first row then stands in.
  return 0;
}

}  // namespace

// Null until a selection is made. Code that reads these pointers directly must allow for that;
// active_button_theme() and active_background_theme() already substitute Blue.
const pelk_button_theme* pelk_current_button_theme = nullptr;
const pelk_background_theme* pelk_current_background_theme = nullptr;

// Copies only addresses of the constant tables, so nothing is allocated and a second call writes
// the same values. It doesn't touch the current pointers: a Blue fallback chosen earlier stays
// until the next selection.
void create_themes() {
  for (int i = 0; i < theme_count; ++i) {
    built_button_themes[i] = all_themes[i].button;
    built_background_themes[i] = all_themes[i].background;
  }
}

// An unknown value still yields Blue once the themes are built, so null here means that
// create_themes() hasn't run.
const pelk_button_theme* button_theme_for_value(int value) {
  return built_button_themes[slot_for_value(value)];
}

const pelk_background_theme* background_theme_for_value(int value) {
  return built_background_themes[slot_for_value(value)];
}

void select_button_theme(int value) {
  pelk_current_button_theme = nullptr;
  const pelk_button_theme* theme = button_theme_for_value(value);
  // An unknown setting value doesn't get here, because the lookup has already turned it into Blue;
  // this branch handles themes that aren't built yet.
  if (!theme) {
    // The debug level controls only the message; the fallback applies at every level.
    if (debug_level >= 2)
      debug_log("Error in switch_button_theme() - null theme for index %d.\n", value);
    theme = &button_blue;
  }
  pelk_current_button_theme = theme;
}

void select_background_theme(int value) {
  pelk_current_background_theme = nullptr;
  const pelk_background_theme* theme = background_theme_for_value(value);
  // Same fallback as for buttons, but to the background table, so one kind can be on its fallback
  // while the other is not.
  if (!theme) {
    if (debug_level >= 2)
      debug_log("Error in switch_background_theme() - null theme for index %d.\n", value);
    theme = &background_blue;
  }
  pelk_current_background_theme = theme;
}

// The button theme is the first argument although the background is applied first. Both are plain
// ints, so swapped arguments would compile and exchange the two settings.
void switch_themes(int theme, int background_theme) {
  select_background_theme(background_theme);
  select_button_theme(theme);
}

// The reference points to a constant table that lives as long as the program. It doesn't follow
// later switches, so fetch it again after a theme change instead of keeping it.
const pelk_button_theme& active_button_theme() {
  return pelk_current_button_theme ? *pelk_current_button_theme : button_blue;
}

const pelk_background_theme& active_background_theme() {
  return pelk_current_background_theme ? *pelk_current_background_theme : background_blue;
}

// The range check comes before the table access, so a bad index never reads outside the array.
// With Blue current, index 4 gives {255, 255, 0} and index -1 gives black.
pelk_color button_theme_color(int index) {
  if (index < 0 || index >= pelk_button_theme::color_count) return pelk_color(0, 0, 0);
  return active_button_theme().colors[index];
}

pelk_color background_theme_color(int index) {
  // The 3 is the size of colors in pelk_background_theme and must change along with it. Before any
  // selection, index 0 gives Blue's {0, 0, 96}.
  if (index < 0 || index >= 3) return pelk_color(0, 0, 0);
  return active_background_theme().colors[index];
}
