// Connecting again on the real client: Ctrl+R and "//reconnect" at once,
// and with Reconnect Automatically after the server drops the connection
// (the demo world's "crash"), but never after the player's own quit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "tests/e2e/e2e_harness.h"

namespace {

int greetings(const e2e::session& s) {
  int n = 0;
  for (const std::string& line : s.received()) n += line.rfind("_Tarnlink ", 0) == 0;
  return n;
}

bool wait_greetings(const e2e::session& s, int n, int timeout_ms = 10000) {
  return e2e::wait_until([&] { return greetings(s) >= n; }, timeout_ms);
}

// The system file with Reconnect Automatically on, before the client starts.
void reconnect_automatically(e2e::session& s) {
  mkdir((s.dir() + "/appdata").c_str(), 0700);
  mkdir((s.dir() + "/appdata/Vornhold").c_str(), 0700);
  FILE* f = fopen((s.dir() + "/appdata/Vornhold/vornhold.cfg").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n"
      "  <reconnect_automatically>1</reconnect_automatically>\n</system_config_list>\n",
      f);
  fclose(f);
}

TEST(ReconnectEndToEnd, CtrlRAndTheCommandConnectAgainAndTheGreetingArrivesAgain) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Ann")) << s.transcript();
  ASSERT_EQ(greetings(s), 1);
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.key("ctrl+r"));
  ASSERT_TRUE(wait_greetings(s, 2)) << s.transcript();
  ASSERT_TRUE(
      e2e::wait_until([&] { return e2e::count_of(s.transcript(), "By what name") >= 2; }, 10000));
  // While disconnected the command connects to the same server too.
  ASSERT_TRUE(s.type("//disconnect") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Disconnecting."));
  ASSERT_TRUE(s.type("//reconnect") && s.key("Return"));
  ASSERT_TRUE(wait_greetings(s, 3)) << s.transcript();
  EXPECT_EQ(e2e::count_of(s.transcript(), "Reconnecting in"), 0);
}

TEST(ReconnectEndToEnd, ADroppedConnectionComesBackAfterTwoSecondsAndEscapeStopsTheWait) {
  e2e::session s;
  reconnect_automatically(s);
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Ann")) << s.transcript();
  ASSERT_TRUE(s.type("crash") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Reconnecting in 2 s (press Escape to stop)")) << s.transcript();
  const auto dropped = std::chrono::steady_clock::now();
  ASSERT_TRUE(wait_greetings(s, 2)) << s.transcript();
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - dropped);
  EXPECT_GE(waited.count(), 1500) << "the first wait is 2 s";
  // Logged in again, the next drop waits 2 s again; Escape stops it.
  ASSERT_TRUE(
      e2e::wait_until([&] { return e2e::count_of(s.transcript(), "By what name") >= 2; }, 10000));
  ASSERT_TRUE(s.type("Ann") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Password:"));
  ASSERT_TRUE(s.type("opensesame") && s.key("Return"));
  ASSERT_TRUE(e2e::wait_until(
      [&] { return e2e::count_of(s.transcript(), "Welcome to Vornhold") >= 2; }, 10000));
  ASSERT_TRUE(s.type("crash") && s.key("Return"));
  ASSERT_TRUE(e2e::wait_until(
      [&] { return e2e::count_of(s.transcript(), "Reconnecting in 2 s") >= 2; }, 10000));
  ASSERT_TRUE(s.key("Escape"));
  ASSERT_TRUE(s.wait_transcript("Reconnecting stopped.")) << s.transcript();
  // Well past the wait, no attempt was made.
  EXPECT_FALSE(wait_greetings(s, 3, 3500)) << s.transcript();
}

// A server whose certificate the client refuses: the player reads why, and
// the client does not call it again and again.
TEST(ReconnectEndToEnd, ARefusedCertificateSaysWhyAndIsNotTriedAgain) {
  e2e::session s;
  reconnect_automatically(s);
  // Nothing but the system's authorities: the game server's own
  // certificate is not among them.
  s.set_client_environment("VORNHOLD_CA_FILE", s.dir() + "/no-such-ca.pem");
  START_SESSION(s, "");
  ASSERT_TRUE(s.wait_transcript(
      "Unable to connect to server.\nReason: the server's certificate is not signed by a "
      "trusted authority."))
      << s.transcript();
  ASSERT_TRUE(s.fence());
  EXPECT_EQ(e2e::count_of(s.transcript(), "Reconnecting in"), 0) << s.transcript();
}

TEST(ReconnectEndToEnd, NoReconnectAfterThePlayersOwnQuit) {
  e2e::session s;
  reconnect_automatically(s);
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Ann")) << s.transcript();
  ASSERT_TRUE(s.type("quit") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Connection closed by server.")) << s.transcript();
  ASSERT_TRUE(s.fence());
  EXPECT_EQ(e2e::count_of(s.transcript(), "Reconnecting in"), 0) << s.transcript();
  EXPECT_FALSE(wait_greetings(s, 2, 3000));
}

}  // namespace
