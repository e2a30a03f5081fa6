// The server-driven display commands ("config" records): a command word
// naming a part of the screen and a sub-command that switches it on or
// off or makes it flash. The words that switch a setting are the command
// column of the settings table; the host changes them as the menus do, so
// the menus, the layout and the status report follow as after a player's
// change.
#include <cstring>

#include "config/char_settings.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"
#include "support/strings.h"

namespace {

// Sub-commands of a routine.
enum sub_command { SUB_NONE, SUB_ENABLE, SUB_DISABLE, SUB_FLASH };

// with_toggles is false for callers that have already tried toggle_setting() or have nothing to
// switch; "enable" and "disable" then give SUB_NONE like an unknown word.
sub_command read_sub_command(const char* text, bool with_toggles) {
  if (with_toggles && word_equals(text, "enable")) return SUB_ENABLE;
  if (with_toggles && word_equals(text, "disable")) return SUB_DISABLE;
  if (word_equals(text, "flash")) return SUB_FLASH;
  return SUB_NONE;
}

constexpr int no_flash = -1;

// Each command word: the setting it switches (its word is the table's) or,
// for the panels that only flash, the word itself; what its "flash" makes
// flash; and the routine its errors name.
struct display_command {
  kx_setting setting;  // KX_SETTING_COUNT: flash only
  const char* word;    // flash-only commands
  int flash;           // a pelk_flash_target, or no_flash
  const char* routine;
};

const display_command commands[] = {
    {KX_SET_AUTOMAP_DISPLAY, nullptr, PELK_FLASH_AUTOMAP, "parse_cmd_automap"},
    {KX_SET_HINT_BUTTON_ENABLE, nullptr, PELK_FLASH_HINT_BUTTONS, "parse_cmd_hint_buttons"},
    {KX_SET_FKEY_BUTTON_DISPLAY, nullptr, no_flash, "parse_cmd_fkey_buttons"},
    {KX_SET_HPBAR_ENABLE, nullptr, PELK_FLASH_VITALS, "parse_cmd_status_bar"},
    {KX_SET_POPUP_DISPLAY, nullptr, PELK_FLASH_POPUP_BUTTONS, "parse_cmd_popup_display"},
    {KX_SETTING_COUNT, "main_window", PELK_FLASH_MAIN_DISPLAY, "parse_cmd_main_display"},
    {KX_SETTING_COUNT, "input_window", PELK_FLASH_INPUT_WINDOW, "parse_cmd_input_window"},
    {KX_SET_DIRECTION_BUTTON_ENABLE, nullptr, no_flash, "parse_cmd_direction_buttons"},
    {KX_SET_EXP_DISPLAY, nullptr, no_flash, "parse_cmd_exp_bar"},
};

const char* command_word(const display_command& c) {
  return c.setting == KX_SETTING_COUNT ? c.word : kx_settings[c.setting].command;
}

// Switches the setting to value; the automap has its own toggle, used only
// when the value really changes.
void switch_setting(pelk_protocol_host& host, kx_setting setting, int value) {
  if (setting != KX_SET_AUTOMAP_DISPLAY) {
    host.set_setting(setting, value);
  } else if ((host.get_setting(setting) != 0) != (value != 0)) {
    host.automap_toggle(value);
  }
}

void run_command(pelk_protocol_host& host, const display_command& c, const char* text) {
  const bool switches = c.setting != KX_SETTING_COUNT;
  const sub_command sub = read_sub_command(text, switches);
  if (sub == SUB_ENABLE || sub == SUB_DISABLE) {
    switch_setting(host, c.setting, sub == SUB_ENABLE ? 1 : 0);
    return;
  }
  if (sub == SUB_FLASH && c.flash != no_flash) {
    if (switches) switch_setting(host, c.setting, 1);
    host.start_flash(static_cast<pelk_flash_target>(c.flash));
    return;
  }
  if (debug_level >= 2) debug_log("Error in pelk_mw::%s(), bad command '%s'.\n", c.routine, text);
}

}  // namespace

void pelk_game_session::config_cmd_process(const char* command) {
  const char* p = command ? command : "";
  while (*p == ' ' || *p == '\t' || *p == '\n') p++;
  if (!*p) {
    if (debug_level >= 2)
      debug_log("Warning in pelk_mw::config_cmd_process() - got null string?\n");
    return;
  }
  for (const auto& c : commands) {
    if (!word_equals(p, command_word(c))) continue;
    const char* rest = next_arg(p);
    if (rest) run_command(host_, c, rest);
    return;
  }
  if (debug_level >= 2)
    debug_log("Warning in pelk_mw::config_cmd_process() - got unknown command '%s'.\n", command);
}
