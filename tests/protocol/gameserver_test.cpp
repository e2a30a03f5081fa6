// A whole session with the local game server over TLS on loopback, without
// any window: greeting, name, hidden password, login record, status report,
// quit and the server's clean close. Skips when the server or python3 is
// not there.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/tcp_socket.h"
#include "protocol/game_session.h"
#include "recording_host.h"
#include "support/platform.h"
#include "tests/support/test_dir.h"

// POSIX leaves the declaration of environ to the program; start() passes it on so that the child
// inherits this process's environment.
extern char** environ;

namespace {

// Owns one server child. start() launches it and learns its port from a file, and the destructor
// stops it, including when a failed assertion leaves the test early.
class game_server_process {
 public:
  // True only once a positive port number has been read. After a timeout the child may still be
  // running; pid_ stays set, so the destructor ends it.
  bool start(const std::string& script, const std::string& state_dir) {
    std::vector<std::string> args = {"python3",     script,    "--port", "0",
                                     "--state-dir", state_dir, "--once"};
    // posix_spawnp wants writable char pointers and a closing null. They point into args, which
    // must stay unchanged until the call returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
      // After a failed spawn the stored pid is unspecified, so it is reset to keep the destructor
      // from signalling some other process.
      pid_ = -1;
      return false;
    }
    for (int i = 0; i < 600; ++i) {  // up to 30 s: a loaded machine starts python slowly
      std::string p = read_file(state_dir + "/port");
      // The newline shows that the number is complete; a read of "41" while "41234\n" was being
      // written would otherwise give the wrong port.
      if (!p.empty() && p.back() == '\n') {
        port_ = atoi(p.c_str());
        return port_ > 0;
      }
      sleep_ms(50);
    }
    return false;
  }
  ~game_server_process() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      // Waiting reaps the child, so no zombie remains and the server is gone before the test goes
      // on.
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(GameServer, LoginStatusReportAndQuit) {
  const char* source = getenv("VH_SOURCE_DIR");
  std::string script = std::string(source ? source : ".") + "/tools/gameserver/vornhold_server.py";
  struct stat st;
  if (stat(script.c_str(), &st) != 0 || system("python3 --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "local game server or python3 not available";

  test_dir state;
  ASSERT_FALSE(state.path().empty());
  const std::string& state_dir = state.path();
  // Declared outside the block so that the log can be checked after the server has stopped.
  std::string received;
  {
    game_server_process server;
    if (!server.start(script, state_dir)) GTEST_SKIP() << "game server did not start";
    // The certificate lies in the server's state directory, so it is registered after the start,
    // and before init_ssl().
    ASSERT_EQ(set_ssl_extra_ca_file((state_dir + "/cert.pem").c_str()), 1);
    ASSERT_EQ(init_ssl(), 1);

    recording_host host;
    pelk_tls_game_link link("127.0.0.1", server.port());
    pelk_game_session session(host, &link);
    int step = 0;
    bool password_seen = false;
    std::string title_when_playing;
    for (int tick = 0; tick < 1000; ++tick) {  // at most ~10 s
      session.socket_handler();
      if (session.status_report_due()) session.send_status_report();
      // Remembered here because password mode is off again by the time the checks run.
      if (host.password) password_seen = true;
      // Waits for ansi, not text: the session's own "Connecting" line goes into text and would set
      // this off too early.
      if (step == 0 && !host.main.ansi.empty()) {
        session.process_command_line("Arwen", 1);
        step = 1;
      } else if (step == 1 && host.password) {
        session.process_command_line("hunter2", 1);
        step = 2;
      } else if (step == 2 && session.login_state() == pelk_game_session::LOGIN_PLAYING &&
                 !host.password) {
        // Saved now, as the end of the connection puts the title back to "Vornhold".
        title_when_playing = host.title;
        session.process_command_line("look", 1);
        session.process_command_line("quit", 1);
        step = 3;
      } else if (step == 3 &&
                 host.main.text.find("Connection closed by server.") != std::string::npos) {
        break;
      }
      sleep_ms(10);
    }
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(password_seen);
    EXPECT_EQ(title_when_playing, "Vornhold - Player Arwen");
    EXPECT_EQ(host.title, "Vornhold");
    EXPECT_NE(host.main.text.find("Connection closed by server."), std::string::npos);
    EXPECT_EQ(host.main.text.find("Connection to server lost."), std::string::npos);
    // The password is neither echoed nor shown.
    EXPECT_EQ(host.main.text.find("hunter2"), std::string::npos);
    EXPECT_NE(host.main.text.find(">{reset}Arwen{1,33}<"), std::string::npos);
    EXPECT_EQ(session.login_state(), 0);
    // The server writes its log on its own time, so this allows it up to 100 waits of 20 ms.
    for (int i = 0;
         i < 100 && read_file(state_dir + "/received.log").find("quit") == std::string::npos; ++i)
      sleep_ms(20);
    received = read_file(state_dir + "/received.log");
  }

  // Greeting first; the status report only after the password (the login).
  std::string greeting_start = "_Tarnlink DFLT0123456789abcdef0123456789ab 1.096-w32-alpha1\n";
  EXPECT_EQ(received.compare(0, greeting_start.size(), greeting_start), 0) << received;
  size_t password = received.find("<password hidden>\n");
  size_t report = received.find("kxlstatus ");
  ASSERT_NE(password, std::string::npos) << received;
  ASSERT_NE(report, std::string::npos) << received;
  EXPECT_LT(password, report);
  EXPECT_NE(received.find("Arwen\n"), std::string::npos);
  EXPECT_NE(received.find("look\nquit\n"), std::string::npos);
  EXPECT_EQ(received.find("hunter2"), std::string::npos);
}

}  // namespace
