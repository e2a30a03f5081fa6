// The session over a scripted link: connect and greeting, the per-tick
// step, the outgoing queue, the end of a connection, the status report,
// the routing of server text and the tags the protocol handles itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "protocol/game_session.h"
#include "recording_host.h"
#include "tests/support/log_capture.h"

namespace {

// Microseconds, since an advance of 230500 is shown as a ping of 230 ms. Shared by the tests of
// this file, so a test sets it before relying on it.
int64_t fake_now = 0;
int64_t fake_clock() { return fake_now; }

// Session is declared last because it takes references to the host and the address of the link;
// both must exist first and outlive it.
struct session_fixture {
  recording_host host;
  scripted_link link;
  pelk_game_session session{host, &link};

  // Goes straight to the session's parser, past the link, so it needs no connection. Passing the
  // size keeps bytes such as 0xff or 0x01 intact.
  void feed(const std::string& bytes) {
    session.process_socket_data(bytes.data(), static_cast<int>(bytes.size()));
  }
  // Searches the full text, the client's own messages included. Tests use it to show that a
  // message came exactly once, where a plain find could not tell one from two.
  int count_in_main(const std::string& s) const {
    int n = 0;
    for (size_t p = host.main.text.find(s); p != std::string::npos;
         p = host.main.text.find(s, p + 1))
      ++n;
    return n;
  }
};

// --- outgoing queue ---------------------------------------------------------

TEST(OutgoingQueue, FillsToCapacityCutsTheRestAndKeepsUnsentBytesInOrder) {
  log_capture log(2);
  // The queue holds 10000 bytes: 9000 and 1000 fill it exactly without a log line, and one more
  // byte is refused, returns 0 and logs the error once.
  pelk_outgoing_queue q;
  std::string first(9000, 'a');
  EXPECT_EQ(q.append(first.c_str()), 9000);
  std::string exact(1000, 'b');
  EXPECT_EQ(q.append(exact.c_str()), 1000);  // exactly the free space: no log line
  EXPECT_EQ(log.count("not enough space"), 0);
  EXPECT_EQ(q.append("c"), 0);
  EXPECT_EQ(log.count("Error in append_outgoing_string() - not enough space in outgoing buffer?\n"),
            1);

  pelk_outgoing_queue r;
  r.append(std::string(9995, 'x').c_str());
  // 9995 bytes leave room for 5, so the first half of the string is kept, and the return value
  // tells the caller how much went in.
  EXPECT_EQ(r.append("0123456789"), 5);
  EXPECT_EQ(std::string(r.data() + 9995, 5), "01234");

  pelk_outgoing_queue p;
  p.append("0123456789");
  // Removes the sent bytes from the front: 10 less 3 leaves 7, and data() must then begin at the
  // '3'.
  p.consume(3);  // a write took 3 of 10
  EXPECT_EQ(p.pending(), 7);
  EXPECT_EQ(std::string(p.data(), p.pending()), "3456789");
}

// --- connection ---------------------------------------------------------------

TEST(Session, FirstTickConnectsAndGreetsThenReadsFromTheNextTick) {
  session_fixture f;
  // Queued before the connection exists, so an empty ansi after the first tick shows that this
  // tick did not read.
  f.link.reads.push_back("Welcome!\n");
  f.session.socket_handler();  // connects, sees the socket connected
  EXPECT_EQ(f.link.connects, 1);
  EXPECT_EQ(f.link.last_port, 3102);
  EXPECT_EQ(f.host.main.ansi, "");  // reading starts next tick
  // The session's own line goes into text only, which is why ansi could still be empty just above.
  EXPECT_NE(f.host.main.text.find("\nConnecting to server...\n"), std::string::npos);
  EXPECT_EQ(f.host.calls.front(), "connect_started");
  EXPECT_EQ(f.host.calls.back(), "history 1");

  // Typed before the greeting has gone out. Both wait in the same queue, so the greeting must
  // still come first in written.
  f.session.process_command_line("look", 1);
  f.session.socket_handler();
  EXPECT_EQ(f.host.main.ansi, "Welcome!\n");
  EXPECT_EQ(f.link.written, "_Tarnlink DFLT0123456789abcdef0123456789ab 1.096-w32-alpha1\nlook\n");
  EXPECT_EQ(f.host.main.refreshes > 0, true);

  f.session.socket_handler();  // nothing more to do
  EXPECT_EQ(f.link.connects, 1);
}

// The identifier is stored from the server's "uuid" record or the per-user
// store; whatever it holds, the greeting stays one line of three words.
TEST(Session, GreetingIsOneLineWhateverTheIdentifierHolds) {
  struct row {
    std::string identifier;
    // The identifier as the greeting should carry it. A newline, a space and bytes outside
    // printable ASCII each turn into a dot, so "caf" and three such bytes give "caf..."; 40
    // characters are cut to 33, and an empty identifier leaves its place empty.
    std::string word;
  } rows[] = {
      {"abc\nlook", "abc.look"},
      {"two words", "two.words"},
      {"caf\xe9\x7f\t", "caf..."},
      {std::string(40, 'x'), std::string(33, 'x')},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.identifier);
    session_fixture f;
    f.host.identifier = row.identifier;
    // Two ticks are needed: the first connects and queues the greeting, the second writes it.
    f.session.socket_handler();
    f.session.socket_handler();
    EXPECT_EQ(f.link.written, "_Tarnlink " + row.word + " 1.096-w32-alpha1\n");
  }
}

