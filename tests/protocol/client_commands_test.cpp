// The command line processor: echo, the "//" commands with their minimum
// abbreviations, sending while connected and the disconnected commands.
#include <gtest/gtest.h>

#include <string>

#include "protocol/game_session.h"
#include "recording_host.h"
#include "tests/support/test_dir.h"

namespace {

// The session is built from the host and the link, so both are declared before it: members are
// constructed in this order and destroyed in reverse.
struct session_fixture {
  recording_host host;
  scripted_link link;
  pelk_game_session session{host, &link};

  // Only the queue and the host's records are wiped. The link keeps its connect count, so a caller
  // that wants to see a new connect must note the count after this call.
  void connect() {
    session.socket_connect(0);
    session.outgoing().clear();  // forget the greeting
    host.main.text.clear();
    host.calls.clear();
  }
  // Copies by length and leaves the queue as it is, so a test can look at the waiting bytes
  // repeatedly.
  std::string queued() const {
    return std::string(session_outgoing().data(), session_outgoing().pending());
  }
  const pelk_outgoing_queue& session_outgoing() const {
    // The cast lets const helpers reach outgoing(); the result goes back as const, so callers can
    // only read the queue.
    return const_cast<pelk_game_session&>(session).outgoing();
  }
  bool shows(const std::string& s) const { return host.main.text.find(s) != std::string::npos; }
};

// What a line did, in one word, for the table below.
std::string effect_of(session_fixture& f, int connects_before) {
  // The first match wins, so the order matters: the particular effects come before the general
  // ones. A ping and a break are queued text too and would be reported as "sent ..." if that check
  // stood above theirs.
  if (f.host.shutdowns) return "quit";
  if (f.link.connects > connects_before) return "connect " + std::to_string(f.link.last_port);
  if (f.shows("Disconnecting.")) return "disconnect";
  if (f.shows("Tarnlink Control Commands")) return "commands";
  if (f.shows("Keyboard controls you can use")) return "help";
  if (f.shows("Vornhold Client Version: 1.096-w32-alpha1")) return "version";
  if (f.host.count_calls("list_history")) return "history";
  if (f.host.count_calls("clear_channels")) return "chanclear";
  for (const std::string& c : f.host.main.calls)
    if (c == "clear") return "clear";
  if (f.shows("You must give a filename to change the debug file.")) return "debugfilename";
  if (f.shows("The current debug level is:")) return "debuglevel";
  if (f.host.count_calls("debug_fill")) return "debugfill";
  if (f.queued() == "kxping\n") return "ping";
  if (f.queued() == "\x03\n") return "break";
  if (!f.queued().empty()) return "sent " + f.queued();
  if (f.shows("\nhello")) return "echo";
  return "nothing";
}

// One line typed in a given state, with the word or phrase effect_of() must return for it.
struct command_row {
  const char* line;
  bool connected;
  int login_state;
  const char* effect;
};

TEST(ClientCommands, MinimumAbbreviationsAndDisconnectedCommands) {
  // Neighbouring rows mark the borders between abbreviations: "//c" lists the commands, "//cl"
  // clears and "//ch" clears the channels. A line that is too short ("//q") or runs past the name
  // ("//commandsx") goes to the server as plain text when connected. The login state counts as
  // well: "//p" pings in state 2 but is sent literally in state 1. Offline, a bad port such as
  // "abc" falls back to 3102.
  const command_row rows[] = {
      {"//c", true, 2, "commands"},
      {"//COMMANDS", true, 2, "commands"},
      {"//commandsx", true, 2, "sent //commandsx\n"},
      {"//cl", true, 2, "clear"},
      {"//ch", true, 2, "chanclear"},
      {"//cc", true, 2, "chanclear"},
      {"//h", true, 2, "help"},
      {"//hi", true, 2, "history"},
      {"//v", true, 0, "version"},
      {"//b", true, 2, "break"},
      {"//bx", true, 2, "sent //bx\n"},
      {"//e hello", true, 2, "echo"},
      {"//ex", true, 2, "sent //ex\n"},
      {"//exit", false, 0, "quit"},
      {"//quit", true, 2, "quit"},
      {"//q", true, 2, "sent //q\n"},
      {"//q", false, 0, "nothing"},
      {"//deb", true, 2, "debuglevel"},
      {"//debug", true, 2, "debuglevel"},
      {"//debugf", true, 2, "debugfilename"},
      {"//debugfill", true, 2, "debugfill"},
      {"//p", true, 2, "ping"},
      {"kxping", true, 2, "ping"},
      {"//p", true, 1, "sent //p\n"},
      {"kxping", false, 0, "nothing"},
      {"//disc", true, 2, "disconnect"},
      {"//dis", true, 2, "sent //dis\n"},
      {"look", true, 2, "sent look\n"},
      {"", true, 2, "sent \n"},
      {"qui", false, 0, "quit"},
      {"q", false, 0, "nothing"},
      {"ex", false, 0, "quit"},
      {"co 4000", false, 0, "connect 4000"},
      {"c", false, 0, "connect 3102"},
      {"login", false, 0, "connect 3102"},
      {"log", false, 0, "nothing"},
      {"re", false, 0, "connect 3102"},
      {"st 5000", false, 0, "connect 5000"},
      {"connect abc", false, 0, "connect 3102"},
      {"look", false, 0, "nothing"},
      {"", false, 0, "nothing"},
  };
  for (const command_row& row : rows) {
    SCOPED_TRACE(std::string("line '") + row.line + "' " +
                 (row.connected ? "connected" : "offline"));
    // Each row gets its own session and host, so effects cannot leak from one row to the next.
    session_fixture f;
    f.session.set_auto_connect_done();
    if (row.connected) f.connect();
    // Set after connecting, so the state given in the row is the one in force when the line runs.
    f.session.set_login_state(row.login_state);
    // Connected rows have already connected once by now; only an increase from here on is counted
    // as the line's doing.
    int connects = f.link.connects;
    f.host.main.text.clear();
    // The 0 marks the line as generated, which keeps the local echo out of the text. The "hello"
    // that effect_of() looks for must therefore come from the echo command itself.
    f.session.process_command_line(row.line, 0);
    EXPECT_EQ(effect_of(f, connects), row.effect);
  }
}

TEST(ClientCommands, EchoWithAndWithoutSeparator) {
  {
    session_fixture f;
    f.host.settings[KX_SET_CMD_SEPARATOR] = 1;
    f.session.process_command_line("//echo", 1);  // a client command still echoes
    std::string dashes(73, '-');
    // The recorded text keeps its colour tags as written, so this fixes the tags, the brackets
    // around the line and the 73 dashes in their exact order.
    EXPECT_EQ(f.host.main.text,
              "{reset}\n\n{1,33}>{reset}//echo{1,33}<{1,37}\n" + dashes + "{reset}\n");
  }
  {
    session_fixture f;
    f.host.settings[KX_SET_CMD_SEPARATOR] = 1;
    f.session.process_command_line("", 1);  // empty line: no separator
    EXPECT_EQ(f.host.main.text, "{reset}\n{1,33}>{reset}{1,33}<{reset}");
  }
  {
    session_fixture f;
    // Three silent cases write to the same record and are checked together at the end: the text
    // stays empty only if none of them echoed. The password flag is reset before the third, so
    // that there the setting alone suppresses the echo.
    f.session.process_command_line("look", 0);  // generated lines are never echoed
    f.host.password = 1;
    f.session.process_command_line("secret", 1);  // nor passwords
    f.host.password = 0;
    f.host.settings[KX_SET_LOCAL_ECHO] = 0;
    f.session.process_command_line("look", 1);
    EXPECT_EQ(f.host.main.text, "");
  }
}

TEST(ClientCommands, DebugLevelAndDebugFile) {
  session_fixture f;
  // The debug level is a global that outlives the fixture, so it is saved here and put back after
  // the check.
  int old = debug_level;
  debug_level = 1;
  f.session.process_command_line("//debuglevel 7", 0);
  EXPECT_EQ(debug_level, 7);
  EXPECT_TRUE(f.shows("\nDebug level changed from 1 to 7.\n\n"));
  debug_level = old;

  f.host.main.text.clear();
  f.session.process_command_line("//debuglevel", 0);
  EXPECT_TRUE(f.shows("To change the debug level, you must give a number between 0 and 3.\n"));

  // An impossible file name with no previous explicit name.
  if (is_debug_logfile_open()) pelk_client_debug_logfile_close();
  f.host.main.text.clear();
  f.session.process_command_line("//debugfilename /nonexistent dir/x.txt", 0);
  EXPECT_TRUE(f.shows("Unable to open logfile.  Please try again with a different name/path.\n"));

  // A good name, then a bad one: the old file is kept.
  test_dir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string log_file = dir / "log.txt";
  f.host.main.text.clear();
  f.session.process_command_line(("//debugfilename " + log_file).c_str(), 0);
  EXPECT_TRUE(f.shows("Debug logfile changed.\n"));
  f.host.main.text.clear();
  f.session.process_command_line("//debugfilename /nonexistent dir/y.txt", 0);
  EXPECT_TRUE(f.shows("Unable to open new logfile, old logfile not changed.\n"));
  // The message alone would not prove it: the name on record must still be that of the good file.
  EXPECT_STREQ(get_debug_logfile_name(), log_file.c_str());
  // Closed while the test directory still exists, since dir goes out of scope at the end of the
  // test.
  pelk_client_debug_logfile_close();
}

TEST(ClientCommands, HelpAndVersionTexts) {
  session_fixture f;
  f.session.process_command_line("//help", 0);
  // The rule starts with its own line break, so it can follow the last help line directly, as the
  // check for the closing rule expects.
  std::string rule = "{1,33}\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-={0,37}";
  EXPECT_TRUE(f.shows(rule + "\nKeyboard controls you can use with this client:\n"));
  EXPECT_TRUE(f.shows("\nControl \\         - (abort) erase current line and stop all aliases"));
  // The function keys are listed only once the login state is 2, as the second run of the command
  // shows; no connection is needed for that.
  EXPECT_FALSE(f.shows("F1-F12"));
  EXPECT_TRUE(f.shows("\nUp/Down           - look through previous commands" + rule + "\n"));

  f.host.main.text.clear();
  f.session.set_login_state(2);
  f.session.process_command_line("//help", 0);
  EXPECT_TRUE(f.shows("\nF1-F12            - trigger aliases 'f01' through 'f12'"));

  // Disconnected, no launcher: no launcher line, no server version.
  f.host.main.text.clear();
  // The login state was set to 2 above, but this session never connected, so the server cannot be
  // asked.
  f.session.process_command_line("//version", 0);
  EXPECT_TRUE(
      f.shows("\nVornhold Client Version: 1.096-w32-alpha1\nClient config directory:   cfgdir\n"));
  EXPECT_TRUE(f.shows("\nUnable to retrieve server version."));

  // Connected and logged in, with a launcher: asks the server.
  session_fixture g;
  g.host.launcher = "2.3";
  g.connect();
  g.session.set_login_state(2);
  g.session.process_command_line("//version", 0);
  EXPECT_TRUE(g.shows("\nLauncher Version:          2.3"));
  EXPECT_FALSE(g.shows("Unable to retrieve"));
  // connect() emptied the queue, so the request must be the only thing waiting in it.
  EXPECT_EQ(g.queued(), "version\n");

  f.host.main.text.clear();
  f.session.process_command_line("//commands", 0);
  EXPECT_TRUE(f.shows("\nconnect <port>           - connect on a specified port"));
  EXPECT_FALSE(f.shows("//echo"));
}

// The program's own commands get what no session command took, and only that:
// "//cl" stays the session's "//clear" even when the program knows "//cl...".
TEST(ClientCommands, ProgramCommandsComeAfterTheSessionsAndAreNeverSent) {
  session_fixture f;
  // With this prefix the host is ready to take lines starting with "//". The zero count for "//cl"
  // then shows that the session tries its own commands first.
  f.host.program_prefix = "//";
  f.connect();
  f.session.process_command_line("//log on", 0);
  f.session.process_command_line("//cl", 0);
  f.session.process_command_line("look", 0);
  EXPECT_EQ(f.host.count_calls("program //log on"), 1);
  EXPECT_EQ(f.host.count_calls("program //cl"), 0);
  bool cleared = false;
  for (const std::string& c : f.host.main.calls) cleared |= c == "clear";
  EXPECT_TRUE(cleared);
  // Comparing the whole queue also proves that "//log on" was not sent to the server as text.
  EXPECT_EQ(f.queued(), "look\n");
}

}  // namespace
