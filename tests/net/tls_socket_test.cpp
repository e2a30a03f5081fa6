// pelk_tcp_socket with TLS against "openssl s_server" on loopback, with
// certificates made for the test run.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "net/tcp_socket.h"
#include "support/debug_log.h"
#include "tests/net/net_test_support.h"

namespace {

// Nothing resets this pointer, so the folder lasts for the whole test program. Tests take key
// pairs from it and also place their own files in it.
std::unique_ptr<temp_dir> certs;
// Empty means the suite setup worked. Any other text is repeated by SetUp as the failure of each
// test that gets that far.
std::string cert_error;

// Measured on the steady clock, so a change of the system time during a run cannot upset the time
// limits below.
int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

// Gives each test a fresh s_server slot and a socket with TLS already enabled. The certificates
// and the init_ssl call are shared by the suite. Since socket is declared after server, it is
// destroyed first, and TearDown has closed it before either goes.
class TlsSocket : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The suite setup can run more than once in a process, for instance with --gtest_repeat. The
    // first folder and its outcome are then kept.
    if (certs) return;
    certs = std::make_unique<temp_dir>();
    // The order of the two tests matters: with no folder there is no path to write certificates
    // to, so the second call is skipped.
    if (certs->path().empty() || !make_test_certificates(certs->path(), &cert_error)) {
      cert_error = "no test certificates: " + cert_error;
      return;
    }
    // The test CA is trusted the way a developer points the client at the
    // local game server.
    setenv("VORNHOLD_CA_FILE", certs->file("ca.pem").c_str(), 1);
    // Called after the environment variable is set, so the variable is already in place during
    // initialisation.
    if (!init_ssl()) cert_error = "init_ssl failed";
  }

  void SetUp() override {
    // Comes before the cert_error check because GTEST_SKIP returns from SetUp: a machine without
    // the program reports a skip, not a failure about certificates.
    if (!have_openssl_program()) GTEST_SKIP() << "openssl program not installed";
    ASSERT_EQ("", cert_error);
    ASSERT_EQ(1, socket.enable_ssl());
  }

  // Also runs after a skipped or failed SetUp, so close must cope with a socket that never
  // connected.
  void TearDown() override { socket.close(); }

  // Starts s_server with the named certificate ("server", "expired", ...).
  bool start_server(const char* name, std::vector<std::string> extra = {"-rev"}) {
    // One name selects both files of a pair, so "expired" uses expired.pem and expired.key. A
    // caller's extra list replaces the default and must name -rev again if it wants lines sent
    // back reversed.
    return server.start(certs->path(), certs->file((std::string(name) + ".pem").c_str()),
                        certs->file((std::string(name) + ".key").c_str()), extra);
  }

  // Reads until want bytes or the limit.
  std::string read_text(size_t want, int limit_ms = 5000) {
    std::string got;
    char buf[256];
    auto start = std::chrono::steady_clock::now();
    // The limit is only checked between reads, so the wait can exceed limit_ms by about one 200 ms
    // read. The result may be shorter than want after an error or the limit, and longer if the
    // last read brought more.
    while (got.size() < want && elapsed_ms(start) < limit_ms) {
      int n = socket.timed_read(buf, sizeof buf, 200);
      // Only a negative result ends the loop early. Zero means nothing arrived in this slice; it
      // appends nothing and the loop tries again.
      if (n < 0) break;
      got.append(buf, (size_t)n);
    }
    return got;
  }

  tls_server_process server;
  pelk_tcp_socket socket;
};

}  // namespace

TEST_F(TlsSocket, TrustedServerConnectsAndEchoes) {
  ASSERT_TRUE(start_server("server")) << server.output();
  // By name (checked and sent as SNI), by address literal, and with no
  // name at all (the peer address is checked).
  for (const char* host : {"localhost", "127.0.0.1", ""}) {
    // One socket object and one server process serve all three rounds, so the test also shows that
    // a closed socket can be given a new name and connected again.
    ASSERT_EQ(1, socket.set_peer_host_name(host));
    ASSERT_EQ(1, socket.connect(loopback_address(), server.port(), 5000))
        << host << ": " << socket.get_last_error_text();
    EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state()) << host;
    EXPECT_EQ(6, socket.timed_write("hello\n", 6, 3000)) << host;
    EXPECT_EQ("olleh\n", read_text(6)) << host;
    socket.close();
  }
}