TEST(Session, PartialWritesKeepTheRestForTheNextTick) {
  session_fixture f;
  f.session.socket_handler();
  // Set after the connecting tick, which writes nothing yet, so the whole greeting is still queued
  // and gets split.
  f.link.write_limit = 10;
  std::string expected = "_Tarnlink DFLT0123456789abcdef0123456789ab 1.096-w32-alpha1\n";
  f.session.send_line("north");
  expected += "north\n";
  // The greeting has 60 bytes and "north\n" another 6, so at 10 bytes per write it takes seven
  // ticks. The bound of 20 only stops a queue that never empties.
  for (int tick = 0; tick < 20 && f.session.outgoing().pending(); ++tick) {
    f.session.socket_handler();
    // A second write within a tick would push the total past 10 bytes per tick and fail here.
    EXPECT_LE(f.link.written.size(), static_cast<size_t>(10 * (tick + 1)));  // one write per tick
  }
  EXPECT_EQ(f.link.written, expected);
}

// Each budget-clock reading moves time on by 5 ms, as if every chunk took
// that long to parse and show.
int64_t slow_now = 0;
// Moves on before returning, so no two readings are equal. In microseconds, like the other clock.
int64_t slow_clock() { return slow_now += 5000; }

TEST(Session, AFloodIsReadOverSeveralTicksAndLosesNothing) {
  session_fixture f;
  f.session.set_budget_clock(slow_clock);
  f.session.socket_handler();  // connect
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    std::string chunk = "line " + std::to_string(i) + "\n";
    f.link.reads.push_back(chunk);
    expected += chunk;
  }
  // Queued while ten chunks wait, to show that a flood from the server cannot hold back what the
  // player typed.
  f.session.send_line("look");
  f.session.socket_handler();
  // 8 ms of budget at 5 ms per chunk: two chunks, then the tick moves on
  // and still writes what is queued.
  EXPECT_EQ(f.host.main.ansi, "line 0\nline 1\n");
  EXPECT_NE(f.link.written.find("look\n"), std::string::npos);
  // Eight chunks remain, and at two per tick they need four more ticks; the bound of 10 keeps a
  // stuck session from looping forever.
  for (int tick = 0; tick < 10 && !f.link.reads.empty(); ++tick) f.session.socket_handler();
  EXPECT_EQ(f.host.main.ansi, expected);
}

