// Helpers for the socket tests: loopback listeners, certificates made at
// test time and an external TLS server process.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

// A TCP listener on 127.0.0.1 with a kernel-chosen port.
class loopback_listener {
 public:
  explicit loopback_listener(int backlog = 8);
  ~loopback_listener();
  int port() const { return port_; }
  int fd() const { return fd_; }
  // Accepts one connection, waiting at most timeout_ms; -1 on timeout.
  int accept_one(int timeout_ms = 5000);

 private:
  int fd_ = -1;
  int port_ = 0;
};

sockaddr_in loopback_address();

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int unused_loopback_port();

// Closes fd so that the peer sees a reset rather than an orderly close.
void close_with_reset(int fd);

// A temporary directory removed with its files on destruction.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  const std::string& path() const { return path_; }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Certificates for 127.0.0.1/"localhost", written as PEM files into dir:
//   ca.pem                    the test CA
//   server.pem / server.key   signed by the CA, valid now
//   expired.pem / expired.key signed by the CA, expired yesterday
//   self_a.pem / self_a.key   self-signed, unknown to everyone
//   self_b.pem / self_b.key   self-signed, for tests that trust it
// Returns false (with a message) when the TLS library refuses.
bool make_test_certificates(const std::string& dir, std::string* error);

// "openssl s_server" on 127.0.0.1, started with an argument list, output in
// a file; killed on destruction.
class tls_server_process {
 public:
  tls_server_process() = default;
  ~tls_server_process();
  // Starts it with cert/key and extra arguments; waits until it accepts.
  bool start(const std::string& dir, const std::string& cert, const std::string& key,
             const std::vector<std::string>& extra);
  int port() const { return port_; }
  std::string output() const;
  void stop();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_path_;
};

// True when the openssl command line program can be run.
bool have_openssl_program();
