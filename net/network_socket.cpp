// One operating-system socket; every failure becomes a socket error code.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/tcp_socket.h"
#include "support/debug_log.h"

pelk_network_socket::pelk_network_socket() : handle_(-1) { check_socket_stack_startup(); }

pelk_network_socket::~pelk_network_socket() { close(); }

// Any earlier socket is closed first, so one object owns at most one descriptor. On failure
// handle_ stays -1.
int pelk_network_socket::create(int family, int type, int protocol) {
  close();
  // Close-on-exec: the browser and other children must not inherit it.
  int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return 0;
  handle_ = fd;
  return 1;
}

// On a nonblocking socket a connect under way comes back as the mapped EINPROGRESS, not as 0. Wait
// with select() for writing, then ask pending_error() how it ended.
int pelk_network_socket::connect(const sockaddr* address, socklen_t length) {
  if (!address) return PELK_SOCKERR_FAULT;
  if (::connect(handle_, address, length) == 0) return 0;
  return map_socket_error(errno);
}

int pelk_network_socket::send(const char* data, int length) {
  if (length < 0) return PELK_SOCKERR_BAD_ARGUMENT;
  // MSG_NOSIGNAL turns a write to a closed peer into an error code instead of a SIGPIPE that could
  // end the process. The count may be less than length, so the caller must send the rest.
  ssize_t n = ::send(handle_, data, (size_t)length, MSG_NOSIGNAL);
  if (n < 0) return map_socket_error(errno);
  return (int)n;
}

int pelk_network_socket::recv(char* buffer, int size) {
  if (size < 0) return PELK_SOCKERR_BAD_ARGUMENT;
  ssize_t n = ::recv(handle_, buffer, (size_t)size, 0);
  if (n < 0) return map_socket_error(errno);
  // With a size above 0, a result of 0 on a stream socket means the peer has closed its side.
  return (int)n;
}

int pelk_network_socket::select(int want_read, int want_write, int timeout_ms) {
  // poll() rather than select(): an fd_set cannot hold descriptors above
  // FD_SETSIZE, and a long-running client may well reach them.
  if (handle_ < 0) return PELK_SOCKERR_BAD_ARGUMENT;
  pollfd p;
  p.fd = handle_;
  p.events = (short)((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0));
  p.revents = 0;
  int rc = ::poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
  if (rc < 0) return map_socket_error(errno);
  if (rc == 0) return 0;
  int ready = 0;
  // A hangup counts as readable so that the caller goes on to recv() and finds the end there.
  // poll() reports hangups and errors even when they were not asked for.
  if (p.revents & (POLLIN | POLLHUP)) ready |= READABLE;
  if (p.revents & POLLOUT) ready |= WRITABLE;
  if (p.revents & (POLLERR | POLLNVAL)) ready |= FAILED;
  return ready;
}

int pelk_network_socket::pending_error() {
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR also clears it, so the caller should keep the result.
  if (getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
    return map_socket_error(errno);
  }
  return map_socket_error(error);
}

void pelk_network_socket::close() {
  if (handle_ != -1) {
    ::close(handle_);
    // Makes a second close() harmless: the system may already have given the old number to another
    // descriptor.
    handle_ = -1;
  }
}

int pelk_network_socket::set_blocking() {
  int flags = fcntl(handle_, F_GETFL, 0);
  // The flags are read first and only O_NONBLOCK is changed, since F_SETFL replaces the whole set.
  if (flags < 0 || fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    library_log("Error in pelk_network_socket::set_blocking(), setting blocking mode failed.",
                LOG_USAGE);
    return 0;
  }
  return 1;
}

int pelk_network_socket::set_nonblocking() {
  int flags = fcntl(handle_, F_GETFL, 0);
  if (flags < 0 || fcntl(handle_, F_SETFL, flags | O_NONBLOCK) != 0) {
    library_log("Error in pelk_network_socket::set_nonblocking(), setting nonblocking mode failed.",
                LOG_USAGE);
    return 0;
  }
  return 1;
}