// The event loop's readable callback drains like the tick does, but only
// once a tick has seen the connection, and says when the budget ran out.
TEST(Session, ReadableDrainStartsWithTheTickAndReportsARemainder) {
  // The return value matters to the event loop: 1 asks to be called again because data remains, 0
  // means the callback can wait for the socket.
  session_fixture f;
  f.link.reads.push_back("early\n");
  EXPECT_EQ(f.session.socket_readable(), 0);  // never connects by itself
  EXPECT_EQ(f.link.connects, 0);
  // Only this tick opens the way for reading. "early" stays queued through it and is fetched by
  // the callback that follows.
  f.session.socket_handler();  // connects and sees the connection
  EXPECT_EQ(f.host.main.ansi, "");
  EXPECT_EQ(f.session.socket_readable(), 0);
  EXPECT_EQ(f.host.main.ansi, "early\n");
  f.link.reads.push_back("now\n");
  f.session.send_line("look");
  EXPECT_EQ(f.session.socket_readable(), 0);
  EXPECT_EQ(f.host.main.ansi, "early\nnow\n");
  // The callback also writes, so a typed line need not wait for the next tick.
  EXPECT_NE(f.link.written.find("look\n"), std::string::npos);

  f.session.set_budget_clock(slow_clock);
  for (int i = 0; i < 5; ++i) f.link.reads.push_back("flood\n");
  EXPECT_EQ(f.session.socket_readable(), 1);  // two chunks fit the budget
  EXPECT_EQ(f.link.reads.size(), 3u);
  // The body is empty because each call does the reading; with three chunks left, the loop ends
  // once a call reports no remainder.
  while (f.session.socket_readable()) {
  }
  EXPECT_TRUE(f.link.reads.empty());
  // The reads queue is empty here, so the 1 can only come from buffered_bytes(). Without it the
  // loop would wait on a quiet socket while decrypted data lay unread.
  f.link.buffered = 5;  // held inside TLS: the socket will not say so
  EXPECT_EQ(f.session.socket_readable(), 1);
  f.link.buffered = 0;

  // With nothing queued, the next read reports the close. The connection then ends inside the
  // callback, and a further call must find nothing to do and show no second message.
  f.link.close_after_reads = true;
  EXPECT_EQ(f.session.socket_readable(), 0);
  EXPECT_EQ(f.count_in_main("Connection closed by server."), 1);
  EXPECT_EQ(f.session.reading(), 0);
  EXPECT_EQ(f.session.socket_readable(), 0);
}

