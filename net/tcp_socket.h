// TCP sockets with optional, verified TLS.
//
// pelk_network_socket wraps one operating-system socket and turns every
// failure into one of the negative codes below. pelk_tcp_socket adds the
// connection state machine, non-blocking and timed I/O and TLS on top.
//
// Results of reads and writes: a count > 0, 0 when nothing can be done now
// (try later), or -1 when the socket has been closed (state unconnected).
// After -1 from a read the read error is 0 exactly when the peer closed
// cleanly. A result of 0 never closes anything.
//
// TLS always verifies the server: system trust store plus an optional extra
// CA file (set_ssl_extra_ca_file, or VORNHOLD_CA_FILE read by init_ssl), the
// host name given to set_peer_host_name (or, when none was given, the peer's
// IPv4 address), TLS 1.2 at least.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

typedef struct ssl_st SSL;

// Socket error codes; socket_error_name() gives their fixed texts.
enum pelk_socket_error {
  PELK_SOCKERR_UNKNOWN = -1,
  PELK_SOCKERR_NONE = -2,
  PELK_SOCKERR_UNINITIALIZED = -10,
  PELK_SOCKERR_BAD_ARGUMENT = -11,
  PELK_SOCKERR_FAULT = -12,
  PELK_SOCKERR_NO_DESCRIPTORS = -13,
  PELK_SOCKERR_NO_BUFFERS = -14,
  PELK_SOCKERR_TOO_BIG = -15,
  PELK_SOCKERR_ADDRESS_IN_USE = -16,
  PELK_SOCKERR_BROKEN_PIPE = -20,
  PELK_SOCKERR_RESET = -21,
  PELK_SOCKERR_HOST_DOWN = -22,
  PELK_SOCKERR_HOST_UNREACHABLE = -23,
  PELK_SOCKERR_NET_DOWN = -24,
  PELK_SOCKERR_NET_UNREACHABLE = -25,
  PELK_SOCKERR_NET_RESET = -26,
  PELK_SOCKERR_WOULD_BLOCK = -30,
  PELK_SOCKERR_IN_PROGRESS = -31,
  PELK_SOCKERR_INTERRUPTED = -32,
  PELK_SOCKERR_REFUSED = -40,
  PELK_SOCKERR_TIMEOUT = -41,
  PELK_SOCKERR_ALREADY = -42,
  PELK_SOCKERR_IS_CONNECTED = -43,
  PELK_SOCKERR_NOT_CONNECTED = -44,
};

// Connection states; each is one bit so callers may test with a mask.
enum pelk_socket_state {
  PELK_SOCKET_UNCONNECTED = 1,
  PELK_SOCKET_CONNECTING = 2,
  PELK_SOCKET_SSL_CONNECTING = 4,
  PELK_SOCKET_CONNECTED = 8,
};

// The cipher list every TLS session uses.
extern const char* const pelk_ssl_cipher_list;

// Starts the socket layer once (SIGPIPE is ignored from then on, so a write
// to a closed peer fails with an error instead of ending the process).
// Returns 1.
int check_socket_stack_startup();

// Makes the one shared TLS context. 1 success, 0 failure (logged). Call once
// at start-up before other threads exist; a second call returns 1.
int init_ssl();
// Trusts the certificates of a PEM file besides the system store. May be
// called before or after init_ssl (start-up only). Null or "" is ignored and
// returns 1; otherwise 1 loaded (or remembered for init_ssl), 0 failure.
int set_ssl_extra_ca_file(const char* path);

// The fixed name text of a socket error code; "unknown error" for others.
const char* socket_error_name(int code);
// errno value -> socket error code (0 -> -2, unknown -> -1).
int map_socket_error(int system_error);
// True for -30, -31, -32 and -2.
int is_retry_error(int code);

// 1 and address filled (family AF_INET, port left 0) when host is an IPv4
// literal or resolves to an IPv4 address; 0 otherwise.
int lookup_host_address(const char* host, sockaddr_in* address);
int is_ipv4_literal(const char* text);

class pelk_network_socket {
 public:
  // Readiness bits returned by select().
  enum { READABLE = 1, WRITABLE = 2, FAILED = 4 };

  pelk_network_socket();
  ~pelk_network_socket();
  pelk_network_socket(const pelk_network_socket&) = delete;
  pelk_network_socket& operator=(const pelk_network_socket&) = delete;