TEST_F(TlsSocket, ServerCloseIsCleanAfterData) {
  ASSERT_TRUE(start_server("server")) << server.output();
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  ASSERT_EQ(1, socket.connect(loopback_address(), server.port(), 5000))
      << socket.get_last_error_text();
  // With -rev, s_server treats a line starting with CLOSE as a request to end the connection. The
  // 10 bytes are "abc\n" (4) and "CLOSE\n" (6), so one reversed line comes back and then the
  // close.
  EXPECT_EQ(10, socket.nonblocking_write("abc\nCLOSE\n", 10));
  std::string got;
  char buf[64];
  int n = 0;
  auto start = std::chrono::steady_clock::now();
  while (elapsed_ms(start) < 5000) {
    n = socket.timed_read(buf, sizeof buf, 200);
    // The loop does not stop once the text is in; it goes on to the negative result, which the
    // checks after it examine.
    if (n < 0) break;
    got.append(buf, (size_t)n);
  }
  EXPECT_EQ("cba\n", got.substr(0, 4));
  EXPECT_EQ(-1, n);
  // A read error of 0 next to the -1 is what tells an orderly end of the stream from a broken
  // connection.
  EXPECT_EQ(0, socket.get_read_error());
  EXPECT_EQ(PELK_SOCKET_UNCONNECTED, socket.get_state());
}

TEST_F(TlsSocket, NonblockingHandshakeIsAdvancedByRetries) {
  ASSERT_TRUE(start_server("server")) << server.output();
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  // Both 0 and a positive result are accepted, because a loopback connect may or may not be
  // finished when the call returns.
  ASSERT_GE(socket.start_nonblocking_connect(loopback_address(), server.port()), 0);
  auto start = std::chrono::steady_clock::now();
  int state = socket.get_state();
  while (state == PELK_SOCKET_CONNECTING && elapsed_ms(start) < 5000) {
    usleep(5000);
    state = socket.get_state();
  }
  // get_state leaves the handshake itself to ssl_retry_connect.
  int result = 0;
  while (state == PELK_SOCKET_SSL_CONNECTING && result == 0 && elapsed_ms(start) < 5000) {
    // A result of 0 means the handshake needs another try; any other value ends the loop. Both
    // loops count from the same start, so the TCP and TLS phases share one 5 second budget.
    result = socket.ssl_retry_connect();
    if (result == 0) usleep(5000);
    state = socket.get_state();
  }
  ASSERT_EQ(PELK_SOCKET_CONNECTED, state) << socket.get_last_error_text();
  EXPECT_EQ(3, socket.nonblocking_write("ok\n", 3));
  EXPECT_EQ("ko\n", read_text(3));
}

TEST_F(TlsSocket, UntrustedServersAreRefusedWithAReason) {
  const struct {
    const char* what;
    const char* cert;
    const char* host;
    std::vector<std::string> extra;
    const char* reason;  // expected in the logged line
  } table[] = {
      {"wrong host name", "server", "other.example", {"-rev"}, "hostname mismatch"},
      {"unknown self-signed", "self_a", "localhost", {"-rev"}, "self-signed certificate"},
      {"expired", "expired", "localhost", {"-rev"}, "certificate has expired"},
      // The server may speak nothing newer than TLS 1.1; the weak level
      // lets it offer that at all.
      {"TLS 1.1 only",
       "server",
       "localhost",
       {"-rev", "-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"},
       "TLS handshake failed"},
  };
  for (const auto& row : table) {
    tls_server_process peer;
    ASSERT_TRUE(peer.start(certs->path(), certs->file((std::string(row.cert) + ".pem").c_str()),
                           certs->file((std::string(row.cert) + ".key").c_str()), row.extra))
        << row.what << ": " << peer.output();
    pelk_tcp_socket s;
    ASSERT_EQ(1, s.enable_ssl());
    ASSERT_EQ(1, s.set_peer_host_name(row.host));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, s.connect(loopback_address(), peer.port(), 5000)) << row.what;
    EXPECT_LT(elapsed_ms(start), 4000) << row.what;
    EXPECT_EQ(PELK_SOCKERR_RESET, s.get_write_error()) << row.what;
    EXPECT_NE(PELK_SOCKET_CONNECTED, s.get_state()) << row.what;
    EXPECT_NE(nullptr, strstr(s.get_last_error_text(), row.reason))
        << row.what << ": " << s.get_last_error_text();
    // Nothing can be read or written on the refused connection.
    char buf[8];
    s.close();
    EXPECT_EQ(-1, s.nonblocking_read(buf, sizeof buf)) << row.what;
    EXPECT_EQ(-1, s.nonblocking_write("x", 1)) << row.what;
  }
}