TEST(Session, EndOfConnectionMessages) {
  struct row {
    const char* what;
    // Chooses between the two messages when a read fails: 0 is a clean close, any other value here
    // a lost connection.
    int read_error;
    int write_fails;
    const char* message;
  };
  const row rows[] = {
      {"clean close by the server", 0, 0, "Connection closed by server."},
      {"reset by the network", -21, 0, "Connection to server lost."},
      {"write failure", 0, 1, "Connection to server lost."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    session_fixture f;
    f.session.socket_handler();
    // The state that a login sets, so that the 0 checked below shows the end of the connection
    // resetting it.
    f.session.set_login_state(2);
    if (r.write_fails) {
      // The greeting is still queued from the first tick, so the next tick has something to write
      // and meets the failure.
      f.link.write_result_override = -1;
    } else {
      // Data queued before the close is still read first; only then does the link report its end.
      f.link.reads.push_back("bye\n");
      f.link.close_after_reads = true;
      f.link.read_err = r.read_error;
    }
    f.session.socket_handler();
    EXPECT_EQ(f.count_in_main(r.message), 1);
    // Compares the whole block with its style marks: plain colour, the message between blank
    // lines, then the advice with the two commands highlighted.
    EXPECT_NE(f.host.main.text.find(std::string("{0,37}\n\n") + r.message +
                                    "\n\nTo log in again, type '{1,33}connect{0,37}' or use the "
                                    "{1,33}File / Connect{0,37} menu option.\n\n"),
              std::string::npos);
    EXPECT_EQ(f.session.login_state(), 0);
    EXPECT_EQ(f.host.title, "Vornhold");
    EXPECT_EQ(f.host.count_calls("ended_panels"), 1);
    EXPECT_EQ(f.host.count_calls("ended_cleanup"), 1);
    // The relayout has to come last, after the panels and the cleanup have changed what there is
    // to lay out.
    EXPECT_EQ(f.host.calls.back(), "relayout");
    // The ended connection must not be handled again, and connects staying at 1 shows that a tick
    // does not reconnect by itself.
    f.session.socket_handler();  // no second message, no reconnect
    EXPECT_EQ(f.count_in_main(r.message), 1);
    EXPECT_EQ(f.link.connects, 1);
  }
}

TEST(Session, DisconnectCommandShowsItsMessageOnce) {
  session_fixture f;
  f.session.socket_handler();
  f.session.socket_handler();
  f.session.process_command_line("//disconnect", 1);
  // The extra ticks meet a link that the command has already closed; they must not take that for a
  // lost connection and add a second message.
  f.session.socket_handler();
  f.session.socket_handler();
  EXPECT_EQ(f.count_in_main("Disconnecting."), 1);
  EXPECT_EQ(f.count_in_main("Connection to server lost."), 0);
  EXPECT_EQ(f.host.count_calls("history 0"), 1);
}

TEST(Session, FailedConnects) {
  {
    session_fixture f;
    f.link.lookup_ok = 0;
    f.session.socket_handler();
    EXPECT_EQ(f.count_in_main("Unable to look up address for game server."), 1);
    // Without an address, no connect is tried.
    EXPECT_EQ(f.link.connects, 0);
  }
  {
    session_fixture f;
    f.link.connect_result = -1;
    f.session.socket_handler();
    // A second tick must neither try again nor report the failed connect as a lost connection.
    f.session.socket_handler();
    EXPECT_EQ(f.count_in_main("Unable to connect to server."), 1);
    EXPECT_EQ(f.count_in_main("Connection to server lost."), 0);
    EXPECT_EQ(f.session.outgoing().pending(), 0);  // no greeting queued
  }
}

// Why a connection ended decides whether the client may connect again by
// itself: only a drop nobody asked for counts.
TEST(Session, EachEndKnowsItsCause) {
  struct row {
    const char* name;
    // Each row drives its own fixture up to the end of a connection; the loop then checks only the
    // recorded cause.
    std::function<void(session_fixture&)> act;
    pelk_game_session::end_cause cause;
  };
  // The first tick connects, the second reads and sends the greeting. The rows capture this and
  // drop by reference, so both are declared before rows and outlive it.
  const auto connect = [](session_fixture& f) {
    f.session.socket_handler();
    f.session.socket_handler();
  };
  const auto drop = [](session_fixture& f) {
    f.link.close_after_reads = true;
    // Any non-zero error would do: it makes the close a network failure, so a row that still ends
    // as requested owes that to what came before.
    f.link.read_err = 104;
    f.session.socket_handler();
  };
  const row rows[] = {
      {"lookup fails",
       [](session_fixture& f) {
         f.link.lookup_ok = 0;
         f.session.socket_handler();
       },
       pelk_game_session::END_CONNECT_FAILED},
      {"connect fails",
       [](session_fixture& f) {
         f.link.connect_result = -1;
         f.session.socket_handler();
       },
       pelk_game_session::END_CONNECT_FAILED},
      {"certificate refused",
       [](session_fixture& f) {
         f.link.connect_result = -1;
         // The connect result is the same as in the row before; only this flag separates a refusal
         // from an ordinary failure.
         f.link.refused = 1;
         f.session.socket_handler();
       },
       pelk_game_session::END_REFUSED},
      {"dropped",
       [&](session_fixture& f) {
         connect(f);
         drop(f);
       },
       pelk_game_session::END_DROPPED},
      {"after a typed quit",
       [&](session_fixture& f) {
         connect(f);
         // The quit is remembered until the link ends, so the same drop that counted as unasked in
         // the row before is now a requested end.
         f.session.process_command_line("quit", 1);
         drop(f);
       },
       pelk_game_session::END_REQUESTED},
      {"a typed line after the quit",
       [&](session_fixture& f) {
         connect(f);
         f.session.process_command_line("quit", 1);
         // Any line typed after the quit cancels it: the player evidently stayed connected, so a
         // later drop is unexpected again.
         f.session.process_command_line("look", 1);
         drop(f);
       },
       pelk_game_session::END_DROPPED},
      {"after the logoff event",
       [&](session_fixture& f) {
         connect(f);
         // Here the server announces the end. The event counts like a typed quit, even though the
         // client sent nothing.
         f.feed(";sevent;logoff;eevent;");
         drop(f);
       },
       pelk_game_session::END_REQUESTED},
      {"//disconnect",
       [&](session_fixture& f) {
         connect(f);
         f.session.process_command_line("//disconnect", 1);
       },
       pelk_game_session::END_REQUESTED},
  };
  for (const row& r : rows) {
    session_fixture f;
    r.act(f);
    EXPECT_EQ(f.session.last_end_cause(), r.cause) << r.name;
    // Each scenario ends exactly one connection; a higher count would mean that the same end was
    // handled twice.
    EXPECT_EQ(f.session.connections_ended(), 1) << r.name;
  }
}

// Reconnect goes to the port the last connect used.
TEST(Session, ReconnectUsesTheLastPort) {
  session_fixture f;
  f.session.set_auto_connect_done();
  f.session.socket_connect(4000);
  // The first connection is still open, so this ends it as requested and connects a second time,
  // without being told a port.
  f.session.reconnect();
  EXPECT_EQ(f.link.connects, 2);
  EXPECT_EQ(f.link.last_port, 4000);
  EXPECT_EQ(f.session.last_end_cause(), pelk_game_session::END_REQUESTED);
}

// Each report character belongs to one setting, whatever else is set.
TEST(Session, StatusReportPlacesEachSettingAtItsCharacter) {
  struct row {
    kx_setting setting;
    // Index into the 20 flag characters, counted from 0. Places 0 and 19 belong to the two system
    // flags checked after the loop.
    int place;
  };
  const row rows[] = {
      {KX_SET_CMD_SEPARATOR, 1},
      {KX_SET_DIRECTION_BUTTON_ENABLE, 2},
      {KX_SET_HINT_BUTTON_ENABLE, 3},
      {KX_SET_FKEY_BUTTON_DISPLAY, 4},
      {KX_SET_STATUS_BAR, 5},
      {KX_SET_SKY_BAR, 6},
      {KX_SET_EXP_DISPLAY, 7},
      {KX_SET_HPBAR_ENABLE, 8},
      {KX_SET_ENEMY_HPBAR_ENABLE, 9},
      {KX_SET_POPUP_DISPLAY, 10},
      {KX_SET_GROUP_STATUS_DISPLAY, 11},
      {KX_SET_CURRENT_LAYOUT, 12},
      {KX_SET_AUTOMAP_DISPLAY, 13},
      {KX_SET_AUTOMAP_DOCKED, 14},
      {KX_SET_CHANNEL_WINDOW_ENABLE, 15},
      {KX_SET_CHANNEL_WINDOW_DUPE, 16},
      {KX_SET_COLORFLASH_ENABLE, 17},
      {KX_SET_FONT_COLORS_SETTING, 18},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.place);
    session_fixture f;
    f.host.settings[KX_SET_LOCAL_ECHO] = 0;
    f.host.settings[r.setting] = 1;
    char report[128];
    f.session.build_status_report(report, sizeof(report));
    // Only the row's own place becomes '1', so a setting written to the wrong character, or to two
    // of them, fails the comparison.
    std::string flags(20, '0');
    flags[r.place] = '1';
    EXPECT_EQ(std::string(report), "kxlstatus " + flags + "  0  0  0");
  }
  // The three numbers, and the two system flags at the ends.
  session_fixture f;
  // Three different values, so that swapping any two of the numbers would show. Each is printed
  // after a space, padded to a width of two.
  f.host.settings[KX_SET_CURRENT_THEME] = 7;
  f.host.settings[KX_SET_CURRENT_BACKGROUND_THEME] = 8;
  f.host.settings[KX_SET_THEME_BG_SETTING] = 9;
  f.host.system_audio = 1;
  f.host.voting = 1;
  char report[128];
  f.session.build_status_report(report, sizeof(report));
  EXPECT_STREQ(report, "kxlstatus 10000000000000000001  7  8  9");
}