  int create(int family, int type, int protocol);          // 1 made, 0 failed
  int connect(const sockaddr* address, socklen_t length);  // 0 or code
  int send(const char* data, int length);                  // count or code
  int recv(char* buffer, int size);                        // count, 0 peer closed, or code
  // Waits up to timeout_ms (negative: no limit) for the asked readiness.
  // Returns a mask of READABLE/WRITABLE/FAILED, 0 on timeout, or a code.
  int select(int want_read, int want_write, int timeout_ms);
  // The pending error of the socket (SO_ERROR) as a code; -2 when none.
  int pending_error();
  void close();
  int is_open() const { return handle_ != -1; }
  int set_blocking();
  int set_nonblocking();
  int handle() const { return handle_; }

 private:
  int handle_;
};

class pelk_tcp_socket {
 public:
  pelk_tcp_socket();
  ~pelk_tcp_socket();
  pelk_tcp_socket(const pelk_tcp_socket&) = delete;
  pelk_tcp_socket& operator=(const pelk_tcp_socket&) = delete;

  // Only while unconnected; 1 done, 0 refused. TLS stays as set across
  // reconnects.
  int enable_ssl();
  int disable_ssl();
  int is_ssl_enabled() const { return ssl_enabled_; }

  // The name the certificate must carry and the SNI name sent; set it before
  // connecting (a copy is kept, at most 255 bytes). Null or "" clears it,
  // after which the peer's IPv4 address is checked instead.
  int set_peer_host_name(const char* host);
  const char* get_peer_host_name() const { return host_name_; }

  // 1 connected, 0 in progress, negative code on failure (socket closed).
  int start_nonblocking_connect(const sockaddr_in& address, int port);
  // 1 connected, 0 TLS handshake still under way, -1 failure. Blocks for
  // the TCP connect and the TLS handshake together at most timeout_ms
  // (negative: no limit). On a TLS failure the socket is left open
  // for the caller to close, as after ssl_retry_connect.
  int connect(const sockaddr_in& address, int port, int timeout_ms);
  // State after advancing a pending TCP connect by one poll step.
  int get_state();

  int nonblocking_read(char* buffer, int size);
  int nonblocking_write(const char* data, int length);
  int timed_read(char* buffer, int size, int timeout_ms);
  int timed_write(const char* data, int length, int timeout_ms);

  // TLS handshake steps: 1 connected, 0 not yet, -1 failed. A blocking
  // attempt waits at most the handshake timeout (5000 ms unless set).
  int ssl_try_connect(int blocking);
  int ssl_retry_connect();
  void set_handshake_timeout(int timeout_ms) { handshake_timeout_ms_ = timeout_ms; }

  // State unconnected, socket closed; no TLS close notification.
  void close();
  int get_read_error() const { return read_error_; }
  int get_write_error() const { return write_error_; }
  // The last failure logged by this socket in plain words ("" if none),
  // e.g. the certificate verification error of a refused server.
  const char* get_last_error_text() const { return last_error_; }
  // Why the last connect failed, in plain words for the player ("the
  // server's certificate has expired"); "" when it did not fail.
  const char* get_failure_reason() const { return reason_; }
  // Whether the last connect failed because the client refused the server
  // (its certificate, its TLS version), not because it could not reach it.
  bool refused_server() const { return refused_; }
  int get_state_now() const { return state_; }
  // The socket's descriptor for an event loop to watch; -1 when closed.
  int handle() const { return socket_.handle(); }
  // Decrypted bytes waiting inside TLS, which the descriptor never shows.
  int buffered_bytes() const;

 private:
  int connect_within(const sockaddr_in& address, int port, int timeout_ms);
  int ssl_try_connect_within(int blocking, int timeout_ms);
  // Keeps the reason a handshake failed, from the verification result or
  // the TLS library's error queue.
  void note_handshake_failure(long verify);
  int ssl_handshake_wait(int timeout_ms);
  int configure_verification();
  // Logs one line and keeps it as the last error text.
  void log_failure(int log_class, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void free_session();

  SSL* ssl_ = nullptr;
  int ssl_enabled_ = 0;
  pelk_network_socket socket_;
  sockaddr_in peer_address_{};
  int state_ = PELK_SOCKET_UNCONNECTED;
  int read_error_ = 0;
  int write_error_ = 0;
  int handshake_timeout_ms_ = 5000;
  char host_name_[256] = {0};
  char last_error_[320] = {0};
  char reason_[320] = {0};
  bool refused_ = false;
};
