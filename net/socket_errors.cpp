// Socket error codes, their names, the errno mapping, start-up and IPv4
// host lookup.
#include <arpa/inet.h>
#include <netdb.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "net/tcp_socket.h"
#include "support/debug_log.h"

const char* socket_error_name(int code) {
  switch (code) {
    case PELK_SOCKERR_NONE: return "no error";
    case PELK_SOCKERR_UNINITIALIZED: return "network socket subsystem uninitialized";
    case PELK_SOCKERR_BAD_ARGUMENT: return "bad function argument";
    case PELK_SOCKERR_FAULT: return "address/segmentation fault";
    case PELK_SOCKERR_NO_DESCRIPTORS: return "out of file descriptors";
    case PELK_SOCKERR_NO_BUFFERS: return "oom or buffer space";
    case PELK_SOCKERR_TOO_BIG: return "data too big for operation";
    case PELK_SOCKERR_ADDRESS_IN_USE: return "address in use";
    case PELK_SOCKERR_BROKEN_PIPE: return "broken network pipe";
    case PELK_SOCKERR_RESET: return "connection aborted/reset";
    case PELK_SOCKERR_HOST_DOWN: return "remote host down";
    case PELK_SOCKERR_HOST_UNREACHABLE: return "remote host unreachable";
    case PELK_SOCKERR_NET_DOWN: return "network down";
    case PELK_SOCKERR_NET_UNREACHABLE: return "network unreachable";
    case PELK_SOCKERR_NET_RESET: return "network was reset";
    case PELK_SOCKERR_WOULD_BLOCK: return "would block";
    case PELK_SOCKERR_IN_PROGRESS: return "in progress";
    case PELK_SOCKERR_INTERRUPTED: return "interrupted";
    case PELK_SOCKERR_REFUSED: return "connection refused";
    case PELK_SOCKERR_TIMEOUT: return "timeout";
    case PELK_SOCKERR_ALREADY: return "already done";
    case PELK_SOCKERR_IS_CONNECTED: return "already is connected";
    case PELK_SOCKERR_NOT_CONNECTED: return "is not connected";
    default: return "unknown error";
  }
}

int map_socket_error(int system_error) {
  // EAGAIN and EWOULDBLOCK (and ENOTSUP-style aliases) may share a value,
  // so this is an if-chain rather than a switch.
  const int e = system_error;
  if (e == 0) return PELK_SOCKERR_NONE;
  if (e == EINTR) return PELK_SOCKERR_INTERRUPTED;
  if (e == EBADF || e == EINVAL || e == ENOTSOCK) return PELK_SOCKERR_BAD_ARGUMENT;
  if (e == EFAULT) return PELK_SOCKERR_FAULT;
  if (e == EMFILE || e == ENFILE) return PELK_SOCKERR_NO_DESCRIPTORS;
  if (e == EAGAIN || e == EWOULDBLOCK) return PELK_SOCKERR_WOULD_BLOCK;
  if (e == EINPROGRESS) return PELK_SOCKERR_IN_PROGRESS;
  if (e == EALREADY) return PELK_SOCKERR_ALREADY;
  if (e == EMSGSIZE) return PELK_SOCKERR_TOO_BIG;
  if (e == EADDRINUSE) return PELK_SOCKERR_ADDRESS_IN_USE;
  if (e == ENETDOWN) return PELK_SOCKERR_NET_DOWN;
  if (e == ENETUNREACH) return PELK_SOCKERR_NET_UNREACHABLE;
  if (e == ENETRESET) return PELK_SOCKERR_NET_RESET;
  if (e == ECONNABORTED || e == ECONNRESET) return PELK_SOCKERR_RESET;
  if (e == ENOBUFS || e == ENOMEM) return PELK_SOCKERR_NO_BUFFERS;
  if (e == EISCONN) return PELK_SOCKERR_IS_CONNECTED;
  if (e == ENOTCONN) return PELK_SOCKERR_NOT_CONNECTED;
  if (e == EPIPE || e == ESHUTDOWN) return PELK_SOCKERR_BROKEN_PIPE;
  if (e == ETIMEDOUT) return PELK_SOCKERR_TIMEOUT;
  if (e == ECONNREFUSED) return PELK_SOCKERR_REFUSED;
  if (e == EHOSTDOWN) return PELK_SOCKERR_HOST_DOWN;
  if (e == EHOSTUNREACH) return PELK_SOCKERR_HOST_UNREACHABLE;
  return PELK_SOCKERR_UNKNOWN;
}

