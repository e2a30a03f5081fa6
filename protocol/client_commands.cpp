// The command line: echo, the "//" client commands, sending, and the few
// commands that mean something while disconnected.
#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol/game_session.h"
#include "support/debug_log.h"
#include "support/fixed_text.h"
#include "support/strings.h"

namespace {

// next_arg returns null when no argument follows; callers here get an empty string instead, so
// they can read the first character or take the length without a check.
const char* rest_of_line(const char* text) {
  const char* rest = next_arg(text);
  return rest ? rest : "";
}

// True when the line holds nothing but blanks, tabs and line feeds.
int first_word_empty(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
  return *text == 0;
}

}  // namespace

// Handles a line in a fixed order: echo, client command, then either the server or the
// disconnected commands. Client commands come before the connection test, so they work in both
// states. An echo of 1 marks a typed line, and in password mode such a line is not shown.
void pelk_game_session::process_command_line(const char* text, int echo) {
  if (!text) text = "";
  if (echo == 1 && !host_.is_password_mode() && host_.get_setting(KX_SET_LOCAL_ECHO))
    echo_command(text);
  if (run_client_command(text)) return;
  if (is_connected()) {
    // Typed lines only: the program's own lines (status reports) must not
    // hide a "quit" the player just sent.
    if (echo == 1) quit_sent_ = word_equals(text, "quit");
    // The quit flag is set afresh by each typed line that gets here, so typing something else
    // after "quit" clears it.
    send_line(text);
    return;
  }
  run_disconnected_command(text);
}

void pelk_game_session::echo_command(const char* text) {
  pelk_text_target& main = host_.main_display();
  // An empty line gets no separator, even when the setting is on.
  bool separator = host_.get_setting(KX_SET_CMD_SEPARATOR) && text[0];
  main.reset_colors();
  main.add_text("\n");
  if (separator) main.add_text("\n");
  main.set_text_style(1, 0x33);
  main.add_text(">");
  // Resetting here leaves only the ">" and "<" markers styled; the command itself appears in the
  // normal colours.
  main.reset_colors();
  main.add_text(text);
  main.set_text_style(1, 0x33);
  main.add_text("<");
  if (separator) {
    main.set_text_style(1, 0x37);
    main.add_text("\n-------------------------------------------------------------------------");
  }
  main.reset_colors();
  main.refresh();
}

// Returns 1 when the line was a client command (it is then never sent).
int pelk_game_session::run_client_command(const char* text) {
  pelk_text_target& main = host_.main_display();

  // The first matching test wins, so the order matters when a new command shares its opening
  // letters with an existing one.
  if (is_abbrev(text, "//commands", 3)) {
    show_command_help();
  } else if (is_abbrev(text, "//help", 3)) {
    show_keyboard_shortcuts();
  } else if (is_abbrev(text, "//version", 3)) {
    show_version();
  } else if (is_abbrev(text, "//break", 3)) {
    send_break();
  } else if (is_abbrev(text, "//history", 3)) {
    host_.list_history();
  } else if (is_abbrev(text, "//quit", 6) || is_abbrev(text, "//exit", 6)) {
    host_.system_shutdown();
  } else if (is_abbrev(text, "//disconnect", 6)) {
    end_connection("Disconnecting.");
  } else if (is_abbrev(text, "//clear", 4)) {
    main.clear();
    main.refresh();
  } else if (is_abbrev(text, "//chanclear", 4) || is_abbrev(text, "//cclear", 4)) {
    host_.channel_clear_channels();
    main.refresh();
  } else if ((word_equals(text, "kxping") || is_abbrev(text, "//ping", 3)) &&
             login_state_ == LOGIN_PLAYING) {
    // Outside LOGIN_PLAYING the ping words do not match here. They fall through to the host's
    // program commands and, if those decline, are treated as an ordinary line.
    send_ping();
  } else if (is_abbrev(text, "//echo", 3)) {
    main.add_text("\n");
    main.add_text(rest_of_line(text));
    main.refresh();
  } else if (is_abbrev(text, "//debuglevel", 5)) {
    debug_level_command(rest_of_line(text));
    main.refresh();
  } else if (is_abbrev(text, "//debugfilename", 8)) {
    debug_file_command(rest_of_line(text));
    main.refresh();
  } else if (word_equals(text, "//debugfill")) {
    host_.debug_fill();
    main.refresh();
  } else if (word_equals(text, "//icons")) {
    const char* rest = rest_of_line(text);
    // Hands the typed text to process_tagged_data under a fixed tag. Without an argument the data
    // is an empty string of length 0.
    process_tagged_data("icons", rest, static_cast<int>(strlen(rest)));
    main.refresh();
  } else if (word_equals(text, "//soundtest")) {
    const char* rest = rest_of_line(text);
    process_tagged_data("sound", rest, static_cast<int>(strlen(rest)));
    main.refresh();
  } else {
    // The host has the last say: a 0 from here makes the caller send the line or try it as a
    // disconnected command.
    return host_.run_program_command(text) ? 1 : 0;
  }
  return 1;
}