TEST_F(TlsSocket, RefusalReasonReachesTheDebugLog) {
  ASSERT_TRUE(start_server("expired")) << server.output();
  // The debug log belongs to the process, so one left open by another test is closed before the
  // new name is set and opened.
  if (is_debug_logfile_open()) pelk_client_debug_logfile_close();
  std::string log_path = certs->file("debug-log.txt");
  ASSERT_EQ(1, pelk_client_set_debug_logfile_name(log_path.c_str()));
  ASSERT_EQ(1, pelk_client_try_open_debug_logfile());
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  EXPECT_EQ(-1, socket.connect(loopback_address(), server.port(), 5000));
  // Closed before the file is read back, so that buffered lines have reached it.
  pelk_client_debug_logfile_close();
  std::ifstream in(log_path);
  std::stringstream text;
  text << in.rdbuf();
  // At the default level, in plain words.
  EXPECT_NE(std::string::npos,
            text.str().find("server certificate rejected: certificate has expired"))
      << text.str();
}

TEST_F(TlsSocket, ExtraCaFileMakesAServerTrusted) {
  ASSERT_TRUE(start_server("self_b")) << server.output();
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  // This refusal is the baseline: the same server, name and socket succeed further down, so only
  // the added CA file can account for the change.
  EXPECT_EQ(-1, socket.connect(loopback_address(), server.port(), 5000));
  socket.close();
  // The setting is not tied to a socket and nothing here takes it back. The refusal table uses
  // self_a, not self_b, so it does not depend on which of the two tests runs first.
  ASSERT_EQ(1, set_ssl_extra_ca_file(certs->file("self_b.pem").c_str()));
  ASSERT_EQ(1, socket.connect(loopback_address(), server.port(), 5000))
      << socket.get_last_error_text();
  EXPECT_EQ(0, set_ssl_extra_ca_file(certs->file("no-such-file.pem").c_str()));
}

TEST_F(TlsSocket, ServerClosingMidHandshakeFailsPromptly) {
  loopback_listener listener;
  // The peer needs its own thread because connect blocks in the handshake until the other side has
  // acted.
  std::thread peer([&] {
    int fd = listener.accept_one(5000);
    if (fd < 0) return;
    char hello[512];
    // Take part of the client's hello, then hang up.
    (void)recv(fd, hello, sizeof hello, 0);
    close(fd);
  });
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, socket.connect(loopback_address(), listener.port(), 5000));
  EXPECT_LT(elapsed_ms(start), 4000);
  EXPECT_EQ(PELK_SOCKERR_RESET, socket.get_write_error());
  EXPECT_NE(nullptr, strstr(socket.get_last_error_text(), "TLS handshake failed"))
      << socket.get_last_error_text();
  // The thread uses listener by reference, so it has to finish before listener goes out of scope.
  peer.join();
}

TEST_F(TlsSocket, SilentServerCannotHoldTheHandshake) {
  loopback_listener listener;
  int accepted = -1;
  // Accepts and then sends nothing. The descriptor stays open while connect runs, so the client
  // meets silence and not a hang-up.
  std::thread peer([&] { accepted = listener.accept_one(5000); });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, socket.connect(loopback_address(), listener.port(), 1000));
  auto waited = elapsed_ms(start);
  EXPECT_EQ(PELK_SOCKERR_TIMEOUT, socket.get_write_error());
  // The lower bound shows that the 1000 ms were really waited out, with 100 ms of slack for timer
  // rounding.
  EXPECT_GE(waited, 900);
  EXPECT_LT(waited, 5000);
  peer.join();
  // accepted is written by the thread, so it is read only after the join.
  if (accepted >= 0) close(accepted);
}