int is_retry_error(int code) {
  return code == PELK_SOCKERR_WOULD_BLOCK || code == PELK_SOCKERR_IN_PROGRESS ||
         code == PELK_SOCKERR_INTERRUPTED || code == PELK_SOCKERR_NONE;
}

int check_socket_stack_startup() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A send to a peer that has gone must fail with EPIPE, never kill the
    // process. Plain sends use MSG_NOSIGNAL, but the TLS library writes
    // with write(), so the signal itself is ignored unless the program
    // installed its own handler.
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore;
      memset(&ignore, 0, sizeof ignore);
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
        library_log("Error in check_socket_stack_startup(), unable to ignore SIGPIPE.",
                    LOG_STARTUP_FAILURE);
      }
    }
    library_log("check_socket_stack_startup(), socket layer ready.", LOG_VERBOSE);
  });
  return 1;
}

namespace {

// Reads one decimal number of at most three digits in 0..255 at text.
// Returns the count of characters used, 0 if there is none.
int read_octet(const char* text, int* value) {
  int n = 0, v = 0;
  while (text[n] >= '0' && text[n] <= '9') {
    v = v * 10 + (text[n] - '0');
    if (v > 255) return 0;
    ++n;
  }
  if (n == 0) return 0;
  *value = v;
  return n;
}

// Parses the four decimal numbers of a literal that is_ipv4_literal accepted.
// Leading zeros are decimal here: inet_addr would read "010" as octal and
// connect somewhere else than the player typed.
int parse_ipv4_literal(const char* text, in_addr* out) {
  uint32_t host_order = 0;
  const char* p = text;
  for (int part = 0; part < 4; ++part) {
    while (*p == '0' && p[1] >= '0' && p[1] <= '9') ++p;
    int value = 0;
    int used = read_octet(p, &value);
    if (!used) return 0;
    p += used;
    if (part < 3) {
      if (*p != '.') return 0;
      ++p;
    }
    host_order = (host_order << 8) | (uint32_t)value;
  }
  if (*p) return 0;
  out->s_addr = htonl(host_order);
  return 1;
}

// The value of a run of digits, capped so long runs cannot overflow.
int digits_value(const char* text, int* used) {
  int n = 0, v = 0;
  while (text[n] >= '0' && text[n] <= '9') {
    if (v <= 255) v = v * 10 + (text[n] - '0');
    ++n;
  }
  *used = n;
  return v;
}

}  // namespace

int is_ipv4_literal(const char* text) {
  if (!text || !*text) return 0;
  const char* p = text;
  // The leading number may carry a sign, but every character must be a
  // digit or a dot, so in effect only plain digits pass.
  if (*p == '+' || *p == '-') return 0;
  int used = 0;
  if (digits_value(p, &used) > 255 || used == 0) return 0;
  int digits = 0, dots = 0;
  for (const char* c = text; *c; ++c) {
    if (*c >= '0' && *c <= '9') {
      ++digits;
    } else if (*c == '.') {
      ++dots;
      int n = 0;
      if (digits_value(c + 1, &n) > 255 || n == 0) return 0;
    } else {
      return 0;
    }
  }
  return dots == 3 && digits >= 4 && digits <= 12;
}

int lookup_host_address(const char* host, sockaddr_in* address) {
  if (!host || !*host || !address) return 0;
  memset(address, 0, sizeof *address);
  if (is_ipv4_literal(host)) {
    if (!parse_ipv4_literal(host, &address->sin_addr)) return 0;
    address->sin_family = AF_INET;
    return 1;
  }
  check_socket_stack_startup();
  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  int rc = getaddrinfo(host, nullptr, &hints, &result);
  if (rc != 0 || !result) {
    char line[512];
    snprintf(line, sizeof line, "lookup_host_address() - lookup of '%.255s' failed: %s.", host,
             gai_strerror(rc));
    library_log(line, LOG_USAGE);
    if (result) freeaddrinfo(result);
    return 0;
  }
  int found = 0;
  for (addrinfo* ai = result; ai; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET && ai->ai_addr && ai->ai_addrlen >= sizeof(sockaddr_in)) {
      address->sin_addr = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr;
      address->sin_family = AF_INET;
      found = 1;
      break;
    }
  }
  freeaddrinfo(result);
  return found;
}
