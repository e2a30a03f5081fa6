// The socket layer against the local game server, reached the way the
// client reaches it: host and port from VORNHOLD_GAME_SERVER, its
// certificate trusted through VORNHOLD_CA_FILE.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/server_address.h"
#include "net/tcp_socket.h"
#include "tests/net/net_test_support.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawnp() so that the
// server gets the test's environment.
extern char** environ;

namespace {

// A file that does not exist gives an empty string, which the waiting loops below rely on.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads until text appears or limit_ms passes; returns everything read.
std::string read_until(pelk_tcp_socket& s, const std::string& text, int limit_ms = 10000) {
  std::string got;
  char buf[1024];
  auto start = std::chrono::steady_clock::now();
  // Searches all the text so far, so a prompt split over two reads is still found.
  while (got.find(text) == std::string::npos &&
         std::chrono::steady_clock::now() - start < std::chrono::milliseconds(limit_ms)) {
    // Short reads let the loop check its time limit. A result of 0 just goes round again; a
    // negative one ends the loop with what has arrived.
    int n = s.timed_read(buf, sizeof buf, 200);
    if (n < 0) break;
    got.append(buf, (size_t)n);
  }
  return got;
}

}  // namespace

TEST(GameServerLink, GreetsAndLogsInOverVerifiedTls) {
  const char* source = getenv("VH_SOURCE_DIR");
  std::string script = std::string(source ? source : ".") + "/tools/gameserver/vornhold_server.py";
  if (access(script.c_str(), R_OK) != 0) GTEST_SKIP() << "no local game server";

  temp_dir state;
  ASSERT_FALSE(state.path().empty());
  // Port 0 lets the system pick a free one, and the server reports it through its port file.
  std::vector<std::string> args = {"python3",     script,       "--port", "0",
                                   "--state-dir", state.path(), "--once"};
  // These pointers lead into the strings of args, so args must not change before the spawn. The
  // list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string console = state.file("console.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Actions run in the order they were added: output must already go to the console file when
  // errors are joined to it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) GTEST_SKIP() << "python3 not available";
  // Stops the server however the test ends, also after a failed ASSERT. It is declared after
  // state, so the process has been waited for before its folder goes.
  struct stopper {
    pid_t pid;
    ~stopper() {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
  } stop{pid};

  // The port file appears once it listens (the first run makes its
  // certificate, which takes a moment).
  std::string port_text;
  // Waits up to 30 seconds.
  for (int i = 0; i < 600 && port_text.empty(); ++i) {
    port_text = read_file(state.file("port"));
    if (port_text.empty()) usleep(50 * 1000);
  }
  ASSERT_FALSE(port_text.empty()) << read_file(console);

  setenv("VORNHOLD_GAME_SERVER", ("localhost:" + std::to_string(atoi(port_text.c_str()))).c_str(),
         1);
  // Both variables are set before init_ssl() and game_server_host() are called, which need to see
  // them.
  setenv("VORNHOLD_CA_FILE", state.file("cert.pem").c_str(), 1);
  ASSERT_EQ(1, init_ssl());

  std::string host = game_server_host();
  sockaddr_in address;
  ASSERT_EQ(1, lookup_host_address(host.c_str(), &address));
  pelk_tcp_socket s;
  ASSERT_EQ(1, s.enable_ssl());
  // connect() gets only a numeric address, so the name to check the certificate against must be
  // given separately.
  ASSERT_EQ(1, s.set_peer_host_name(host.c_str()));
  ASSERT_EQ(1, s.connect(address, game_server_port(0), 5000)) << s.get_last_error_text();

  std::string greeting = "_Tarnlink DFLTnettest 1.96\n";
  EXPECT_EQ((int)greeting.size(), s.timed_write(greeting.data(), (int)greeting.size(), 3000));
  std::string screen = read_until(s, "By what name do you wish to be known? ");
  EXPECT_NE(std::string::npos, screen.find("By what name do you wish to be known? ")) << screen;

  EXPECT_EQ(7, s.timed_write("Tester\n", 7, 3000));
  std::string prompt = read_until(s, "Password: ");
  EXPECT_NE(std::string::npos, prompt.find("Password: ")) << prompt;
  s.close();

  // The server saw both lines.
  std::string received;
  // Waits up to five seconds for the later of the two lines; once it is there, the greeting should
  // be too.
  for (int i = 0; i < 100; ++i) {
    received = read_file(state.file("received.log"));
    if (received.find("Tester") != std::string::npos) break;
    usleep(50 * 1000);
  }
  EXPECT_NE(std::string::npos, received.find("_Tarnlink DFLTnettest 1.96")) << received;
  EXPECT_NE(std::string::npos, received.find("Tester")) << received;
}
