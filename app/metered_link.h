// The game connection with a count of the bytes read, so the main frame
// can tell whether a drain between ticks found anything. (The session
// itself bounds how long one drain may read.)
#pragma once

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
    int n = link_.read(buffer, size);
    if (n > 0) bytes_read_ += (uint64_t)n;
    return n;
  }
  int write(const char* data, int length) override { return link_.write(data, length); }
  void close() override { link_.close(); }
  int read_error() override { return link_.read_error(); }
  const char* failure_reason() override { return link_.failure_reason(); }
  int refused_server() override { return link_.refused_server(); }
  int readable_handle() override { return link_.readable_handle(); }
  int buffered_bytes() override { return link_.buffered_bytes(); }

  uint64_t bytes_read() const { return bytes_read_; }

 private:
  pelk_tls_game_link link_;  // the build's game server, overridable at run time
  uint64_t bytes_read_ = 0;
};