TEST_F(TlsSocket, WritingToAVanishedServerFailsWithoutSignal) {
  ASSERT_TRUE(start_server("server")) << server.output();
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  ASSERT_EQ(1, socket.connect(loopback_address(), server.port(), 5000))
      << socket.get_last_error_text();
  server.stop();
  int r = 0;
  auto start = std::chrono::steady_clock::now();
  // The first writes after the server is gone may still succeed, since the kernel takes the bytes
  // before it learns that the peer is dead. The loop therefore writes until one fails. A SIGPIPE
  // would by default end the whole test program here.
  while (r >= 0 && elapsed_ms(start) < 5000) {
    r = socket.timed_write("data\n", 5, 100);
    if (r >= 0) usleep(10 * 1000);
  }
  EXPECT_EQ(-1, r);
  EXPECT_EQ(PELK_SOCKET_UNCONNECTED, socket.get_state());
}

TEST_F(TlsSocket, SlowAcceptAndSilentHandshakeShareOneDeadline) {
  // A backlog of 0 holds one connection; while the filler sits in it the
  // kernel drops the client's SYN, so the TCP connect waits for a SYN
  // retransmit after the peer takes the filler (the delay is what is tested).
  loopback_listener listener(0);
  ASSERT_GE(listener.fd(), 0);
  int filler = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = loopback_address();
  to.sin_port = htons((uint16_t)listener.port());
  ASSERT_EQ(0, ::connect(filler, reinterpret_cast<sockaddr*>(&to), sizeof to));
  int taken = -1;
  std::thread peer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    taken = listener.accept_one(1000);
  });
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  auto start = std::chrono::steady_clock::now();
  // The client's connection is queued but never accepted: the handshake stalls.
  EXPECT_EQ(-1, socket.connect(loopback_address(), listener.port(), 5000));
  auto waited = elapsed_ms(start);
  EXPECT_EQ(PELK_SOCKERR_TIMEOUT, socket.get_write_error()) << socket.get_last_error_text();
  // One 5 s deadline for connect and handshake; a fresh one per step took 8 s.
  EXPECT_LT(waited, 7000);
  peer.join();
  if (taken >= 0) close(taken);
  close(filler);
}

// A record read in small pieces leaves the rest decrypted inside TLS, where
// the descriptor no longer shows it: an event loop watching the descriptor
// needs buffered_bytes to know more can be read now.
TEST_F(TlsSocket, BytesLeftInsideTlsAreCountedAndReadWithoutTheSocket) {
  ASSERT_TRUE(start_server("server")) << server.output();
  ASSERT_EQ(1, socket.set_peer_host_name("localhost"));
  ASSERT_EQ(1, socket.connect(loopback_address(), server.port(), 5000))
      << socket.get_last_error_text();
  EXPECT_EQ(0, socket.buffered_bytes());
  const std::string line = std::string(200, 'a') + "b\n";
  ASSERT_EQ((int)line.size(), socket.timed_write(line.data(), (int)line.size(), 3000));
  char first[8];
  int n = 0;
  auto start = std::chrono::steady_clock::now();
  while (n == 0 && elapsed_ms(start) < 5000) n = socket.timed_read(first, sizeof first, 200);
  ASSERT_EQ((int)sizeof first, n);
  EXPECT_EQ("b", std::string(first, 1));
  const int left = socket.buffered_bytes();
  EXPECT_EQ((int)line.size() - n, left);
  pollfd p{socket.handle(), POLLIN, 0};
  EXPECT_EQ(0, poll(&p, 1, 0));  // the socket itself has nothing more
  std::string rest(left, '\0');
  EXPECT_EQ(left, socket.nonblocking_read(&rest[0], left));
  EXPECT_EQ(std::string(200 - 7, 'a') + "\n", rest);
  EXPECT_EQ(0, socket.buffered_bytes());
  socket.close();
  EXPECT_EQ(-1, socket.handle());
  EXPECT_EQ(0, socket.buffered_bytes());
}