TEST(Session, StatusReportOnlyAfterLogin) {
  session_fixture f;
  f.session.socket_handler();
  f.session.set_status_report_pending();  // a setting changed before login
  // The request is remembered but not yet due, since nobody is logged in; the login below releases
  // it.
  EXPECT_FALSE(f.session.status_report_due());

  int* s = f.host.settings;
  f.host.system_audio = 1;
  // Together these give "10000100000200000091": audio at 0, the status bar at 5, group status 2 at
  // 11, the layout's 0 at 12, the font colours' 9 at 18 and voting at 19.
  s[KX_SET_STATUS_BAR] = 5;  // any non-zero value is on
  s[KX_SET_GROUP_STATUS_DISPLAY] = 2;
  s[KX_SET_CURRENT_LAYOUT] = 3;       // out of range: 0
  s[KX_SET_FONT_COLORS_SETTING] = 7;  // out of range: 9
  f.host.voting = 1;
  s[KX_SET_CURRENT_THEME] = 1;
  s[KX_SET_CURRENT_BACKGROUND_THEME] = 40;
  s[KX_SET_THEME_BG_SETTING] = 3;

  f.feed(";slogin;Arwen\nextra;elogin;");
  EXPECT_TRUE(f.session.status_report_due());
  // The greeting is still queued from the connecting tick; clearing it leaves the report alone in
  // the queue.
  f.session.outgoing().clear();
  f.session.send_status_report();
  // Sending the report also takes back the request, so it goes out once for each change and not on
  // every tick.
  EXPECT_FALSE(f.session.status_report_due());
  std::string line(f.session.outgoing().data(), f.session.outgoing().pending());
  EXPECT_EQ(line, "kxlstatus 10000100000200000091  1 40  3\n");
  EXPECT_EQ(f.host.main.text.find("kxlstatus"), std::string::npos);  // never echoed

  // While disconnected the report is not queued.
  f.session.end_connection("Disconnecting.");
  f.session.set_status_report_pending();
  EXPECT_FALSE(f.session.status_report_due());
  // Asked for directly, past the check that it is due, and still nothing may be queued for a
  // closed connection.
  f.session.send_status_report();
  EXPECT_EQ(f.session.outgoing().pending(), 0);
}

