// Watches one descriptor in the toolkit's event loop and calls back when it
// is readable (or failed), so the game connection is read as data arrives
// instead of on the next tick. The frame says which descriptor to watch
// after every step of the connection; -1 stops watching.
#pragma once

#include <functional>
#include <memory>

class wxEventLoopSource;

class pelk_socket_watch {
 public:
  explicit pelk_socket_watch(std::function<void()> on_ready);
  ~pelk_socket_watch();
  pelk_socket_watch(const pelk_socket_watch&) = delete;
  pelk_socket_watch& operator=(const pelk_socket_watch&) = delete;

  // Watches fd from now on (the same fd again changes nothing).
  void watch(int fd);
  int fd() const { return fd_; }

 private:
  class handler;
  std::unique_ptr<handler> handler_;
  wxEventLoopSource* source_ = nullptr;
  int fd_ = -1;
};
