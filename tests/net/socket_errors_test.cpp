// Error names, the errno mapping, IPv4 literals and host lookup.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "net/tcp_socket.h"

// The codes are spelled as numbers, so renumbering a constant fails here even if the name table
// moves along with it. The last rows probe the gaps and edges: -3 lies just past "no error", and
// -45 just past the lowest named code, -44.
TEST(SocketErrors, EveryCodeHasItsName) {
  const struct {
    int code;
    const char* name;
  } table[] = {
      {-2, "no error"},
      {-10, "network socket subsystem uninitialized"},
      {-11, "bad function argument"},
      {-12, "address/segmentation fault"},
      {-13, "out of file descriptors"},
      {-14, "oom or buffer space"},
      {-15, "data too big for operation"},
      {-16, "address in use"},
      {-20, "broken network pipe"},
      {-21, "connection aborted/reset"},
      {-22, "remote host down"},
      {-23, "remote host unreachable"},
      {-24, "network down"},
      {-25, "network unreachable"},
      {-26, "network was reset"},
      {-30, "would block"},
      {-31, "in progress"},
      {-32, "interrupted"},
      {-40, "connection refused"},
      {-41, "timeout"},
      {-42, "already done"},
      {-43, "already is connected"},
      {-44, "is not connected"},
      // Everything else names itself the same.
      {-1, "unknown error"},
      {0, "unknown error"},
      {1, "unknown error"},
      {-3, "unknown error"},
      {-45, "unknown error"},
      {-1000000, "unknown error"},
  };
  for (const auto& row : table) {
    EXPECT_STREQ(row.name, socket_error_name(row.code)) << "code " << row.code;
  }
}

// Several system errors share one code, so the mapping cannot be reversed: EPIPE and ESHUTDOWN
// both become -20. Success (0) maps to -2, not 0, and errors without a code of their own, such as
// ENOENT or the made-up 99999, fall back to -1.
TEST(SocketErrors, SystemErrorsMapToCodes) {
  const struct {
    int system_error;
    int code;
  } table[] = {
      {0, -2},
      {EINTR, -32},
      {EBADF, -11},
      {EINVAL, -11},
      {ENOTSOCK, -11},
      {EFAULT, -12},
      {EMFILE, -13},
      {ENFILE, -13},
      {EAGAIN, -30},
      {EWOULDBLOCK, -30},
      {EINPROGRESS, -31},
      {EALREADY, -42},
      {EMSGSIZE, -15},
      {EADDRINUSE, -16},
      {ENETDOWN, -24},
      {ENETUNREACH, -25},
      {ENETRESET, -26},
      {ECONNABORTED, -21},
      {ECONNRESET, -21},
      {ENOBUFS, -14},
      {ENOMEM, -14},
      {EISCONN, -43},
      {ENOTCONN, -44},
      {EPIPE, -20},
      {ESHUTDOWN, -20},
      {ETIMEDOUT, -41},
      {ECONNREFUSED, -40},
      {EHOSTDOWN, -22},
      {EHOSTUNREACH, -23},
      {ENOENT, -1},
      {EACCES, -1},
      {99999, -1},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.code, map_socket_error(row.system_error))
        << "errno " << row.system_error << " (" << strerror(row.system_error) << ")";
  }
}

// Four codes count as retryable: would block (-30), in progress (-31), interrupted (-32) and also
// no error (-2). The range runs past both ends of the named codes, so it covers the unnamed gaps,
// the unknown error -1, and 0 and 1, none of which may be retried.
TEST(SocketErrors, OnlyNothingYetErrorsAreRetried) {
  for (int code = -50; code <= 1; ++code) {
    bool retry = code == -30 || code == -31 || code == -32 || code == -2;
    EXPECT_EQ(retry, is_retry_error(code) != 0) << "code " << code;
  }
}

// A text must pass several separate rules: three dots, digits in each part, no part above 255 and
// at most 12 digits in all. "0001.002.003.0004" has every part in range and fails on its 14 digits
// alone. Signs and trailing blanks are refused, although common number parsers would let them
// through.
TEST(Ipv4Literal, AcceptsDottedQuadsOnly) {
  const struct {
    const char* text;
    int literal;
  } table[] = {
      {"192.168.0.1", 1},
      {"127.0.0.1", 1},
      {"0.0.0.0", 1},
      {"255.255.255.255", 1},
      {"001.002.003.004", 1},  // 12 digits is the most
      {"1.2.3", 0},            // two dots
      {"1.2.3.4.5", 0},        // four dots
      {"256.1.1.1", 0},
      {"1.256.1.1", 0},
      {"1.1.1.300", 0},
      {"1.2.3.4a", 0},
      {"a1.2.3.4", 0},
      {"-1.2.3.4", 0},
      {"+1.2.3.4", 0},
      {"1..2.3", 0},
      {"1.2.3.", 0},
      {".1.2.3", 0},
      {"1.2.3.4 ", 0},
      {"0001.02.03.4444", 0},    // 4444 is out of range
      {"0001.002.003.0004", 0},  // 14 digits
      {"localhost", 0},
      {"", 0},
      {nullptr, 0},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.literal, is_ipv4_literal(row.text) != 0) << (row.text ? row.text : "(null)");
  }
}

TEST(LookupHostAddress, LiteralsAndLocalNames) {
  const struct {
    const char* host;
    const char* address;  // expected, dotted
  } table[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"192.168.0.1", "192.168.0.1"},
      // Leading zeros are decimal: "010" is ten, never octal eight.
      {"010.001.002.003", "10.1.2.3"},
      {"localhost", "127.0.0.1"},
  };
  for (const auto& row : table) {
    sockaddr_in address;
    // The fill pattern exposes fields the lookup leaves unwritten: an untouched sin_port would
    // read 0xAAAA instead of the 0 expected below.
    memset(&address, 0xAA, sizeof address);
    ASSERT_EQ(1, lookup_host_address(row.host, &address)) << row.host;
    EXPECT_EQ(AF_INET, address.sin_family) << row.host;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    EXPECT_STREQ(row.address, text) << row.host;
    // The lookup clears the port, so a caller has to set it after the call, not before.
    EXPECT_EQ(0, address.sin_port) << row.host;
  }
  sockaddr_in address;
  // An empty host, a null host and a null result pointer are all reported by returning 0.
  EXPECT_EQ(0, lookup_host_address("", &address));
  EXPECT_EQ(0, lookup_host_address(nullptr, &address));
  EXPECT_EQ(0, lookup_host_address("localhost", nullptr));
}