// --- tags ---------------------------------------------------------------------

TEST(SessionTags, LoginAndEvents) {
  session_fixture f;
  f.session.set_clock(fake_clock);
  f.session.socket_handler();
  f.host.calls.clear();
  {
    log_capture log(2);
    // Tag names are compared with their case, so "Login" finds no handler, is logged and leaves
    // the login state at 0.
    f.feed(";sLogin;Bob;eLogin;");
    EXPECT_EQ(f.session.login_state(), 0);
    EXPECT_EQ(log.count("Warning in pelk_mw::process_tagged_data(), no handler for tag 'Login'.\n"),
              1);
  }
  f.feed(";sevent;newcreate;eevent;");
  EXPECT_EQ(f.session.login_state(), 1);
  // Written directly, so it leaves no line in calls; the "password 0" expected below must come
  // from the login itself.
  f.host.password = 1;
  // Only the first line of the data is the name; the rest must reach neither the title nor
  // on_login_character.
  f.feed(";slogin;Arwen\nsecond line;elogin;");
  EXPECT_EQ(f.session.login_state(), 2);
  EXPECT_EQ(f.host.title, "Vornhold - Player Arwen");
  // The full order is fixed here: the character is known before its history and panels are chosen,
  // and the relayout comes after everything that can change the window.
  EXPECT_EQ(f.host.calls, (std::vector<std::string>{"character Arwen", "history 2", "login_panels",
                                                    "password 0", "relayout"}));

  f.host.calls.clear();
  f.feed(";tlogin;");  // no name: the title and character stay
  EXPECT_EQ(f.host.title, "Vornhold - Player Arwen");
  EXPECT_EQ(f.host.count_calls("character Arwen"), 0);

  fake_now = 1000000;
  f.session.process_command_line("//ping", 0);
  EXPECT_EQ(f.session.ping_sent_time(), 1000000);
  // 230500 microseconds are shown as 230 ms; the fraction is dropped.
  fake_now += 230500;
  f.feed(";sevent;kxpong;eevent;");
  EXPECT_EQ(f.host.count_calls("ping 230"), 1);

  {
    log_capture log(2);
    // This event name has to match in case, while the colorflash event below is accepted in
    // capitals as well.
    f.feed(";sevent;KXPONG;eevent;");
    EXPECT_EQ(log.count("got unhandled event 'KXPONG'"), 1);
  }
  f.host.settings[KX_SET_COLORFLASH_ENABLE] = 1;
  f.feed(";sevent;COLORFLASH ff0000 00ff00 500;eevent;");
  EXPECT_EQ(f.host.main.calls.back(), "flash ff0000 00ff00 500");
  f.host.settings[KX_SET_COLORFLASH_ENABLE] = 0;
  // With the setting off, the event must leave the display alone, so the number of recorded calls
  // may not grow.
  size_t calls = f.host.main.calls.size();
  f.feed(";sevent;colorflash ff0000 00ff00 500;eevent;");
  EXPECT_EQ(f.host.main.calls.size(), calls);

  f.feed(";sevent;logoff;eevent;");
  EXPECT_EQ(f.session.login_state(), 3);
}

