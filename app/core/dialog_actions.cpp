/*
 * Turns a pressed dialog button into a handler and runs it through the host, and decides which
 * dialog, if any, a quit or disconnect request opens. The dialog kind links the two halves: a flow
 * step names it, the texts are looked up by it, and it comes back with the button to
 * pelk_run_dialog_button. Nothing is kept between calls. Logoff and disconnect ask the host about
 * the connection at the press, since it may have dropped while the dialog was open.
 */
#include "app/core/dialog_actions.h"

#include "support/debug_log.h"

namespace {

// Indexed by pelk_dialog_kind, so the rows must stay in the order of that enum.
const pelk_dialog_text texts[PELK_DIALOG_COUNT] = {
    {"pelk_newbie_quit_dialog", "Quit Vornhold?",
     "Your new character is not yet fully created.\nIf you quit now, your work may be lost.\n\nAre you sure?",
     "&Quit", nullptr, "&Cancel", 0},
    {"pelk_save_quit_dialog", "Save and Leave Vornhold?", "Log off and save your character?",
     "&Save and Quit", nullptr, "&Cancel", 10},
    {"pelk_pgm_exit_dialog", "Logoff Warning",
     "You are currently connected to the game.\n\nLog off and save your character?", "&Logoff",
     "&Exit Program", "&Cancel", 10},
    {"pelk_newbie_disconnect_dialog", "Disconnect Warning",
     "If you disconnect now, your new character may be lost!\n\nAre you sure?", "&Disconnect",
     nullptr, "&Cancel", 0},
    {"pelk_disconnect_dialog", "Disconnect Warning",
     "You are currently connected to the game.\n\nIf possible, you should 'recall' and 'quit'\nto log off "
     "your character instead of disconnecting.\nOtherwise, your character may be stranded in\nthe game "
     "world without you controlling it.\n\nTo try to log off the game, click the 'Logoff' button.\nIf you "
     "really just want to disconnect, click 'Disconnect'.",
     "&Logoff", "&Disconnect", "&Cancel", 0},
};

enum handler { NONE, QUIT, LOGOFF_FORCED, LOGOFF, DISCONNECT };

// NONE also covers a negative button that the dialog does not have (its text is null), so such a
// press has no effect.
handler handler_of(pelk_dialog_kind kind, pelk_dialog_button button) {
  if (button == PELK_BUTTON_CANCEL) return NONE;
  const bool ok = button == PELK_BUTTON_AFFIRMATIVE;
  switch (kind) {
    case PELK_DIALOG_NEWBIE_QUIT: return ok ? QUIT : NONE;
    case PELK_DIALOG_SAVE_QUIT: return ok ? LOGOFF_FORCED : NONE;
    case PELK_DIALOG_PGM_EXIT: return ok ? LOGOFF_FORCED : QUIT;
    case PELK_DIALOG_NEWBIE_DISCONNECT: return ok ? DISCONNECT : NONE;
    case PELK_DIALOG_DISCONNECT: return ok ? LOGOFF : DISCONNECT;
    default: return NONE;
  }
}

void log_handler(pelk_dialog_kind kind, const char* name) {
  if (debug_level >= 2) debug_log("%s::%s()\n", texts[kind].class_name, name);
}

}  // namespace

const pelk_dialog_text& pelk_dialog_texts(pelk_dialog_kind kind) {
  // An out-of-range kind gets the disconnect dialog's texts, so the reference is valid for any
  // value.
  return texts[kind >= 0 && kind < PELK_DIALOG_COUNT ? kind : PELK_DIALOG_DISCONNECT];
}

void pelk_run_dialog_button(pelk_dialog_kind kind, pelk_dialog_button button,
                            pelk_dialog_host& host) {
  if (kind < 0 || kind >= PELK_DIALOG_COUNT) return;
  switch (handler_of(kind, button)) {
    case NONE: return;
    case QUIT:
      log_handler(kind, "quit_handler");
      host.dialog_shutdown();
      return;
    case LOGOFF_FORCED:
    case LOGOFF: {
      log_handler(kind, "logoff_handler");
      if (!host.dialog_connected()) return;
      // Both logoffs share this block, so the handler is looked up again to tell them apart: Save
      // and Quit sends "quit -f" twice, the Disconnect dialog's Logoff sends plain "quit" twice.
      const bool forced = handler_of(kind, button) == LOGOFF_FORCED;
      const char* quit = forced ? "quit -f" : "quit";
      host.dialog_command_line("", 0);
      host.dialog_command_line("recall", 0);
      host.dialog_command_line(quit, 0);
      host.dialog_command_line("recall", 0);
      // The ordinary logoff echoes its last line like a typed one.
      host.dialog_command_line(quit, forced ? 0 : 1);
      return;
    }
    case DISCONNECT:
      log_handler(kind, "disconnect_handler");
      if (host.dialog_connected()) host.dialog_command_line("//disconnect", 0);
      return;
  }
}

namespace {

pelk_flow_step ask(pelk_dialog_kind kind, const char* command = nullptr) {
  pelk_flow_step s;
  s.ask = true;
  s.dialog = kind;
  s.command = command;
  return s;
}

pelk_flow_step shut_down() {
  pelk_flow_step s;
  s.shutdown = true;
  return s;
}

}  // namespace

// Creation is tested before playing, so it wins if both are set. Connected with neither set, there
// is nothing to confirm and the program shuts down at once.
pelk_flow_step pelk_program_exit_step(bool connected, bool creating, bool playing) {
  if (connected && creating) return ask(PELK_DIALOG_NEWBIE_QUIT);
  // The game tells the player first what quitting would cost.
  if (connected && playing) return ask(PELK_DIALOG_PGM_EXIT, "quit -check");
  return shut_down();
}

pelk_flow_step pelk_disconnect_step(bool connected, bool creating) {
  // The default step neither asks nor shuts down, so the caller has nothing to do.
  if (!connected) return pelk_flow_step();
  return ask(creating ? PELK_DIALOG_NEWBIE_DISCONNECT : PELK_DIALOG_DISCONNECT);
}

pelk_flow_step pelk_save_and_quit_step(bool connected, bool creating, bool playing) {
  if (connected && creating) return ask(PELK_DIALOG_NEWBIE_QUIT);
  // Unlike the program exit, no "quit -check" goes out before this dialog.
  if (connected && playing) return ask(PELK_DIALOG_SAVE_QUIT);
  return shut_down();
}
