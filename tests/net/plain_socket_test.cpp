// pelk_tcp_socket without TLS against loopback listeners.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/tcp_socket.h"
#include "tests/net/net_test_support.h"

namespace {

// Reads from fd until want bytes arrived or timeout_ms passed.
std::string read_some(int fd, size_t want, int timeout_ms = 3000) {
  std::string got;
  char buf[4096];
  // The deadline is taken from the steady clock, so a change of the system time can neither
  // shorten nor stretch the wait.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (got.size() < want && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in slices of 100 ms brings the loop back to its deadline. A slice without data (0)
    // or an interrupted poll (-1) just goes round again, so the return can come about 100 ms after
    // timeout_ms.
    if (poll(&p, 1, 100) != 1) continue;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // End of stream (0) and an error such as a reset (-1) both end the read early. The caller gets
    // the bytes collected so far and notices the loss by comparing them with what it expected.
    if (n <= 0) break;
    // Everything received is kept, so the result can be longer than want: with want 6 and ten
    // bytes waiting, all ten are returned.
    got.append(buf, (size_t)n);
  }
  return got;
}

// Reads from the client socket with timed_read until it returns -1 or the
// limit; returns the last result.
int read_until_closed(pelk_tcp_socket& s, int limit_ms = 3000) {
  char buf[256];
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  int r = 0;
  while (std::chrono::steady_clock::now() < end) {
    // Received data is dropped and a quiet slice of 200 ms (0) is tried again; a negative result
    // alone ends the loop early. A result of 0 or more therefore tells the caller that no close
    // was seen within limit_ms.
    r = s.timed_read(buf, sizeof buf, 200);
    if (r < 0) break;
  }
  return r;
}

// Every test gets a new listener, an unconnected client socket and no peer. The fixture owns peer
// once connect_pair() has set it, so a test that closes the descriptor itself must put peer back
// to -1. Otherwise TearDown would close the same number again, by then perhaps in use for
// something else.
class PlainSocket : public ::testing::Test {
 protected:
  // A constructor has no result to check, so the listener is checked here; a failed ASSERT in
  // SetUp keeps the test body from running.
  void SetUp() override { ASSERT_GT(listener.port(), 0); }
  void TearDown() override {
    socket.close();
    if (peer >= 0) close(peer);
  }
  // Connects the client and accepts the server side.
  void connect_pair() {
    // One thread can do both sides in turn, because the kernel completes the handshake from the
    // listener's backlog before anyone calls accept.
    ASSERT_EQ(1, socket.connect(loopback_address(), listener.port(), 5000));
    peer = listener.accept_one();
    ASSERT_GE(peer, 0);
  }

  loopback_listener listener;
  pelk_tcp_socket socket;
  int peer = -1;
};

}  // namespace

TEST_F(PlainSocket, ConnectWriteAndRead) {
  connect_pair();
  EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state());

  // Nothing has arrived yet: 0, and the connection stays.
  char buf[64];
  EXPECT_EQ(0, socket.nonblocking_read(buf, sizeof buf));
  // Zero lengths give 0 on a live connection. Without a connection even a zero-length read must
  // give -1, which ReadAndWriteBeforeConnectFail checks.
  EXPECT_EQ(0, socket.nonblocking_read(buf, 0));
  EXPECT_EQ(0, socket.nonblocking_write("x", 0));
  EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state());

  EXPECT_EQ(6, socket.nonblocking_write("hello\n", 6));
  EXPECT_EQ("hello\n", read_some(peer, 6));

  ASSERT_EQ(6, send(peer, "world\n", 6, 0));
  int n = socket.timed_read(buf, sizeof buf, 3000);
  ASSERT_EQ(6, n);
  EXPECT_EQ("world\n", std::string(buf, 6));

  EXPECT_EQ(4, socket.timed_write("bye\n", 4, 3000));
  EXPECT_EQ("bye\n", read_some(peer, 4));

  // A timed read with nothing to read times out with 0, still connected.
  EXPECT_EQ(0, socket.timed_read(buf, sizeof buf, 50));
  EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state());
}

