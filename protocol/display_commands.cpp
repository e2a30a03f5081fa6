// The server-driven display commands ("config" records): a command word
// naming a part of the screen and a sub-command that switches it on or
// off or makes it flash, through the same setters the menus use, so the
// menus, the layout and the status report follow as after a player's
// change.
#include <cstring>

#include "config/config_listener.h"
#include "config/kx_config.h"
#include "protocol/display_commands.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"
#include "support/strings.h"

// Stores the setting, then brings the menus, the automap window and the layout into line with it.
// It does not check for a change, so a call with the current value still lays everything out
// again; parse_cmd_automap() tests for that first.
void pelk_automap_toggle(KxConfig& config, int value) {
  config.set_automap_display(value);
  kx_config_listener& ui = config.listener();
  // Read back after the store, so that the menus and the window follow what the config holds, not
  // the argument.
  const int shown = config.get_automap_display();
  ui.set_menu_check(KX_MENU_AUTOMAP, shown != 0);
  // Walks the ids from KX_MENU_BIG_MAP to KX_MENU_MAP_SMALLER inclusive, so those items must stay
  // consecutive in the enum; an id placed between them is enabled and greyed with the map.
  for (int id = KX_MENU_BIG_MAP; id <= KX_MENU_MAP_SMALLER; id++) ui.enable_menu(id, shown != 0);
  ui.show_automap(shown != 0, config.get_automap_docked() != 0);
  // Comes last so that the layout is worked out with the automap already shown or hidden.
  ui.relayout();
}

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

// Bad words are logged from debug level 2 up and otherwise ignored. It returns void, which lets
// callers write "return bad_command(...)" as an early exit.
void bad_command(const char* routine, const char* text) {
  if (debug_level >= 2) debug_log("Error in pelk_mw::%s(), bad command '%s'.\n", routine, text);
}

// "enable" / "disable" of a plain setting; false for any other word.
bool toggle_setting(const char* text, void (KxConfig::*set)(int)) {
  if (word_equals(text, "enable")) (kx_config().*set)(1);
  else if (word_equals(text, "disable")) (kx_config().*set)(0);
  else return false;
  // True means that the word was used up, even if the setting already had that value.
  return true;
}

}  // namespace

void pelk_game_session::config_cmd_process(const char* command) {
  // A null command is treated like an empty one, and leading blanks are skipped before the word is
  // compared.
  const char* p = command ? command : "";
  while (*p == ' ' || *p == '\t' || *p == '\n') p++;
  if (!*p) {
    if (debug_level >= 2) debug_log("Warning in pelk_mw::config_cmd_process() - got null string?\n");
    return;
  }
  using routine = void (pelk_game_session::*)(const char*);
  // Maps the server's word to its routine. A new part of the screen needs a row here and a
  // parse_cmd routine taking the text after the word.
  static const struct {
    const char* word;
    routine run;
  } commands[] = {
      {"automap", &pelk_game_session::parse_cmd_automap},
      {"hint_buttons", &pelk_game_session::parse_cmd_hint_buttons},
      {"fkey_buttons", &pelk_game_session::parse_cmd_fkey_buttons},
      {"status_bar", &pelk_game_session::parse_cmd_status_bar},
      {"popup_buttons", &pelk_game_session::parse_cmd_popup_display},
      {"main_window", &pelk_game_session::parse_cmd_main_display},
      {"input_window", &pelk_game_session::parse_cmd_input_window},
      {"direction_buttons", &pelk_game_session::parse_cmd_direction_buttons},
      {"exp_bar", &pelk_game_session::parse_cmd_exp_bar},
  };
  for (const auto& c : commands) {
    if (!word_equals(p, c.word)) continue;
    const char* rest = next_arg(p);
    // A known word without a sub-command is dropped without a log line; the return below keeps it
    // from being reported as unknown.
    if (rest) (this->*c.run)(rest);
    return;
  }
  if (debug_level >= 2)
    debug_log("Warning in pelk_mw::config_cmd_process() - got unknown command '%s'.\n", command);
}

