// Loopback read throughput of pelk_tcp_socket, plain and with TLS, read in
// the 10,000-byte chunks the game connection uses.
#include <benchmark/benchmark.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/tcp_socket.h"
#include "tests/net/net_test_support.h"

namespace {

const int chunk = 10000;
// 1 MiB, or 1,048,576 bytes, which takes at least 105 reads of a full chunk.
const size_t bytes_per_iteration = 1 << 20;

// Sends a fixed block again and again until the client goes away.
class feeding_server {
 public:
  explicit feeding_server(SSL_CTX* tls) : tls_(tls) {
    // The thread starts in the constructor body, when the listener and the stop flag that run()
    // uses are already built.
    thread_ = std::thread([this] { run(); });
  }
  // The flag is looked at only between writes. A write waiting on a full connection ends when the
  // client closes, so the client's socket must be closed before this join.
  ~feeding_server() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port(); }

 private:
  void run() {
    int fd = listener_.accept_one(5000);
    if (fd < 0) return;
    std::vector<char> block(64 * 1024, 'x');
    SSL* ssl = nullptr;
    if (tls_) {
      ssl = SSL_new(tls_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) != 1) stop_ = true;
    }
    while (!stop_) {
      // MSG_NOSIGNAL makes a send to a closed connection return an error instead of raising
      // SIGPIPE; the loop then ends.
      int n = ssl ? SSL_write(ssl, block.data(), (int)block.size())
                  : (int)send(fd, block.data(), block.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
    }
    if (ssl) SSL_free(ssl);
    close(fd);
  }

  // Null means plain TCP. The context is borrowed from the caller and not freed here.
  SSL_CTX* tls_;
  loopback_listener listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Test certificates and the server's TLS context. Any failing step returns early or leaves ok
// false, and read_stream then skips the TLS case.
struct tls_setup {
  temp_dir dir;
  SSL_CTX* server = nullptr;
  bool ok = false;
  tls_setup() {
    std::string error;
    if (!make_test_certificates(dir.path(), &error)) return;
    if (!set_ssl_extra_ca_file(dir.file("ca.pem").c_str()) || !init_ssl()) return;
    server = SSL_CTX_new(TLS_server_method());
    ok = server &&
         SSL_CTX_use_certificate_file(server, dir.file("server.pem").c_str(), SSL_FILETYPE_PEM) ==
             1 &&
         SSL_CTX_use_PrivateKey_file(server, dir.file("server.key").c_str(), SSL_FILETYPE_PEM) == 1;
  }
};

// Built on the first call and kept for later runs, so a run of the plain benchmark alone makes no
// certificates.
tls_setup& tls() {
  static tls_setup setup;
  return setup;
}

void read_stream(benchmark::State& state, bool use_tls) {
  check_socket_stack_startup();
  if (use_tls && !tls().ok) {
    state.SkipWithError("no TLS test setup");
    return;
  }
  // Declared before the socket, so it is destroyed after it on every return path.
  feeding_server server(use_tls ? tls().server : nullptr);
  pelk_tcp_socket socket;
  if (use_tls) {
    socket.enable_ssl();
    socket.set_peer_host_name("localhost");
  }
  if (socket.connect(loopback_address(), server.port(), 5000) != 1) {
    state.SkipWithError(socket.get_last_error_text());
    socket.close();
    return;
  }
  std::vector<char> buffer(chunk);
  for (auto _ : state) {
    size_t got = 0;
    // A read of 0 bytes adds nothing and the loop tries again; only a negative result ends it
    // early. The last read may pass the goal by up to 9,999 bytes.
    while (got < bytes_per_iteration) {
      int n = socket.timed_read(buffer.data(), chunk, 1000);
      if (n < 0) {
        state.SkipWithError("connection lost");
        break;
      }
      got += (size_t)n;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes_per_iteration);
  // Closing here ends the server's writes, so its destructor can join the thread.
  socket.close();
}

void BM_PlainLoopbackRead(benchmark::State& state) { read_stream(state, false); }
void BM_TlsLoopbackRead(benchmark::State& state) { read_stream(state, true); }

BENCHMARK(BM_PlainLoopbackRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TlsLoopbackRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