TEST_F(PlainSocket, NonblockingConnectAdvancesThroughGetState) {
  int r = socket.start_nonblocking_connect(loopback_address(), listener.port());
  ASSERT_GE(r, 0);
  // A result of 0 means the connect is pending; a positive one means it finished at once, which
  // loopback may do, and then the checks for the pending state do not apply.
  if (r == 0) {
    // The handshake may already be complete in the kernel at this point. The test expects
    // get_state_now() to say CONNECTING still, and leaves the move to CONNECTED to the get_state()
    // calls below.
    EXPECT_EQ(PELK_SOCKET_CONNECTING, socket.get_state_now());
    // A second start while one is pending is refused with "in progress".
    EXPECT_EQ(-1, socket.start_nonblocking_connect(loopback_address(), listener.port()));
    EXPECT_EQ(PELK_SOCKERR_IN_PROGRESS, socket.get_write_error());
  }
  int state = 0;
  // Polls for about three seconds at most: 300 rounds with 10 ms of sleep in each.
  for (int i = 0; i < 300 && state != PELK_SOCKET_CONNECTED; ++i) {
    state = socket.get_state();
    if (state != PELK_SOCKET_CONNECTED) usleep(10 * 1000);
  }
  ASSERT_EQ(PELK_SOCKET_CONNECTED, state);
  // Starting again on a live connection is refused too, but with a different error than during a
  // pending connect, and the refusal must not drop the connection.
  EXPECT_EQ(-1, socket.start_nonblocking_connect(loopback_address(), listener.port()));
  EXPECT_EQ(PELK_SOCKERR_IS_CONNECTED, socket.get_write_error());
  EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state());
}

// All rows share one socket, so a refused call must leave it unconnected for the next row. Reads
// and writes keep separate errors, and each row looks at the one belonging to its direction.
TEST(PlainSocketUnconnected, ReadAndWriteBeforeConnectFail) {
  pelk_tcp_socket s;
  char buf[16];
  const struct {
    const char* what;
    // The lambdas in the table capture nothing, so they convert to plain function pointers; the
    // socket and the buffer come in as arguments.
    int (*call)(pelk_tcp_socket&, char*);
    bool read;
  } table[] = {
      {"nonblocking_read", [](pelk_tcp_socket& t, char* b) { return t.nonblocking_read(b, 16); },
       true},
      {"nonblocking_read 0", [](pelk_tcp_socket& t, char* b) { return t.nonblocking_read(b, 0); },
       true},
      {"timed_read", [](pelk_tcp_socket& t, char* b) { return t.timed_read(b, 16, 100); }, true},
      {"nonblocking_write", [](pelk_tcp_socket& t, char*) { return t.nonblocking_write("ab", 2); },
       false},
      {"timed_write", [](pelk_tcp_socket& t, char*) { return t.timed_write("ab", 2, 100); }, false},
  };
  for (const auto& row : table) {
    EXPECT_EQ(-1, row.call(s, buf)) << row.what;
    EXPECT_EQ(PELK_SOCKERR_NOT_CONNECTED, row.read ? s.get_read_error() : s.get_write_error())
        << row.what;
    EXPECT_EQ(PELK_SOCKET_UNCONNECTED, s.get_state()) << row.what;
  }
}