void pelk_game_session::parse_cmd_automap(const char* text) {
  KxConfig& c = kx_config();
  switch (read_sub_command(text, true)) {
    case SUB_ENABLE:
      // Toggled only on a real change, so a repeated "enable" does not cause another relayout.
      if (!c.get_automap_display()) pelk_automap_toggle(c, 1);
      break;
    case SUB_DISABLE:
      if (c.get_automap_display()) pelk_automap_toggle(c, 0);
      break;
    case SUB_FLASH:
      // A hidden automap is switched on first, since a flash on it could not be seen.
      if (!c.get_automap_display()) pelk_automap_toggle(c, 1);
      host_.start_flash(PELK_FLASH_AUTOMAP);
      break;
    case SUB_NONE: bad_command("parse_cmd_automap", text); break;
  }
}

void pelk_game_session::parse_cmd_hint_buttons(const char* text) {
  if (toggle_setting(text, &KxConfig::set_hint_button_enable)) return;
  // toggle_setting() has already taken "enable" and "disable", so "flash" is the one word left to
  // accept.
  if (read_sub_command(text, false) != SUB_FLASH) return bad_command("parse_cmd_hint_buttons", text);
  // Flashing also turns the buttons on, and nothing here turns them off again afterwards.
  kx_config().set_hint_button_enable(1);
  host_.start_flash(PELK_FLASH_HINT_BUTTONS);
}

void pelk_game_session::parse_cmd_fkey_buttons(const char* text) {
  // There is no flash for these buttons: "flash" is logged as a bad command.
  if (!toggle_setting(text, &KxConfig::set_fkey_button_display)) bad_command("parse_cmd_fkey_buttons", text);
}

void pelk_game_session::parse_cmd_status_bar(const char* text) {
  // The hp bars of the vitals display, not the status bar at the bottom.
  if (toggle_setting(text, &KxConfig::set_hpbar_enable)) return;
  if (read_sub_command(text, false) != SUB_FLASH) return bad_command("parse_cmd_status_bar", text);
  // As with the hint buttons, the bars are made visible before the flash starts and stay on.
  kx_config().set_hpbar_enable(1);
  host_.start_flash(PELK_FLASH_VITALS);
}

void pelk_game_session::parse_cmd_popup_display(const char* text) {
  if (toggle_setting(text, &KxConfig::set_popup_display)) return;
  if (read_sub_command(text, false) != SUB_FLASH) return bad_command("parse_cmd_popup_display", text);
  // The setting goes on before the flash, so hidden buttons appear first.
  kx_config().set_popup_display(1);
  host_.start_flash(PELK_FLASH_POPUP_BUTTONS);
}

void pelk_game_session::parse_cmd_main_display(const char* text) {
  // The main display cannot be switched off from here, so "enable" and "disable" are logged as bad
  // commands too.
  if (read_sub_command(text, false) != SUB_FLASH) return bad_command("parse_cmd_main_display", text);
  host_.start_flash(PELK_FLASH_MAIN_DISPLAY);
}

void pelk_game_session::parse_cmd_input_window(const char* text) {
  // Like the main window, the input window can be flashed but not switched.
  if (read_sub_command(text, false) != SUB_FLASH) return bad_command("parse_cmd_input_window", text);
  host_.start_flash(PELK_FLASH_INPUT_WINDOW);
}

void pelk_game_session::parse_cmd_direction_buttons(const char* text) {
  // Takes "enable" and "disable"; anything else, "flash" included, is logged.
  if (!toggle_setting(text, &KxConfig::set_direction_button_enable))
    bad_command("parse_cmd_direction_buttons", text);
}

void pelk_game_session::parse_cmd_exp_bar(const char* text) {
  // Only the setting changes here; there is no flash for the experience bar.
  if (!toggle_setting(text, &KxConfig::set_exp_display)) bad_command("parse_cmd_exp_bar", text);
}