// The exits come as two characters of five bits each, counted from 'A' as 0, the first one being
// the high half. "AB" is 0 * 32 + 1 = 1, "CA" is 2 * 32 = 64, and a backquote is 31, so "`A" gives
// 31 * 32 = 992.
TEST(SessionTags, Directions) {
  struct row {
    const char* data;
    std::vector<std::string> calls;
    // Number of log lines expected. A bad first word is logged but its exits still count, whereas
    // a single exit character is passed over in silence.
    int warned;
  };
  const row rows[] = {
      {"on AB", {"dirbuttons 1", "exits 1"}, 0},
      {"off", {"dirbuttons 0"}, 0},
      {"ON Ab", {"dirbuttons 1"}, 1},  // lower-case 'b' is out of the code range
      {"sideways CA", {"exits 64"}, 1},
      {"on `A", {"dirbuttons 1", "exits 992"}, 0},
      {"on A", {"dirbuttons 1"}, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.data);
    session_fixture f;
    log_capture log(2);
    f.session.process_tagged_data("dirs", r.data, static_cast<int>(strlen(r.data)));
    EXPECT_EQ(f.host.calls, r.calls);
    EXPECT_EQ(log.count("bad dirs string"), r.warned);
  }
  session_fixture f;
  f.session.process_tagged_data("dirs", "on AK", 5);
  f.session.process_tagged_data("dirs", "off", 3);
  EXPECT_EQ(f.session.dirs().buttons_enabled, 0);
  // 'K' is 10 places after 'A'; the value set by the first record survives the second, which
  // carries no exits.
  EXPECT_EQ(f.session.dirs().exits, 10);  // off alone leaves the exits
}

TEST(SessionTags, NumberedButtonsAndUnknownTags) {
  session_fixture f;
  std::vector<std::string> got;
  // Both prefixes fit a name such as "bf3", so the test checks that it reaches this handler and
  // not the one for "b".
  f.session.dispatcher().register_numbered(
      "bf", [&](const char* n, const char*, int) { got.push_back(std::string("fkey ") + n); });
  f.session.dispatcher().register_numbered(
      "b", [&](const char* n, const char*, int) { got.push_back(std::string("hint ") + n); });
  log_capture log(2);
  // A button needs a number of at least 1 right after its prefix, which rules out "b0" and "bfx".
  // Characters after the number are accepted, and the handler receives the name whole.
  for (const char* name : {"b3", "bf3", "b0", "bfx", "b12x"})
    f.session.process_tagged_data(name, "", 0);
  EXPECT_EQ(got, (std::vector<std::string>{"hint b3", "fkey bf3", "hint b12x"}));
  EXPECT_EQ(log.count("no handler for tag 'b0'"), 1);
  EXPECT_EQ(log.count("no handler for tag 'bfx'"), 1);
}

TEST(SessionTags, PopupRedirection) {
  session_fixture f;
  // Naming the entry creates it, and from then on the host can find this popup.
  f.host.popups["score"];
  recording_display& popup = f.host.popups["score"];

  // An unknown name changes nothing about the routing: the session says so in the main window, and
  // the text that follows goes there as well.
  f.feed(";sappend;nowhere;eappend;text after");
  EXPECT_EQ(f.count_in_main("Sorry, no popup window by that name has been defined.\n"), 1);
  EXPECT_EQ(f.host.main.ansi, "text after");

  f.feed(";sappend;score;eappend;Level 5");
  EXPECT_EQ(popup.ansi, "Level 5");
  f.feed(";tunappend;back");
  // An append neither clears nor suspends the popup; it only scrolls to the end when it is
  // finished.
  EXPECT_EQ(popup.calls, (std::vector<std::string>{"scroll_to_end"}));
  EXPECT_EQ(f.host.main.ansi, "text afterback");

  popup.calls.clear();
  f.feed(";sdivert;score;edivert;Level 6;tundivert;main again");
  // A divert replaces the content, so the scroll position is read before updates resume and
  // restored after them; otherwise the popup would jump at each refresh.
  EXPECT_EQ(popup.calls,
            (std::vector<std::string>{"suspend", "clear", "thumb", "resume", "restore 42"}));
  // "Level 5" is gone, because the divert cleared the popup before the new text came.
  EXPECT_EQ(popup.ansi, "Level 6");
  EXPECT_EQ(f.host.main.ansi, "text afterbackmain again");

  // A popup that closes while text is aimed at it.
  f.feed(";sappend;score;eappend;");
  // The session holds a pointer to the popup it writes to, so it must be told of the close before
  // the popup goes away. Text then returns to the main window without an end tag.
  f.session.text_target_closed(&popup);
  f.feed("safe");
  EXPECT_EQ(f.host.main.ansi, "text afterbackmain againsafe");
}