TEST(PlainSocketUnconnected, RefusedPortFailsWithReset) {
  int port = unused_loopback_port();
  {
    pelk_tcp_socket s;
    EXPECT_EQ(-1, s.connect(loopback_address(), port, 5000));
    // A failed connect is told through the write error. The expected code is the reset one,
    // although socket_error_name() has a separate "connection refused".
    EXPECT_EQ(PELK_SOCKERR_RESET, s.get_write_error());
    EXPECT_EQ(PELK_SOCKET_UNCONNECTED, s.get_state());
    EXPECT_STRNE("", s.get_last_error_text());
  }
  {
    // The same refusal found by polling a non-blocking connect.
    pelk_tcp_socket s;
    int r = s.start_nonblocking_connect(loopback_address(), port);
    // A negative start means the refusal came at once. The loop is then skipped, and the same
    // final checks cover both ways of learning about it.
    int state = r < 0 ? PELK_SOCKET_UNCONNECTED : PELK_SOCKET_CONNECTING;
    for (int i = 0; i < 300 && state == PELK_SOCKET_CONNECTING; ++i) {
      state = s.get_state();
      if (state == PELK_SOCKET_CONNECTING) usleep(10 * 1000);
    }
    EXPECT_EQ(PELK_SOCKET_UNCONNECTED, state);
    EXPECT_EQ(PELK_SOCKERR_RESET, s.get_write_error());
  }
}

TEST(PlainSocketUnconnected, ConnectTimesOutWhenNoOneAccepts) {
  // A listener with a full backlog that never accepts keeps a loopback
  // connect pending: fill it, then check a filler stays pending.
  loopback_listener listener(0);
  ASSERT_GT(listener.port(), 0);
  sockaddr_in address = loopback_address();
  // port() gives the number in host byte order, while sin_port holds it in network byte order.
  address.sin_port = htons((uint16_t)listener.port());
  std::vector<int> fillers;
  bool pending = false;
  for (int i = 0; i < 4 && !pending; ++i) {
    // This is a plain TEST without the fixture's socket member, so the name means the system call.
    // SOCK_NONBLOCK makes the connect below return at once instead of hanging on the full backlog.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(fd);
    pollfd p{fd, POLLOUT, 0};
    // A poll result of 0 means that in 300 ms the filler neither connected nor failed, so the
    // backlog is full. Linux still queues one connection with a backlog of 0, so the first filler
    // usually connects and a later one stays pending.
    pending = poll(&p, 1, 300) == 0;
  }
  ASSERT_TRUE(pending) << "loopback connects never stay pending here";

  pelk_tcp_socket s;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, s.connect(loopback_address(), listener.port(), 5000));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count();
  EXPECT_EQ(PELK_SOCKERR_TIMEOUT, s.get_write_error());
  EXPECT_STREQ("timeout", socket_error_name(s.get_write_error()));
  EXPECT_EQ(PELK_SOCKET_UNCONNECTED, s.get_state());
  // It waited for the timeout, and not without end.
  EXPECT_GE(waited, 4900);
  // The bounds are loose on purpose of timing: 100 ms less than the 5000 ms timeout is accepted
  // below, and three times the timeout above, so a busy machine does not fail the test.
  EXPECT_LT(waited, 15000);
  for (int fd : fillers) close(fd);
}

TEST_F(PlainSocket, PeerCloseAndResetAreTold) {
  // An orderly close and a reset both make the read return -1. They differ in the read error
  // alone, which is 0 after an orderly close.
  const struct {
    const char* how;
    bool reset;
    int read_error;
  } table[] = {
      {"orderly close", false, 0},
      {"reset", true, PELK_SOCKERR_RESET},
  };
  // The second row connects the same socket object again, so the first row also proves that a
  // connection ended by the peer leaves the socket reusable.
  for (const auto& row : table) {
    connect_pair();
    // Data sent before the close is still delivered first.
    ASSERT_EQ(3, send(peer, "abc", 3, 0));
    char buf[16];
    // The data is read before the peer goes away, since a reset may discard bytes that have not
    // been read yet.
    ASSERT_EQ(3, socket.timed_read(buf, sizeof buf, 3000)) << row.how;
    if (row.reset) {
      close_with_reset(peer);
    } else {
      close(peer);
    }
    peer = -1;
    EXPECT_EQ(-1, read_until_closed(socket)) << row.how;
    EXPECT_EQ(row.read_error, socket.get_read_error()) << row.how;
    EXPECT_EQ(PELK_SOCKET_UNCONNECTED, socket.get_state()) << row.how;
  }
}

