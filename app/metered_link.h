// The game connection with a count of the bytes read, so the main frame
// can tell whether a drain between ticks found anything, and with a time
// budget per drain: a server that sends as fast as the client reads would
// otherwise keep one drain (and the whole user interface) busy for as long
// as it sends. Bytes left unread stay in the socket for the next drain.
#pragma once

#include <chrono>
#include <cstdint>

#include "protocol/game_link.h"

class pelk_metered_link : public pelk_game_link {
 public:
  const char* host_name() override { return link_.host_name(); }
  int default_port() override { return link_.default_port(); }
  int lookup() override { return link_.lookup(); }
  int connect(int port, int timeout_ms) override { return link_.connect(port, timeout_ms); }
  int get_state() override { return link_.get_state(); }
  int read(char* buffer, int size) override {
    if (deadline_us_ && monotonic_us() >= deadline_us_) return 0;
    int n = link_.read(buffer, size);
    if (n > 0) bytes_read_ += (uint64_t)n;
    return n;
  }
  int write(const char* data, int length) override { return link_.write(data, length); }
  void close() override { link_.close(); }
  int read_error() override { return link_.read_error(); }

  uint64_t bytes_read() const { return bytes_read_; }
  // Reads report "nothing now" once budget_us have passed from here.
  void begin_drain(int64_t budget_us) { deadline_us_ = monotonic_us() + budget_us; }
  void end_drain() { deadline_us_ = 0; }

 private:
  static int64_t monotonic_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  }

  int64_t deadline_us_ = 0;
  pelk_tls_game_link link_;  // the build's game server, overridable at run time
  uint64_t bytes_read_ = 0;
};
