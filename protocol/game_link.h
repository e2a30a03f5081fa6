// The one connection to the game server as the session sees it: look the
// host up, connect with TLS, then non-blocking reads and writes.
//
// pelk_tls_game_link is the real one, over pelk_tcp_socket; the interface
// exists so that the command and dispatch logic can be exercised without a
// server.
#pragma once

#include <netinet/in.h>

#include "net/tcp_socket.h"

class pelk_game_link {
 public:
  virtual ~pelk_game_link() = default;
  // The host name connects go to (for messages and logs).
  virtual const char* host_name() = 0;
  // The port used when a connect asks for port 0 or less.
  virtual int default_port() = 0;
  // 1 when the host name resolved, 0 otherwise.
  virtual int lookup() = 0;
  // Blocks for the TCP connect and the TLS handshake, together at most
  // timeout_ms.
  // 1 connected, 0 TLS still under way, -1 failed.
  virtual int connect(int port, int timeout_ms) = 0;
  // pelk_socket_state value; advances a pending connect.
  virtual int get_state() = 0;
  // Count > 0, 0 nothing now, -1 closed.
  virtual int read(char* buffer, int size) = 0;
  virtual int write(const char* data, int length) = 0;
  virtual void close() = 0;
  // After -1 from read: 0 when the peer closed cleanly.
  virtual int read_error() = 0;
  // After a failed connect: why, in plain words ("" when not known).
  virtual const char* failure_reason() { return ""; }
  // After a failed connect: 1 when the client refused the server (its
  // certificate or TLS version), so trying again would not help.
  virtual int refused_server() { return 0; }
  // The descriptor that becomes readable when data arrives (-1: none, the
  // link is then only read on the tick), and bytes already received that
  // read returns without the descriptor becoming readable again.
  virtual int readable_handle() { return -1; }
  virtual int buffered_bytes() { return 0; }
};

class pelk_tls_game_link : public pelk_game_link {
 public:
  // host: name or IPv4 literal, also the name the certificate must carry.
  pelk_tls_game_link(const char* host, int default_port);
  // Host and port of the build, overridable at run time (VORNHOLD_GAME_SERVER).
  pelk_tls_game_link();

  const char* host_name() override { return host_; }
  int default_port() override { return default_port_; }
  int lookup() override;
  int connect(int port, int timeout_ms) override;
  int get_state() override { return socket_.get_state(); }
  int read(char* buffer, int size) override { return socket_.nonblocking_read(buffer, size); }
  int write(const char* data, int length) override {
    return socket_.nonblocking_write(data, length);
  }
  void close() override { socket_.close(); }
  int read_error() override { return socket_.get_read_error(); }
  const char* failure_reason() override { return socket_.get_failure_reason(); }
  int refused_server() override { return socket_.refused_server() ? 1 : 0; }
  int readable_handle() override { return socket_.handle(); }
  int buffered_bytes() override { return socket_.buffered_bytes(); }

  pelk_tcp_socket& socket() { return socket_; }

 private:
  pelk_tcp_socket socket_;
  sockaddr_in address_{};
  char host_[256] = {0};
  int default_port_ = 3102;
};