void pelk_game_session::run_disconnected_command(const char* text) {
  // A blank line does nothing while disconnected, and a line that matches none of the words below
  // is dropped without a message.
  if (first_word_empty(text)) return;
  if (is_prefix(text, "connect") || is_abbrev(text, "restart", 2) || is_abbrev(text, "start", 2) ||
      is_abbrev(text, "login", 4)) {
    const char* port = next_arg(text);
    // A missing port, or one that is not a number, becomes 0, which the link's interface describes
    // as asking for its default port.
    socket_connect(port ? atoi(port) : 0);
  } else if (is_abbrev(text, "quit", 3) || is_abbrev(text, "exit", 2)) {
    host_.system_shutdown();
  }
}

void pelk_game_session::show_debug_status() {
  pelk_text_target& main = host_.main_display();
  main.add_text("\n");
  // After a failed open only the filename and the failure are shown; the debug level is left out.
  if (debug_logfile_failed()) {
    pelk_fixed_text line;
    line.append("The failed filename is:  ");
    line.append(get_debug_logfile_name());
    main.add_text("\n");
    main.add_text("Debug logging is currently DISABLED - unable to open debug file.\n");
    main.add_text(line.c_str());
    main.add_text("\n");
    main.add_text("\n");
    return;
  }
  pelk_fixed_text line;
  line.appendf("The current debug level is:     %d\n", static_cast<int>(debug_level));
  line.append("The current debug filename is:  ");
  line.append(get_debug_logfile_name());
  line.append("\n");
  main.add_text(line.c_str());
}

// Without an argument this only reports the current state and how to use the command. With one,
// atoi reads the number, so text that does not start with a number gives level 0.
void pelk_game_session::debug_level_command(const char* argument) {
  pelk_text_target& main = host_.main_display();
  if (!argument[0]) {
    show_debug_status();
    main.add_text("\n");
    main.add_text("To change the debug level, you must give a number between 0 and 3.\n");
    main.add_text("\n");
    return;
  }
  // Read before the assignment so the message can show both levels, such as "from 0 to 2".
  int old_level = debug_level;
  debug_level = atoi(argument);
  pelk_fixed_text line;
  line.appendf("Debug level changed from %d to %d.\n", old_level, static_cast<int>(debug_level));
  main.add_text("\n");
  main.add_text(line.c_str());
  main.add_text("\n");
}

void pelk_game_session::debug_file_command(const char* argument) {
  pelk_text_target& main = host_.main_display();
  if (!argument[0]) {
    show_debug_status();
    main.add_text("\n");
    main.add_text("You must give a filename to change the debug file.\n");
    main.add_text("\n");
    return;
  }
  const char* current = get_debug_logfile_name();
  // Takes its own copy, because the name is replaced below and the old one may be needed to go
  // back. A null name becomes empty, meaning there is nothing to return to.
  std::string old_name = current ? current : "";
  // The open log is closed before the new name is set, so a failure further down has to reopen it.
  if (is_debug_logfile_open()) pelk_client_debug_logfile_close();
  pelk_client_set_debug_logfile_name(argument);

  main.add_text("\n");
  if (!debug_logfile_failed()) {
    main.add_text("Debug logfile changed.\n");
  } else if (old_name.empty()) {
    main.add_text("Unable to open logfile.  Please try again with a different name/path.\n");
  } else {
    // Setting the old name again tries to restore the previous log. The second failure check then
    // tells "old logfile not changed" apart from having no log at all.
    pelk_client_set_debug_logfile_name(old_name.c_str());
    if (debug_logfile_failed())
      main.add_text(
          "Unable to open new logfile, and could not re-open old logfile.  No logfile currently "
          "set.\n");
    else main.add_text("Unable to open new logfile, old logfile not changed.\n");
  }
  main.add_text("\n");
}
