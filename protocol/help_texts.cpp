// The client's fixed help texts: keyboard shortcuts, version, and the list
// of client commands.
#include "protocol/game_session.h"
#include "support/fixed_text.h"

namespace {

// Prints the client's own help, version and command list on the main display, from two constant
// tables and some lines chosen at run time. The shortcuts and the version text open with
// start_client_message(), sit between two rule lines and end with a refresh, while the command
// list is printed without that frame. Table entries carry their line break in front, so text added
// after a table has to bring its own.
const char* const keyboard_lines[] = {
    "\nKeyboard controls you can use with this client:",
    "\n",
    "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)",
    "\nEscape            - erase current line",
    "\nControl D         - (break) erase current line and stop all aliases",
    "\nControl \\         - (abort) erase current line and stop all aliases",
    "\nControl K         - erase/kill current line",
    "\nControl M         - toggle automap window",
    "\nControl P         - toggle hitpoint display bar",
    "\nControl S         - freeze screen scrolling",
    "\nControl Z         - freeze screen scrolling",
    "\nControl Q         - unfreeze screen scrolling",
    "\nControl -         - decrease font size",
    "\nControl +         - increase font size",
    "\nControl [         - decrease automap size",
    "\nControl ]         - increase automap size",
    "\nControl {         - decrease input window size",
    "\nControl }         - increase input window size",
    "\nControl 1-9       - quick open/close of popup windows",
    "\nControl-Shift 1-9 - quick enable/disable of various features",
    "\nControl R         - reconnect to the server",
    "\nMiddle click      - paste the selected text into the input line",
    "\nControl-Shift H   - stop speaking and drop the lines waiting to be spoken",
    "\nAlt 1-9, Alt 0    - speak one of the last ten lines again (1 the latest)",
    "\nControl F         - find in the scrollback (Enter/Down older, Shift+Enter/Up",
    "\n                    newer, Escape closes)",
};

// The loop that prints this walks the whole array, so a new row needs no count changed. Rows below
// the second heading are typed without slashes.
const char* const command_help_lines[] = {
    "\n",
    "\nTarnlink Control Commands -------------------------------",
    "\n//commands               - this help screen",
    "\n//help                   - show keyboard shortcuts",
    "\n//version                - show client/server versions",
    "\n//break                  - send TTY *break*",
    "\n//history                - show recent client history",
    "\n//ping                   - check/update ping time",
    "\n//debug                  - display/change debug level",
    "\n//debugfile              - change name of debug file",
    "\n//cclear                 - quick clear of channel windows",
    "\n//clear                  - quick clear of all backscroll",
    "\n//quit                   - quick program exit",
    "\n//disconnect             - quick disconnect",
    "\n//reconnect              - disconnect, then connect again",
    "\n//speak on|off           - speak incoming text or stop",
    "\n//log [on|off|html|text] - session log to file (alone: where)",
    "\n",
    "\nCommands Used While Disconnected -----------------------",
    "\nconnect <port>           - connect on a specified port",
    "\nquit                     - quick program exit",
    "\n",
};

}  // namespace

// Leaves the style at normal 0x37, which the text printed after the rule relies on. The break is
// in front only, so the next text must start with one.
void pelk_game_session::show_rule_line() {
  pelk_text_target& main = host_.main_display();
  main.set_text_style(1, 0x33);
  main.add_text("\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
  main.set_text_style(0, 0x37);
}

void pelk_game_session::show_keyboard_shortcuts() {
  pelk_text_target& main = host_.main_display();
  start_client_message();
  main.add_text("\n");
  show_rule_line();
  for (const char* line : keyboard_lines) main.add_text(line);
  // Depends on the login state, so this row is added here and not kept in the constant table.
  if (login_state_ == LOGIN_PLAYING)
    main.add_text("\nF1-F12            - trigger aliases 'f01' through 'f12'");
  main.add_text("\nUp/Down           - look through previous commands");
  show_rule_line();
  main.add_text("\n");
  main.refresh();
}

void pelk_game_session::show_version() {
  pelk_text_target& main = host_.main_display();
  start_client_message();
  main.add_text("\n");
  show_rule_line();
  // Collects the block between the rules so that it reaches the display in a single add_text()
  // call.
  pelk_fixed_text text;
  text.append("\nVornhold Client Version: ");
  text.append(client_version);
  const char* launcher = host_.launcher_version();
  // A null or empty version means there is nothing to show, and the row is left out.
  if (launcher && launcher[0]) {
    text.append("\nLauncher Version:          ");
    text.append(launcher);
  }
  text.append("\nClient config directory:   ");
  text.append(host_.config_directory());
  text.append("\n");
  main.add_text(text.c_str());
  show_rule_line();
  main.add_text("\n");
  // The server's version is not known here. The request is only queued, so any answer arrives
  // later as server text, below the closing rule. Outside play, a notice is printed instead.
  if (is_connected() && login_state_ == LOGIN_PLAYING) send_line("version");
  else main.add_text("\nUnable to retrieve server version.");
  main.refresh();
}

void pelk_game_session::show_command_help() {
  pelk_text_target& main = host_.main_display();
  // Only the colors are reset. Unlike the other two texts, this one does not call
  // start_client_message(), so it neither makes the display follow new output nor resets the
  // stream parser.
  main.reset_colors();
  for (const char* line : command_help_lines) main.add_text(line);
  main.refresh();
}
