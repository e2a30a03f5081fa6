// The table of character settings (rows in config/char_settings.def) and
// what the rest of the client reads from it: the setting ids, each row's
// file element, default, load check, menu item, display-command word,
// place in the status report and the effects of a change.
#pragma once

#include <climits>

#include "config/config_listener.h"

struct char_config;

// What a load keeps of a stored value.
struct kx_check {
  enum kind_t { any, bit, range, clamp } kind;
  int low, high;
  // range: the value that replaces one outside low..high.
  int otherwise;
  // The value a load keeps of value.
  constexpr int apply(int value) const {
    switch (kind) {
      case bit: return value & 1;
      case range: return value >= low && value <= high ? value : otherwise;
      case clamp: return value < low ? low : value > high ? high : value;
      case any: break;
    }
    return value;
  }
  constexpr bool allows(int value) const { return apply(value) == value; }
};
constexpr kx_check kx_any() { return {kx_check::any, 0, 0, 0}; }
constexpr kx_check kx_bit() { return {kx_check::bit, 0, 1, 0}; }
constexpr kx_check kx_range(int low, int high, int otherwise) {
  return {kx_check::range, low, high, otherwise};
}
constexpr kx_check kx_clamp(int low, int high) { return {kx_check::clamp, low, high, 0}; }

// Radio groups of the menu bar whose item follows one setting's value.
enum kx_radio_group {
  KX_RADIO_LAYOUT,
  KX_RADIO_GROUP_DISPLAY,
  KX_RADIO_BUTTON_THEME,
  KX_RADIO_BACKGROUND_THEME,
  KX_RADIO_BG_STYLE,
  KX_RADIO_LOG_FORMAT,
};
// The item of the group that stands for value; 0 when none does.
int kx_radio_menu_id(kx_radio_group group, int value);

// The menu item a setting is shown by.
struct kx_menu_ref {
  enum kind_t { none, check_item, radio } kind;
  // check_item: the kx_menu_id; radio: the kx_radio_group.
  int id;
};
constexpr kx_menu_ref kx_no_menu() { return {kx_menu_ref::none, 0}; }
constexpr kx_menu_ref kx_check_item(kx_menu_id id) { return {kx_menu_ref::check_item, id}; }
constexpr kx_menu_ref kx_radio(kx_radio_group group) { return {kx_menu_ref::radio, group}; }

// A setting's place in the status report ("kxlstatus" + twenty flag
// characters + three numbers).
struct kx_report {
  enum kind_t { none, flag, one_or_two, digit, number } kind;
  // flag, one_or_two, digit: the character 0..19; number: 0..2.
  int index;
  // The character a flag-like kind shows for value.
  constexpr char character(int value) const {
    switch (kind) {
      case flag: return value ? '1' : '0';
      case one_or_two: return value == 1 ? '1' : value == 2 ? '2' : '0';
      case digit: return value >= 0 && value <= 3 ? static_cast<char>('0' + value) : '9';
      case none:
      case number: break;
    }
    return '0';
  }
};
constexpr kx_report kx_no_report() { return {kx_report::none, 0}; }
constexpr kx_report kx_report_flag(int index) { return {kx_report::flag, index}; }
constexpr kx_report kx_report_one_or_two(int index) { return {kx_report::one_or_two, index}; }
constexpr kx_report kx_report_digit(int index) { return {kx_report::digit, index}; }
constexpr kx_report kx_report_number(int index) { return {kx_report::number, index}; }
// Characters of the report's flags; the character settings fill 1..18, the
// system's sound flag and the voting reminders the two others.
constexpr int kx_report_flag_count = 20;
constexpr int kx_report_audio_flag = 0;
constexpr int kx_report_voting_flag = 19;
constexpr int kx_report_number_count = 3;

// What a change of a setting redoes, in this order: the menu item (with
// KX_DO_MENU), the special effect, the layout, the repaint, the status
// report.
enum kx_setting_effects : unsigned {
  // Nothing at all when the value stays the same.
  KX_DO_ONLY_ON_CHANGE = 1u << 0,
  // Check (or uncheck) the row's menu item; a radio group checks the item
  // of the new value, if it has one.
  KX_DO_MENU = 1u << 1,
  KX_DO_RELAYOUT = 1u << 2,
  KX_DO_REPAINT = 1u << 3,
  KX_DO_REPORT = 1u << 4,
  // The special effects.
  KX_DO_TEXT_FONT = 1u << 5,     // re-measure the main text font
  KX_DO_STATUS_BAR = 1u << 6,    // show or hide the status bar while connected
  KX_DO_SKY_BAR = 1u << 7,       // the same for the sky bar
  KX_DO_VITALS = 1u << 8,        // the vitals display's bars (shown while connected)
  KX_DO_HIDE_GROUP = 1u << 9,    // the group display goes when switched off (0)
  KX_DO_SCROLLBAR = 1u << 10,    // the main scrollback's scrollbar
  KX_DO_LAYOUT_MODE = 1u << 11,  // place automap and group display, rebuild the background
  KX_DO_THEMES = 1u << 12,       // switch the themes
  KX_DO_THEMES_AND_BACKGROUND = 1u << 13,  // switch the themes and redraw the background
  KX_DO_CHANNEL_WINDOW = 1u << 14,         // open or close the channel window
};

// Setting ids: KX_SET_FONT_SIZE, KX_SET_KEYPAD_WALKING, ... in table order.
enum kx_setting {
#define KX_SETTING(ID, ...) KX_SET_##ID,
#include "config/char_settings.def"
  KX_SETTING_COUNT
};

// The value an older key leaves alone.
constexpr int kx_keep_value = INT_MIN;

struct kx_setting_info {
  kx_setting id;
  const char* element;
  int char_config::*field;
  int default_value;
  kx_check check;
  kx_menu_ref menu;
  // Null when no display command switches it.
  const char* command;
  kx_report report;
  unsigned does;
};

extern const kx_setting_info kx_settings[KX_SETTING_COUNT];

// The setting shown by this check item; KX_SETTING_COUNT for any other id.
kx_setting kx_setting_of_check_item(int menu_id);