TEST_F(PlainSocket, PartialWriteKeepsTheRestAndTheConnection) {
  connect_pair();
  // More than the loopback buffers hold while the peer does not read.
  std::vector<char> data(16 * 1024 * 1024);
  // The i * 7 part alone repeats every 26 bytes; i / 251 shifts it one letter further every 251
  // bytes, so a lost or doubled block shows up. Byte 0 is 'a', byte 1 is 'h', and byte 251 is 'q'
  // where the unshifted pattern would give 'p'.
  for (size_t i = 0; i < data.size(); ++i) data[i] = (char)('a' + (i * 7 + i / 251) % 26);
  int first = socket.nonblocking_write(data.data(), (int)data.size());
  ASSERT_GT(first, 0);
  ASSERT_LT(first, (int)data.size());
  EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state());
  size_t sent = (size_t)first;
  // Further writes take what room there is (the kernel may grow its
  // buffers) and finally nothing, without closing anything.
  int more = 1;
  for (int i = 0; i < 1000 && more > 0; ++i) {
    more = socket.nonblocking_write(data.data() + sent, (int)(data.size() - sent));
    ASSERT_GE(more, 0);
    sent += (size_t)more;
  }
  // The loop must have ended because a write found no room (0), not because its 1000 rounds ran
  // out.
  EXPECT_EQ(0, more);
  EXPECT_LT(sent, data.size());
  EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state());

  std::string received;
  // The peer has to be read on another thread: the writes below get room only as the reader drains
  // the connection.
  std::thread reader([&] { received = read_some(peer, data.size(), 20000); });
  for (int i = 0; i < 100000 && sent < data.size(); ++i) {
    // A timed write may take just part of the data, or nothing within its second, and neither is a
    // failure. The next round continues at data.data() + sent.
    int n = socket.timed_write(data.data() + sent, (int)(data.size() - sent), 1000);
    ASSERT_GE(n, 0);
    sent += (size_t)n;
  }
  // The reader thread assigns received, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(data.size(), sent);
  // The sizes must match before std::equal runs, because it reads data.size() characters from
  // received without checking its end.
  ASSERT_EQ(data.size(), received.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), received.begin()));
}

TEST_F(PlainSocket, WriteToVanishedPeerFailsWithoutSignal) {
  connect_pair();
  close_with_reset(peer);
  peer = -1;
  // The first send may still be accepted; a later one must report the loss
  // (and the process must survive it).
  int r = 0;
  for (int i = 0; i < 50 && r >= 0; ++i) {
    r = socket.nonblocking_write("data", 4);
    if (r >= 0) usleep(10 * 1000);
  }
  EXPECT_EQ(-1, r);
  // Which of the two errors appears depends on whether the kernel reports the reset itself or a
  // write on a connection already known to be gone.
  EXPECT_TRUE(socket.get_write_error() == PELK_SOCKERR_RESET ||
              socket.get_write_error() == PELK_SOCKERR_BROKEN_PIPE)
      << socket_error_name(socket.get_write_error());
  EXPECT_EQ(PELK_SOCKET_UNCONNECTED, socket.get_state());
}

TEST_F(PlainSocket, TlsCanOnlyBeSwitchedWhileUnconnected) {
  connect_pair();
  // While connected, both switches return 0 for "refused". disable_ssl() is refused as well, even
  // though TLS is already off, so 0 does not describe the TLS state.
  EXPECT_EQ(0, socket.enable_ssl());
  EXPECT_EQ(0, socket.is_ssl_enabled());
  EXPECT_EQ(0, socket.disable_ssl());
  EXPECT_EQ(PELK_SOCKET_CONNECTED, socket.get_state());
  socket.close();
  EXPECT_EQ(1, socket.enable_ssl());
  EXPECT_EQ(1, socket.enable_ssl());  // already on: logged, still 1
  EXPECT_EQ(1, socket.is_ssl_enabled());
  EXPECT_EQ(1, socket.disable_ssl());
  EXPECT_EQ(0, socket.is_ssl_enabled());
}
