// The session against a real TLS server on loopback: the greeting comes
// first, queued lines arrive exactly and in order, server text and records
// come back through the parser, and the server's clean close ends the
// connection with its message. Certificates are made at test time with the
// openssl tool; the test skips when it is missing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "net/tcp_socket.h"
#include "protocol/game_session.h"
#include "recording_host.h"
#include "support/platform.h"
#include "tests/net/net_test_support.h"
#include "tests/support/test_dir.h"

namespace {

std::unique_ptr<test_dir> cert_dir;  // certificates for the whole suite
// A copy of the directory's path, read by make_certificate() and by the server class when it loads
// its certificate and key.
std::string temp_dir;

// Makes a self-signed certificate for localhost/127.0.0.1; "" on failure.
bool make_certificate(const std::string& name) {
  std::string cmd =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
      " -keyout '" +
      temp_dir + "/" + name + ".key' -out '" + temp_dir + "/" + name +
      ".pem' -days 2 -subj /CN=localhost"
      " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 >/dev/null 2>&1";
  // The result is 0 only if the tool ran and succeeded. A missing tool gives another value, so
  // SetUpTestSuite() stops early and the tests are skipped.
  return system(cmd.c_str()) == 0;
}

class ConnectionTest : public ::testing::Test {
 protected:
  static bool ready;

  // Every early return leaves ready false, and SetUp() then skips each test. Two certificates are
  // made alike, but only "trusted" is handed over as an extra authority, so "stranger" differs
  // from it in trust alone.
  static void SetUpTestSuite() {
    cert_dir = std::make_unique<test_dir>();
    if (cert_dir->path().empty()) return;
    temp_dir = cert_dir->path();
    if (!make_certificate("trusted") || !make_certificate("stranger")) return;
    set_ssl_extra_ca_file((temp_dir + "/trusted.pem").c_str());
    ready = init_ssl() == 1;
  }
  static void TearDownTestSuite() {
    cert_dir.reset();
    temp_dir.clear();
  }
  void SetUp() override {
    if (!ready) GTEST_SKIP() << "openssl tool or TLS set-up not available";
  }
};
bool ConnectionTest::ready = false;

// A one-connection TLS server on 127.0.0.1 run by a thread. It reads until
// it has seen `until` (or 5 s pass), answers with `reply`, then closes with
// a close_notify.
class tls_test_server {
 public:
  // Everything run() needs is in place before the thread starts. The socket is already listening
  // when the constructor returns, so a client may connect at once, even if the thread has not
  // reached accept() yet.
  tls_test_server(const std::string& cert, std::string greeting_reply, std::string until,
                  std::string reply)
      : greeting_reply_(std::move(greeting_reply)),
        until_(std::move(until)),
        reply_(std::move(reply)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx_, (temp_dir + "/" + cert + ".pem").c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx_, (temp_dir + "/" + cert + ".key").c_str(), SSL_FILETYPE_PEM);
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is 0, so the system picks a free one; getsockname() below reads back
    // which.
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_fd_, 1);
    socklen_t len = sizeof a;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  // Joins first, because the thread still uses the socket and the context. The wait is bounded:
  // run() gives up after 5 s without a client, and its loops stop at a 5 s deadline.
  ~tls_test_server() {
    if (thread_.joinable()) thread_.join();
    close(listen_fd_);
    SSL_CTX_free(ctx_);
  }
  int port() const { return port_; }
  // Waits for the server to finish; what it received.
  std::string received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void run() {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return;
    int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    // A receive timeout of 200 ms makes blocking TLS calls return now and then, so the loops can
    // look at the deadline even when the client is silent.
    timeval tv{0, 200 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    int accepted = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      int r = SSL_accept(ssl);
      if (r == 1) {
        accepted = 1;
        break;
      }
      int e = SSL_get_error(ssl, r);
      // These two results only mean that the handshake is not complete yet and is tried again. Any
      // other error, such as a client that refuses the certificate, ends it with accepted still 0,
      // and the read loop is passed over.
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
    }
    bool replied_to_greeting = false;
    while (accepted && std::chrono::steady_clock::now() < deadline) {
      char buf[4096];
      int n = SSL_read(ssl, buf, sizeof buf);
      if (n > 0) {
        received_.append(buf, n);
        // The first complete line is taken as the client's greeting and is answered once, however
        // many lines follow.
        if (!replied_to_greeting && received_.find('\n') != std::string::npos) {
          SSL_write(ssl, greeting_reply_.data(), static_cast<int>(greeting_reply_.size()));
          replied_to_greeting = true;
        }
        // The search covers all bytes received so far, not just the latest read, so an end mark
        // split over two reads is still found.
        if (received_.find(until_) != std::string::npos) {
          SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size()));
          // Sends the close_notify, which lets the client tell an orderly close from a lost
          // connection.
          SSL_shutdown(ssl);
          break;
        }
        continue;
      }
      int e = SSL_get_error(ssl, n);
      // A receive timeout can show up as a wish to read or as a system error with EAGAIN, and both
      // mean trying again. Anything else, a closing client included, ends the loop.
      if (e != SSL_ERROR_WANT_READ &&
          !(e == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK)))
        break;
    }
    SSL_free(ssl);
    close(fd);
    // OpenSSL keeps its error queue per thread; it is emptied here before the thread ends.
    ERR_clear_error();
  }

  SSL_CTX* ctx_ = nullptr;
  int listen_fd_ = -1;
  int port_ = 0;
  std::string greeting_reply_, until_, reply_;
  std::string received_;
  std::thread thread_;
};

