// Real HTTP servers on loopback for the downloader and updater tests:
// nginx started in the foreground with its own configuration and folder,
// and a scripted raw server whose handler writes whatever bytes a fault
// needs (truncated bodies, endless lines, silence, resets).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/net_test_support.h"

class nginx_server {
 public:
  nginx_server() = default;
  ~nginx_server();
  nginx_server(const nginx_server&) = delete;
  nginx_server& operator=(const nginx_server&) = delete;

  // True when an nginx program can be found.
  static bool available();
  // Serves www_root at "/" on 127.0.0.1; work_dir holds the configuration,
  // logs and temporary folders. False (with error()) on failure.
  bool start(const std::string& work_dir, const std::string& www_root);
  void stop();
  int port() const { return port_; }
  const std::string& error() const { return error_; }
  std::string access_log() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string work_dir_;
  std::string error_;
};

// Accepts connections on 127.0.0.1 one after the other on its own thread;
// for each it reads the request head (up to the empty line) and hands the
// socket and the head to the handler, then closes the socket (unless the
// handler did).
class raw_http_server {
 public:
  // The handler returns true when it closed fd itself.
  typedef std::function<bool(int fd, const std::string& request)> handler;

  explicit raw_http_server(handler h);
  ~raw_http_server();
  raw_http_server(const raw_http_server&) = delete;
  raw_http_server& operator=(const raw_http_server&) = delete;

  int port() const { return listener_.port(); }
  std::vector<std::string> requests();

  // Handler helpers.
  static void send_all(int fd, const std::string& bytes);
  // Waits until the peer closes or timeout_ms pass.
  static void wait_for_close(int fd, int timeout_ms);
  // Sends head, then next() again and again, pause_us apart, until the
  // peer hangs up, max_bytes are sent or max_ms pass. True when the peer
  // hung up first; *sent (when given) counts the bytes taken.
  static bool stream_until_closed(int fd, const std::string& head,
                                  const std::function<std::string()>& next, int pause_us,
                                  int64_t max_bytes, int max_ms, int64_t* sent = nullptr);

 private:
  void serve();

  loopback_listener listener_;
  handler handler_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A whole file's bytes ("" when missing).
std::string slurp(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
bool path_exists(const std::string& path);
