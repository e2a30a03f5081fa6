// The tags that feed the panels, the numbered-button lookup, the ping reply
// and nested text redirection, through the session's real parser and
// dispatcher.
#include <gtest/gtest.h>

#include <string>

#include "protocol/game_session.h"
#include "recording_host.h"
#include "tests/support/log_capture.h"

namespace {

int64_t fake_now = 0;
int64_t fake_clock() { return fake_now; }

struct fixture {
  recording_host host;
  scripted_link link;
  pelk_game_session session{host, &link};

  void feed(const std::string& bytes) {
    session.process_socket_data(bytes.data(), static_cast<int>(bytes.size()));
  }
  void log_in() {
    session.set_clock(fake_clock);
    session.socket_handler();  // connects
    feed(";slogin;Bob;elogin;");
    host.calls.clear();
  }
};

TEST(SessionPanelTags, EveryPanelTagReachesItsHandlerWithItsData) {
  struct row {
    const char* wire;
    std::vector<std::string> calls;
  };
  const row rows[] = {
      {";shp;100 200 50 60 70 80;ehp;", {"vitals 100 200 50 60 70 80"}},
      {";senemyhp;45 a big rat;eenemyhp;", {"enemy 45 a big rat"}},
      {";sxpp;250 900;expp;", {"experience 250 900"}},
      {";sgroup;1 2 3 4 5 6 Bob\n7 8 9 10 11 12 .wolf\n;egroup;",
       {"group 1 2 3 4 5 6 Bob\n7 8 9 10 11 12 .wolf\n"}},
      {";sskystate;110 3 720 12:00 pm;eskystate;", {"sky 110 3 720 12:00 pm"}},
      {";sicons;10100;eicons;", {"icons 10100"}},
      {";tcombat;", {"combat 1"}},
      {";tncombat;", {"combat 0", "enemy "}},
      {";sconfig;main_window flash;econfig;", {"flash 4"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.wire);
    fixture f;
    log_capture log(2);
    f.feed(r.wire);
    EXPECT_EQ(f.host.calls, r.calls);
    EXPECT_FALSE(log.contains("no handler")) << log.text();
  }
  // "//icons" passes its argument as the payload of "icons".
  fixture f;
  f.session.process_command_line("//icons 01", 0);
  EXPECT_EQ(f.host.count_calls("icons 01"), 1);
}

TEST(SessionPanelTags, ButtonNumbersOutOfRangeHaveNoHandler) {
  fixture f;
  std::vector<std::string> got;
  f.session.dispatcher().register_numbered(
      "bf", [&](const char* n, const char*, int) { got.push_back(std::string("fkey ") + n); });
  f.session.dispatcher().register_numbered(
      "b", [&](const char* n, const char*, int) { got.push_back(std::string("hint ") + n); });
  log_capture log(2);
  for (const char* name :
       {"b4294967297", "bf4294967299", "b2147483648", "b-3", "bf 7", "b2147483647", "b+5"})
    f.session.process_tagged_data(name, "", 0);
  // A number too big for an int never wraps into a button number.
  EXPECT_EQ(got, (std::vector<std::string>{"fkey bf 7", "hint b2147483647", "hint b+5"}));
  EXPECT_EQ(log.count("no handler for tag"), 4);
  EXPECT_EQ(log.count("no handler for tag 'b4294967297'"), 1);
}

TEST(SessionPanelTags, OnlyTheReplyToThePingInFlightCounts) {
  fixture f;
  f.log_in();
  fake_now = 5000000;
  f.feed(";sevent;kxpong;eevent;");  // before any ping
  EXPECT_TRUE(f.host.calls.empty());

  f.session.send_ping();
  fake_now += 230500;
  f.feed(";sevent;kxpong;eevent;;sevent;kxpong;eevent;");  // the second is a duplicate
  EXPECT_EQ(f.host.calls, (std::vector<std::string>{"ping 230"}));

  // A ping of a connection that ended is not answered by the next one.
  f.session.send_ping();
  f.session.end_connection("gone");
  f.session.socket_connect(0);
  f.host.calls.clear();
  f.feed(";sevent;kxpong;eevent;");
  EXPECT_EQ(f.host.count_calls("ping 0"), 0);
  EXPECT_TRUE(f.host.calls.empty());
}

TEST(SessionPanelTags, NestedRedirectionNeverLeavesADisplaySuspended) {
  fixture f;
  recording_display& score = f.host.popups["score"];
  recording_display& who = f.host.popups["who"];

  // Nothing in force: both ends do nothing.
  f.feed(";tundivert;;tunappend;");
  EXPECT_TRUE(f.host.main.calls.empty());
  EXPECT_EQ(f.host.main.refreshes, 0);
  f.feed("text");

  // A divert replaced by another divert, then by an append.
  f.feed(";sdivert;score;edivert;one;sdivert;who;edivert;two");
  EXPECT_EQ(score.calls, (std::vector<std::string>{"suspend", "clear", "resume"}));
  f.feed(";sappend;score;eappend;three");
  EXPECT_EQ(who.calls, (std::vector<std::string>{"suspend", "clear", "resume"}));
  EXPECT_EQ(score.ansi, "onethree");
  EXPECT_EQ(who.ansi, "two");

  // "unappend" after a divert, and a divert that fails: both resume.
  score.calls.clear();
  f.feed(";sdivert;score;edivert;four;tunappend;");
  EXPECT_EQ(score.calls, (std::vector<std::string>{"suspend", "clear", "scroll_to_end", "resume"}));
  score.calls.clear();
  f.feed(";sdivert;score;edivert;;sdivert;nowhere;edivert;five");
  EXPECT_EQ(score.calls, (std::vector<std::string>{"suspend", "clear", "resume"}));
  EXPECT_EQ(f.host.main.ansi, "textfive");

  // A divert into the display already diverted into stays one divert.
  score.calls.clear();
  f.feed(";sdivert;score;edivert;;sdivert;score;edivert;six;tundivert;");
  EXPECT_EQ(score.calls, (std::vector<std::string>{"suspend", "clear", "suspend", "clear", "thumb",
                                                   "resume", "restore 42"}));
}

}  // namespace