// Ticks the session every 5 ms until done() or 5 s.
template <typename F>
void tick_until(pelk_game_session& s, F done) {
  // 1000 rounds of 5 ms make 5 s. On a timeout it simply returns, so the caller's own checks have
  // to report the failure.
  for (int i = 0; i < 1000 && !done(); ++i) {
    s.socket_handler();
    sleep_ms(5);
  }
}

TEST_F(ConnectionTest, GreetingFirstLinesExactlyAndCleanClose) {
  std::string burst;
  // The lines add up to 10 * 27 + 90 * 28 + 200 * 29 = 8590 bytes, more than twice the server's
  // 4096-byte buffer, so it needs at least three reads to collect them.
  for (int i = 0; i < 300; ++i) burst += "say line " + std::to_string(i) + " of a long burst\n";
  ASSERT_GT(burst.size(), 8000u);
  // The first answer mixes plain text with an "hp" record. The text must reach the window and the
  // record's data the handler registered for that tag.
  tls_test_server server("trusted", "Welcome to the test server\n;shp;10 20 30 40 50 60;ehp;",
                         "done\n", "Goodbye.\n");

  recording_host host;
  pelk_tls_game_link link("localhost", server.port());
  pelk_game_session session(host, &link);
  std::string hp;
  session.dispatcher().register_tag("hp", [&](const char*, const char* d, int) { hp = d; });

  bool sent = false;
  // The condition also drives the test: once the welcome text has arrived it queues all the lines,
  // a single time thanks to sent, and from then on it only watches for the closing message.
  tick_until(session, [&] {
    if (!sent && host.main.ansi.find("Welcome") != std::string::npos) {
      session.process_command_line("look", 1);
      for (size_t p = 0; p < burst.size();) {
        size_t e = burst.find('\n', p);
        // The line is passed without its newline; the session adds it again, which the comparison
        // with burst below relies on.
        session.process_command_line(burst.substr(p, e - p).c_str(), 0);
        p = e + 1;
      }
      session.process_command_line("done", 1);
      sent = true;
    }
    return host.main.text.find("Connection closed by server.") != std::string::npos;
  });

  std::string got = server.received();
  std::string greeting = "_Tarnlink " + host.identifier + " 1.096-w32-alpha1\n";
  // Comparing the whole string catches lost, repeated and reordered lines at once, and shows that
  // the greeting came first.
  EXPECT_EQ(got, greeting + "look\n" + burst + "done\n");
  EXPECT_EQ(hp, "10 20 30 40 50 60");
  // "Goodbye." must follow the welcome line directly, so nothing of the record between them may
  // show up in the window.
  EXPECT_NE(host.main.ansi.find("Welcome to the test server\nGoodbye.\n"), std::string::npos);
  EXPECT_NE(host.main.text.find("Connection closed by server."), std::string::npos);
  EXPECT_EQ(host.main.text.find("Connection to server lost."), std::string::npos);
  EXPECT_FALSE(session.is_connected());
}

TEST_F(ConnectionTest, NothingListeningGivesUnableToConnect) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 and closing again yields a port number that was free a moment ago and has no
  // listener.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(fd);  // the port is now closed

  recording_host host;
  pelk_tls_game_link link("127.0.0.1", port);
  pelk_game_session session(host, &link);
  // One call has to be enough to try the connection, fail and report it; there is no tick loop
  // here.
  session.socket_handler();
  EXPECT_NE(host.main.text.find("Unable to connect to server."), std::string::npos);
  EXPECT_FALSE(session.is_connected());
}