// Text moves from one popup to another without an "undivert" between: the
// first is resumed as it is left, and each popup keeps only its own lines.
TEST(SessionTags, RedirectionBetweenTwoPopups) {
  session_fixture f;
  recording_display& alpha = f.host.popups["alpha"];
  recording_display& beta = f.host.popups["beta"];
  f.feed(";sdivert;alpha;edivert;one;sdivert;beta;edivert;two;tundivert;");
  // Left by a switch to another popup, alpha is resumed but its position is neither read nor
  // restored, unlike beta, which gets a proper "undivert".
  EXPECT_EQ(alpha.calls, (std::vector<std::string>{"suspend", "clear", "resume"}));
  EXPECT_EQ(beta.calls,
            (std::vector<std::string>{"suspend", "clear", "thumb", "resume", "restore 42"}));
  alpha.calls.clear();
  f.feed(";sappend;alpha;eappend;three;tunappend;main");
  EXPECT_EQ(alpha.calls, (std::vector<std::string>{"scroll_to_end"}));
  // The append keeps what the earlier divert wrote, and "two" must not have slipped in from beta.
  EXPECT_EQ(alpha.ansi, "onethree");
  EXPECT_EQ(beta.ansi, "two");
  EXPECT_EQ(f.host.main.ansi, "main");
}

TEST(SessionTags, ChannelDivertRouting) {
  struct row {
    int enable, dupe;
    bool main_gets_it;
  };
  // Only an enabled channel window without duplication takes the text away from the main window;
  // with the window off, the dupe setting makes no difference.
  const row rows[] = {{1, 0, false}, {1, 1, true}, {0, 0, true}, {0, 1, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.enable) + std::to_string(r.dupe));
    session_fixture f;
    f.host.settings[KX_SET_CHANNEL_WINDOW_ENABLE] = r.enable;
    f.host.settings[KX_SET_CHANNEL_WINDOW_DUPE] = r.dupe;
    f.feed(";schdiv;gossip;echdiv;hello all;tchudiv;after");
    // The channel window receives the text in all four cases, even when it is switched off.
    EXPECT_EQ(f.host.channel_text, "hello all");
    EXPECT_EQ(f.host.main.ansi, r.main_gets_it ? "hello allafter" : "after");
    EXPECT_EQ(f.host.count_calls("chdiv gossip"), 1);
    EXPECT_EQ(f.host.count_calls("chudiv"), 1);
  }
}

TEST(SessionTags, TelnetEchoAndBellReachTheHost) {
  session_fixture f;
  // Telnet's IAC DONT ECHO: the client stops showing what is typed. The session also ends the
  // prompt's line, hence the newline expected in text.
  f.feed(std::string("Password: \xff\xfe\x01"));
  EXPECT_EQ(f.host.password, 1);
  EXPECT_EQ(f.host.main.text, "Password: \n");
  // IAC DO ECHO turns the echo back on, and the bell character in the same data is passed on as a
  // beep.
  f.feed(
      std::string("\xff\xfd\x01"
                  "ok\x07"));
  EXPECT_EQ(f.host.password, 0);
  EXPECT_EQ(f.host.beeps, 1);
}

TEST(SessionTags, ClientMessageResetsTheParserAndCommandsReachTheDispatcher) {
  session_fixture f;
  std::string seen;
  f.session.dispatcher().register_tag("icons", [&](const char*, const char* d, int) { seen = d; });
  // The tag is left open on purpose, so the parser is still collecting its data when the client
  // message starts.
  f.feed(";shp;1 2");
  // Without this reset, the text that follows would be swallowed as data of the unfinished tag.
  f.session.start_client_message();
  EXPECT_EQ(f.session.parser().state(), pelk_stream_parser::STATE_TEXT);
  f.session.process_command_line("//icons 10101", 0);
  EXPECT_EQ(seen, "10101");
}

}  // namespace