TEST_F(ConnectionTest, UntrustedServerGetsNoGreeting) {
  tls_test_server server("stranger", "", "\n", "");
  recording_host host;
  pelk_tls_game_link link("localhost", server.port());
  pelk_game_session session(host, &link);
  session.socket_handler();
  EXPECT_NE(host.main.text.find("Unable to connect to server."), std::string::npos);
  // received() waits for the server thread to finish, so the empty result covers the whole
  // exchange and not just its start.
  EXPECT_EQ(server.received(), "");
}

// Each refused server is named with its reason on a line under the usual
// one, from the socket's verification result (certificates of the net tests,
// served by "openssl s_server").
TEST_F(ConnectionTest, RefusedServerIsToldWithItsReason) {
  if (!have_openssl_program()) GTEST_SKIP() << "openssl program not installed";
  test_dir certs;
  ASSERT_FALSE(certs.path().empty());
  std::string error;
  ASSERT_TRUE(make_test_certificates(certs.path(), &error)) << error;
  ASSERT_EQ(1, set_ssl_extra_ca_file((certs.path() + "/ca.pem").c_str()));
  // Trusted as their own authority, so that only one thing is wrong with
  // each: the name, or a 1024-bit RSA key.
  for (const char* made : {"other|ec -pkeyopt ec_paramgen_curve:prime256v1|other.example",
                           "weak|rsa:1024|localhost"}) {
    std::string f(made);
    // The text is cut at its first and last bar: "weak|rsa:1024|localhost" gives the name "weak",
    // the key "rsa:1024" and the host "localhost". The middle part goes into the command unquoted,
    // so it can carry further options, as the first entry does.
    std::string name = f.substr(0, f.find('|'));
    std::string key = f.substr(f.find('|') + 1, f.rfind('|') - f.find('|') - 1);
    std::string cn = f.substr(f.rfind('|') + 1);
    std::string base = certs.path() + "/" + name;
    std::string cmd = "openssl req -x509 -newkey " + key + " -nodes -keyout '" + base +
                      ".key' -out '" + base + ".pem' -days 2 -subj /CN=" + cn +
                      " -addext subjectAltName=DNS:" + cn + " >/dev/null 2>&1";
    ASSERT_EQ(0, system(cmd.c_str())) << name;
    ASSERT_EQ(1, set_ssl_extra_ca_file((base + ".pem").c_str())) << name;
  }

  // Security level 0 lets the server use what OpenSSL refuses at higher levels, here the 1024-bit
  // key; the TLS 1.1 row needs it for the old protocol.
  const std::vector<std::string> old_tls = {"-rev", "-cipher", "DEFAULT@SECLEVEL=0"};
  const struct {
    const char* cert;  // "" for a peer that accepts and says nothing
    const char* host;
    std::vector<std::string> extra;
    // Only the middle of the expected line; the check adds "Reason: " before it and a full stop
    // after it.
    const char* reason;
  } table[] = {
      {"expired", "localhost", {"-rev"}, "the server's certificate has expired"},
      {"other",
       "localhost",
       {"-rev"},
       "the server's certificate is for another host name (other.example)"},
      {"self_a",
       "localhost",
       {"-rev"},
       "the server's certificate is not signed by a trusted authority"},
      {"server",
       "localhost",
       {"-rev", "-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"},
       "the server offers only TLS 1.1 or older"},
      {"weak", "localhost", old_tls, "the server's certificate uses a key too weak to trust"},
      {"", "localhost", {}, "the server did not answer within 5 s"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.reason);
    tls_server_process server;
    loopback_listener silent;
    int port = silent.port();
    // An empty name starts no server, and the port stays that of the silent listener. Otherwise
    // the port of the started server replaces it.
    if (*row.cert) {
      ASSERT_TRUE(server.start(certs.path(), certs.path() + "/" + row.cert + ".pem",
                               certs.path() + "/" + row.cert + ".key", row.extra))
          << server.output();
      port = server.port();
    }
    recording_host host;
    pelk_tls_game_link link(row.host, port);
    pelk_game_session session(host, &link);
    session.socket_handler();
    // Both lines are searched for as one string, so the reason must stand directly under the usual
    // message.
    EXPECT_NE(host.main.text.find(std::string("Unable to connect to server.\nReason: ") +
                                  row.reason + ".\n"),
              std::string::npos)
        << host.main.text;
    EXPECT_FALSE(session.is_connected());
  }
}

}  // namespace
