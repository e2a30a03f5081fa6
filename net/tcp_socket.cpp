// TCP connection state machine with optional TLS.
#include "net/tcp_socket.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "net/ssl_context.h"
#include "support/debug_log.h"

namespace {

// Uses the monotonic clock so that setting the system time neither shortens nor stretches a
// timeout. 2 s and 345678901 ns give 2345.
int64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Time left until deadline (negative deadline: no limit, -1).
int remaining_ms(int64_t deadline) {
  if (deadline < 0) return -1;
  int64_t left = deadline - monotonic_ms();
  // A deadline that has passed yields 0, not a negative number, because -1 stands for no limit. 5
  // ms too late gives 0, an immediate poll.
  return left > 0 ? (int)left : 0;
}

// A negative timeout turns into the -1 that remaining_ms reads as no limit; a timeout of 0 gives a
// deadline that is already due.
int64_t deadline_after(int timeout_ms) { return timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms; }

// The name a certificate is for: its first DNS name, else its common name.
void certificate_host_name(X509* cert, char* out, size_t size) {
  // The result is an empty string for a null certificate or one without a usable name, so size
  // must be at least 1.
  out[0] = 0;
  if (!cert) return;
  GENERAL_NAMES* names =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names) && !out[0]; ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    if (name->type != GEN_DNS) continue;
    const ASN1_IA5STRING* dns = name->d.dNSName;
    // The certificate string carries its own length, so the precision bounds the read; output is
    // cut to size and also ends at an embedded zero byte.
    snprintf(out, size, "%.*s", dns->length, reinterpret_cast<const char*>(dns->data));
  }
  GENERAL_NAMES_free(names);
  if (!out[0])
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, out, (int)size);
  // Shown to the player: a hostile certificate's name must not carry
  // control characters into the scrollback.
  for (char* c = out; *c; ++c) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative, compare below 0x20 and be replaced.
    if ((unsigned char)*c < 0x20 || (unsigned char)*c == 0x7f) *c = '?';
  }
}

}  // namespace

pelk_tcp_socket::pelk_tcp_socket() { peer_address_.sin_family = AF_INET; }

// The owner is expected to call close() first. A socket still open is logged and closed here, and
// then the TLS session is freed.
pelk_tcp_socket::~pelk_tcp_socket() {
  if (socket_.is_open()) {
    library_log("Error in ~pelk_tcp_socket(), socket not closed.", LOG_USAGE);
    socket_.close();
  }
  free_session();
}

// close() does not call this, so ssl_ can outlive its connection. Reads, writes and buffered_bytes
// therefore check state_ before they touch the session.
void pelk_tcp_socket::free_session() {
  if (ssl_) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
}

// The text stays in last_error_ after logging, cut to its size. Arguments must not point into
// last_error_, since it is being overwritten.
void pelk_tcp_socket::log_failure(int log_class, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(last_error_, sizeof last_error_, format, ap);
  va_end(ap);
  library_log(last_error_, log_class);
}

// The flag is read when the TCP connect completes, so it can change only while unconnected.
// Enabling twice is logged but still returns 1.
int pelk_tcp_socket::enable_ssl() {
  if (state_ != PELK_SOCKET_UNCONNECTED) {
    library_log("Error in pelk_tcp_socket::enable_ssl(), socket not in unconnected state.",
                LOG_USAGE);
    return 0;
  }
  if (ssl_enabled_) {
    library_log("Error in pelk_tcp_socket::enable_ssl(), socket already ssl enabled.", LOG_USAGE);
  }
  ssl_enabled_ = 1;
  return 1;
}

int pelk_tcp_socket::disable_ssl() {
  if (state_ != PELK_SOCKET_UNCONNECTED) {
    library_log("Error in pelk_tcp_socket::disable_ssl(), socket not in unconnected state.",
                LOG_USAGE);
    return 0;
  }
  ssl_enabled_ = 0;
  free_session();
  return 1;
}

// The name set here decides how configure_verification checks the certificate. Null or empty
// clears it, and the check then uses the peer's IP address.
int pelk_tcp_socket::set_peer_host_name(const char* host) {
  if (!host || !*host) {
    host_name_[0] = 0;
    return 1;
  }
  if (strlen(host) >= sizeof host_name_) {
    library_log("Error in pelk_tcp_socket::set_peer_host_name(), host name too long.", LOG_USAGE);
    // An overlong name is dropped and not cut, since a cut name would be a different host to
    // verify.
    host_name_[0] = 0;
    return 0;
  }
  snprintf(host_name_, sizeof host_name_, "%s", host);
  return 1;
}

// Leaves the error codes, last_error_ and reason_ alone, so the cause of a failure can still be
// read after the close.
void pelk_tcp_socket::close() {
  state_ = PELK_SOCKET_UNCONNECTED;
  socket_.close();
}

// Returns 1 when the connection is ready for data and 0 when the outcome is still open, to be
// followed with get_state(). Failures return -1 or the error code, with the cause in write_error_.
int pelk_tcp_socket::start_nonblocking_connect(const sockaddr_in& address, int port) {
  if (state_ & (PELK_SOCKET_CONNECTING | PELK_SOCKET_SSL_CONNECTING)) {
    write_error_ = PELK_SOCKERR_IN_PROGRESS;
    return -1;
  }
  if (state_ == PELK_SOCKET_CONNECTED) {
    write_error_ = PELK_SOCKERR_IS_CONNECTED;
    return -1;
  }
  if (socket_.is_open()) {
    library_log("Error in pelk_tcp_socket::start_nonblocking_connect(), socket not closed.",
                LOG_USAGE);
    socket_.close();
  }
  // Clears what the previous attempt left behind, so an old reason is not shown for a new failure.
  last_error_[0] = 0;
  reason_[0] = 0;
  refused_ = false;
  if (!socket_.create(AF_INET, SOCK_STREAM, 0)) {
    log_failure(LOG_STARTUP_FAILURE,
                "Error in pelk_tcp_socket::start_nonblocking_connect(), unable to create new "
                "socket?");
    write_error_ = PELK_SOCKERR_NO_DESCRIPTORS;
    return -1;
  }
  // Must be set before ssl_try_connect, which refuses to begin a handshake from another state.
  state_ = PELK_SOCKET_CONNECTING;
  peer_address_ = address;
  peer_address_.sin_family = AF_INET;
  peer_address_.sin_port = htons((uint16_t)port);

  // Has to come before connect(), which could otherwise block. The handshake and the later reads
  // and writes also rely on the non-blocking mode.
  if (!socket_.set_nonblocking()) {
    write_error_ = PELK_SOCKERR_BAD_ARGUMENT;
    close();
    return write_error_;
  }
  int result =
      socket_.connect(reinterpret_cast<const sockaddr*>(&peer_address_), sizeof peer_address_);
  if (result == 0 || result == PELK_SOCKERR_IS_CONNECTED) {
    write_error_ = 0;
    return ssl_try_connect(0);
  }
  write_error_ = result;
  // The attempt goes on in the background, so state_ stays CONNECTING. This includes an
  // interrupted connect, which the system completes by itself and which must not be issued again.
  if (is_retry_error(result) || result == PELK_SOCKERR_ALREADY) return 0;
  log_failure(LOG_USAGE, "pelk_tcp_socket::start_nonblocking_connect() - connect failed, %s.",
              socket_error_name(result));
  snprintf(reason_, sizeof reason_, "%s", socket_error_name(result));
  close();
  return result;
}

// Adds a readable reason to a timeout, whether it struck during the TCP connect or the TLS
// handshake, as both set the same code.
int pelk_tcp_socket::connect(const sockaddr_in& address, int port, int timeout_ms) {
  int result = connect_within(address, port, timeout_ms);
  if (result < 0 && write_error_ == PELK_SOCKERR_TIMEOUT) {
    // Rounds up to whole seconds: 1500 ms reads as 2 s, 3000 ms as 3 s, and 200 ms as 1 s instead
    // of 0.
    snprintf(reason_, sizeof reason_, "the server did not answer within %d s",
             (timeout_ms + 999) / 1000);
  }
  return result;
}

int pelk_tcp_socket::connect_within(const sockaddr_in& address, int port, int timeout_ms) {
  // Fixed before the first step, so every later wait draws on the same budget. With 5000 ms, a TCP
  // connect that takes 2000 ms leaves about 3000 ms for the handshake.
  int64_t deadline = deadline_after(timeout_ms);
  int started = start_nonblocking_connect(address, port);
  if (started == 1) return 1;
  if (started < 0) return -1;
  // The TCP connect completed at once and the handshake has begun.
  if (state_ == PELK_SOCKET_SSL_CONNECTING) return ssl_handshake_wait(remaining_ms(deadline));

  int ready;
  do {
    // The remaining time is computed again on each turn, so repeated signals cannot stretch the
    // wait.
    ready = socket_.select(0, 1, remaining_ms(deadline));
  } while (ready == PELK_SOCKERR_INTERRUPTED);
  if (ready < 0) {
    write_error_ = ready;
    log_failure(LOG_USAGE, "pelk_tcp_socket::connect() - waiting for the connect failed, %s.",
                socket_error_name(ready));
    close();
    return -1;
  }
  if (ready == 0) {
    write_error_ = PELK_SOCKERR_TIMEOUT;
    log_failure(LOG_USAGE, "pelk_tcp_socket::connect() - no answer within %d ms.", timeout_ms);
    close();
    return -1;
  }
  // A refused or failed connect shows as writable with a pending error.
  if ((ready & pelk_network_socket::FAILED) || !(ready & pelk_network_socket::WRITABLE) ||
      socket_.pending_error() != PELK_SOCKERR_NONE) {
    // Whichever of the three tests failed, callers see this one code; the pending error itself is
    // not kept.
    write_error_ = PELK_SOCKERR_RESET;
    log_failure(LOG_USAGE, "pelk_tcp_socket::connect() - connect failed, %s.",
                socket_error_name(write_error_));
    snprintf(reason_, sizeof reason_, "the server did not accept the connection");
    close();
    return -1;
  }
  // The handshake gets what is left: one deadline bounds the whole connect.
  return ssl_try_connect_within(1, remaining_ms(deadline));
}

// Polling moves the connection on: with a zero timeout it takes a finished TCP connect to
// CONNECTED, or into the TLS handshake. A handshake already under way is not advanced here;
// ssl_retry_connect does that.
int pelk_tcp_socket::get_state() {
  if (state_ != PELK_SOCKET_CONNECTING) return state_;
  int ready = socket_.select(0, 1, 0);
  if (ready < 0) {
    write_error_ = ready;
    // An interrupted poll says nothing about the connect, so the attempt stays pending for the
    // next call.
    if (!is_retry_error(ready)) close();
  } else if (ready > 0) {
    if ((ready & pelk_network_socket::FAILED) || socket_.pending_error() != PELK_SOCKERR_NONE) {
      write_error_ = PELK_SOCKERR_RESET;
      log_failure(LOG_USAGE, "pelk_tcp_socket::get_state() - connect failed, %s.",
                  socket_error_name(write_error_));
      close();
    } else if (ready & pelk_network_socket::WRITABLE) {
      ssl_try_connect(0);
    }
  }
  return state_;
}

// The member timeout applies to blocking calls only; a non-blocking call makes a single handshake
// step.
int pelk_tcp_socket::ssl_try_connect(int blocking) {
  return ssl_try_connect_within(blocking, handshake_timeout_ms_);
}

// Entered once TCP is connected. Without TLS that already completes the connection. With TLS it
// builds a fresh session, sets up verification and starts the handshake, which needs state_ to be
// CONNECTING.
int pelk_tcp_socket::ssl_try_connect_within(int blocking, int timeout_ms) {
  if (!ssl_enabled_) {
    state_ = PELK_SOCKET_CONNECTED;
    return 1;
  }
  if (state_ != PELK_SOCKET_CONNECTING) {
    log_failure(LOG_USAGE,
                "Error in pelk_tcp_socket::ssl_try_connect(), socket not in connecting state.");
    close();
    write_error_ = PELK_SOCKERR_RESET;
    return -1;
  }
  // Drops the session of an earlier connection, which close() left in place.
  free_session();
  SSL_CTX* context = pelk_ssl_context();
  ssl_ = context ? SSL_new(context) : nullptr;
  if (!ssl_) {
    log_failure(LOG_USAGE,
                "Unable to allocate SSL struct in pelk_tcp_socket::ssl_try_connect(), did you "
                "run pelk_ssl_startup()?");
    char line[400];
    pelk_ssl_error_line(0, 0, line, sizeof line);
    library_log(line, LOG_USAGE);
    return 0;
  }
  if (SSL_set_cipher_list(ssl_, pelk_ssl_cipher_list) != 1) {
    log_failure(LOG_USAGE,
                "Error in pelk_tcp_socket::ssl_try_connect(), unable to set cipher list?");
    close();
    write_error_ = PELK_SOCKERR_RESET;
    return -1;
  }
  // The expected name or address must be set before the handshake starts, because the library
  // checks the certificate during it.
  if (!configure_verification()) {
    log_failure(LOG_USAGE,
                "Error in pelk_tcp_socket::ssl_try_connect(), unable to set the expected server "
                "name.");
    close();
    write_error_ = PELK_SOCKERR_RESET;
    return -1;
  }
  // The session only borrows the descriptor: SSL_free leaves it open, and socket_ remains the one
  // that closes it.
  if (SSL_set_fd(ssl_, socket_.handle()) != 1) {
    log_failure(LOG_USAGE, "Error in pelk_tcp_socket::ssl_try_connect(), set_fd failed?");
    close();
    write_error_ = PELK_SOCKERR_RESET;
    return -1;
  }
  state_ = PELK_SOCKET_SSL_CONNECTING;
  // The flag decides who waits, not the socket's mode: the caller comes back through
  // ssl_retry_connect, or ssl_handshake_wait loops here.
  if (!blocking) return ssl_retry_connect();
  return ssl_handshake_wait(timeout_ms);
}

int pelk_tcp_socket::configure_verification() {
  ERR_clear_error();
  SSL_set_verify(ssl_, SSL_VERIFY_PEER, nullptr);
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
  if (host_name_[0] && !is_ipv4_literal(host_name_)) {
    // SNI carries names only, never address literals.
    if (SSL_set_tlsext_host_name(ssl_, host_name_) != 1) return 0;
    // A wildcard must fill a whole label: "*.example.com" can match, "w*.example.com" cannot.
    SSL_set_hostflags(ssl_, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set1_host(ssl_, host_name_) == 1;
  }
  char address[INET_ADDRSTRLEN];
  const char* ip = host_name_;
  if (!host_name_[0]) {
    if (!inet_ntop(AF_INET, &peer_address_.sin_addr, address, sizeof address)) return 0;
    ip = address;
  }
  return X509_VERIFY_PARAM_set1_ip_asc(param, ip) == 1;
}

// Drives the handshake to an end with the socket left non-blocking, waiting
// for readiness in between, so a silent server cannot hold the caller for
// longer than timeout_ms.
int pelk_tcp_socket::ssl_handshake_wait(int timeout_ms) {
  int64_t deadline = deadline_after(timeout_ms);
  for (;;) {
    int result = ssl_retry_connect();
    if (result != 0) return result;
    // The handshake alternates between sending and receiving, so the session is asked which one it
    // waits for. Polling for the wrong direction could sleep until the deadline or spin on a
    // socket that is writable all along.
    int want_read = SSL_want_read(ssl_);
    int ready = socket_.select(want_read, !want_read, remaining_ms(deadline));
    if (ready == 0) {
      write_error_ = PELK_SOCKERR_TIMEOUT;
      log_failure(LOG_TLS_WARNING2,
                  "Warning in pelk_tcp_socket::ssl_try_connect(), TLS handshake timed out.");
      return -1;
    }
    // An interrupted wait goes round the loop again, with the deadline unchanged.
    if (ready < 0 && !is_retry_error(ready)) {
      write_error_ = ready;
      log_failure(LOG_TLS_WARNING2,
                  "Warning in pelk_tcp_socket::ssl_try_connect(), waiting for the TLS "
                  "handshake failed, %s.",
                  socket_error_name(ready));
      return -1;
    }
  }
}

// Makes one handshake step: 1 when finished, 0 when it must be called again once the socket is
// ready, -1 on failure. A failure does not call close(), so state_ keeps its value until the owner
// closes.
int pelk_tcp_socket::ssl_retry_connect() {
  if (!ssl_) {
    log_failure(LOG_USAGE, "Error in pelk_tcp_socket::ssl_retry_connect(), NULL ssl context?");
    write_error_ = PELK_SOCKERR_RESET;
    return -1;
  }
  // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier call
  // could make this result look like a failure.
  ERR_clear_error();
  errno = 0;
  int result = SSL_connect(ssl_);
  // Saved at once, because the calls below may change errno before it is reported.
  int saved_errno = errno;
  if (result > 0) {
    state_ = PELK_SOCKET_CONNECTED;
    char line[300];
    snprintf(line, sizeof line, "pelk_tcp_socket::ssl_retry_connect() - %s with %s.",
             SSL_get_version(ssl_), SSL_get_cipher_name(ssl_));
    library_log(line, LOG_VERBOSE);
    return 1;
  }
  int error_class = result < 0 ? SSL_get_error(ssl_, result) : 0;
  if (error_class == SSL_ERROR_WANT_READ || error_class == SSL_ERROR_WANT_WRITE) return 0;

  write_error_ = PELK_SOCKERR_RESET;
  // Looked at first because a rejected certificate also surfaces as a general handshake error,
  // which would hide the real cause.
  long verify = SSL_get_verify_result(ssl_);
  if (verify != X509_V_OK) {
    // The reason a player or developer needs: which check the server failed.
    log_failure(LOG_TLS_WARNING2,
                "Warning in pelk_tcp_socket::ssl_retry_connect(), server certificate rejected: %s "
                "(verify error %ld).",
                X509_verify_cert_error_string(verify), verify);
    note_handshake_failure(verify);
    ERR_clear_error();
    return -1;
  }
  if (result == 0) {
    library_log(
        "Warning in pelk_tcp_socket::ssl_retry_connect(), SSL connect failed due to protocol "
        "issue.",
        LOG_TLS_WARNING2);
  } else if (error_class == SSL_ERROR_ZERO_RETURN) {
    library_log("Controlled ssl close in pelk_tcp_socket::ssl_retry_connect(), bailing.",
                LOG_TLS_WARNING2);
  } else {
    library_log("SSL connect failed in pelk_tcp_socket::ssl_retry_connect().", LOG_TLS_WARNING2);
  }
  // Must run before pelk_ssl_error_line: it peeks at the queued error, which that function takes
  // out and clears.
  note_handshake_failure(X509_V_OK);
  char line[400];
  pelk_ssl_error_line(error_class, saved_errno, line, sizeof line);
  // Shown at the normal level: without it a refused handshake says nothing
  // about why.
  log_failure(LOG_TLS_WARNING2, "TLS handshake failed: %s", line);
  return -1;
}

// Picks the reason in two stages: a failed certificate check decides it directly, while X509_V_OK
// goes on to the error queue. refused_ starts as true and is reset only when neither stage
// recognises a refusal.
void pelk_tcp_socket::note_handshake_failure(long verify) {
  // Every reason below but a broken-off handshake is the client refusing
  // this server: trying again later meets the same certificate.
  refused_ = true;
  switch (verify) {
    case X509_V_OK: break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
      snprintf(reason_, sizeof reason_, "the server's certificate has expired");
      return;
    case X509_V_ERR_CERT_NOT_YET_VALID:
      snprintf(reason_, sizeof reason_, "the server's certificate is not valid yet");
      return;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: {
      char name[201];  // at most 200 bytes of a name the server chose
      // A refused certificate is not the session's peer; the chain the
      // server sent still has it first.
      X509* cert = SSL_get0_peer_certificate(ssl_);
      // Both the certificate and the chain are borrowed from ssl_, so they must not be freed here.
      // If neither gives a certificate, the name stays empty and the message says "none".
      STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl_);
      if (!cert && chain && sk_X509_num(chain) > 0) cert = sk_X509_value(chain, 0);
      certificate_host_name(cert, name, sizeof name);
      snprintf(reason_, sizeof reason_, "the server's certificate is for another host name (%s)",
               name[0] ? name : "none");
      return;
    }
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
      snprintf(reason_, sizeof reason_,
               "the server's certificate is not signed by a trusted authority");
      return;
    case X509_V_ERR_EE_KEY_TOO_SMALL:
    case X509_V_ERR_CA_KEY_TOO_SMALL:
    case X509_V_ERR_CA_MD_TOO_WEAK:
      snprintf(reason_, sizeof reason_, "the server's certificate uses a key too weak to trust");
      return;
    default:
      snprintf(reason_, sizeof reason_, "the server's certificate was refused (%s)",
               X509_verify_cert_error_string(verify));
      return;
  }
  // Peeks without removing the entry, so the caller can still log the full error text.
  switch (ERR_GET_REASON(ERR_peek_error())) {
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_VERSION_TOO_LOW:
    case SSL_R_WRONG_SSL_VERSION:
      snprintf(reason_, sizeof reason_, "the server offers only TLS 1.1 or older");
      return;
    // Weak keys can also be reported as a library error with the verify result still at X509_V_OK,
    // hence the same text as above.
    case SSL_R_EE_KEY_TOO_SMALL:
    case SSL_R_CA_KEY_TOO_SMALL:
    case SSL_R_CA_MD_TOO_WEAK:
    case SSL_R_DH_KEY_TOO_SMALL:
      snprintf(reason_, sizeof reason_, "the server's certificate uses a key too weak to trust");
      return;
    default:
      // The connection ended without a known refusal, so a later attempt may succeed.
      refused_ = false;
      snprintf(reason_, sizeof reason_, "the server broke off the secure connection");
      return;
  }
}

// Counts bytes already decrypted but not yet read. Polling the socket does not show them, so a
// caller that only polls could leave them waiting.
int pelk_tcp_socket::buffered_bytes() const {
  if (state_ != PELK_SOCKET_CONNECTED || !ssl_enabled_ || !ssl_) return 0;
  return SSL_pending(ssl_);
}

// Returns the number of bytes read, 0 when nothing is available now, or -1 once the connection is
// closed. After -1, a read_error_ of 0 means an orderly end by the peer.
int pelk_tcp_socket::nonblocking_read(char* buffer, int size) {
  if (state_ != PELK_SOCKET_CONNECTED) {
    read_error_ = PELK_SOCKERR_NOT_CONNECTED;
    return -1;
  }
  if (!buffer || size <= 0) return 0;
  if (ssl_enabled_ && ssl_) {
    ERR_clear_error();
    errno = 0;
    int n = SSL_read(ssl_, buffer, size);
    int saved_errno = errno;
    if (n > 0) return n;
    int error_class = SSL_get_error(ssl_, n);
    // Reading may also need to write, because TLS can send protocol messages of its own; both
    // cases just mean try again later.
    if (error_class == SSL_ERROR_WANT_READ || error_class == SSL_ERROR_WANT_WRITE) return 0;
    if (error_class == SSL_ERROR_ZERO_RETURN ||
        (error_class == SSL_ERROR_SYSCALL && map_socket_error(saved_errno) == PELK_SOCKERR_NONE)) {
      read_error_ = 0;
      ERR_clear_error();
    } else if (error_class == SSL_ERROR_SSL &&
               ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
      // A server that closes without a close notification has still
      // closed on purpose; the stream is line-framed, nothing is lost.
      read_error_ = 0;
      ERR_clear_error();
    } else {
      library_log("Unexpected ssl close in pelk_tcp_socket::nonblocking_read().", LOG_VERBOSE);
      read_error_ = PELK_SOCKERR_RESET;
      char line[400];
      pelk_ssl_error_line(error_class, saved_errno, line, sizeof line);
      library_log(line, LOG_VERBOSE);
    }
    close();
    return -1;
  }
  int n = socket_.recv(buffer, size);
  if (n > 0) return n;
  // A plain recv reports the peer's close as 0, whereas this method's own 0 means no data yet, so
  // it is translated to -1 here.
  if (n == 0) {
    read_error_ = 0;
    close();
    return -1;
  }
  // Also set when the call is merely retryable and returns 0, so the code describes a failure only
  // after -1.
  read_error_ = n;
  if (is_retry_error(n)) return 0;
  close();
  return -1;
}

// May take fewer bytes than offered: if 2000 of 5000 are accepted, the caller sends again from
// data + 2000. 0 means nothing was taken, -1 that the connection is closed.
int pelk_tcp_socket::nonblocking_write(const char* data, int length) {
  if (state_ != PELK_SOCKET_CONNECTED) {
    write_error_ = PELK_SOCKERR_NOT_CONNECTED;
    return -1;
  }
  if (!data || length <= 0) return 0;
  if (ssl_enabled_ && ssl_) {
    ERR_clear_error();
    int n = SSL_write(ssl_, data, length);
    if (n > 0) return n;
    int error_class = SSL_get_error(ssl_, n);
    // The session may already hold a record built from these bytes, so the retry must offer the
    // same data, at least as long. The buffer itself may have moved.
    if (error_class == SSL_ERROR_WANT_READ || error_class == SSL_ERROR_WANT_WRITE) return 0;
    if (error_class == SSL_ERROR_ZERO_RETURN) {
      write_error_ = 0;
      library_log("Clean SSL shutdown in pelk_tcp_socket::nonblocking_write().", LOG_VERBOSE);
    } else {
      write_error_ = PELK_SOCKERR_RESET;
      library_log("Unexpected ssl close in pelk_tcp_socket::nonblocking_write().", LOG_VERBOSE);
    }
    ERR_clear_error();
    close();
    return -1;
  }
  int n = socket_.send(data, length);
  if (n >= 0) return n;
  write_error_ = n;
  if (is_retry_error(n)) return 0;
  close();
  return -1;
}

// Waits at most once and does not loop. It can return 0 before timeout_ms is over, after a signal
// or when only part of a TLS record has arrived, so callers must count the time themselves.
int pelk_tcp_socket::timed_read(char* buffer, int size, int timeout_ms) {
  if (state_ != PELK_SOCKET_CONNECTED) {
    read_error_ = PELK_SOCKERR_NOT_CONNECTED;
    return -1;
  }
  if (!buffer || size <= 0) return 0;
  if (ssl_enabled_ && ssl_) {
    // Decrypted bytes may wait inside the TLS session, unseen by poll.
    int n = nonblocking_read(buffer, size);
    // Passes on both data and a close; only an empty result is worth waiting for.
    if (n != 0) return n;
  }
  int ready = socket_.select(1, 0, timeout_ms);
  if (ready == 0) return 0;
  if (ready < 0) {
    if (is_retry_error(ready)) return 0;
    read_error_ = ready;
    close();
    return -1;
  }
  // Readable is tested before any failure flag, so data that arrived ahead of an error is still
  // delivered and the read itself finds the end.
  if (ready & pelk_network_socket::READABLE) return nonblocking_read(buffer, size);
  read_error_ = PELK_SOCKERR_RESET;
  close();
  return -1;
}

// Waits once for room and then makes a single write, so a partial count is possible here too. 0
// covers a timeout as well as an interrupted wait.
int pelk_tcp_socket::timed_write(const char* data, int length, int timeout_ms) {
  if (state_ != PELK_SOCKET_CONNECTED) {
    write_error_ = PELK_SOCKERR_NOT_CONNECTED;
    return -1;
  }
  if (!data || length <= 0) return 0;
  int ready = socket_.select(0, 1, timeout_ms);
  if (ready == 0) return 0;
  if (ready < 0) {
    if (is_retry_error(ready)) return 0;
    write_error_ = ready;
    close();
    return -1;
  }
  // Here a failure flag outweighs writability, the reverse of timed_read: with the connection
  // broken there is nothing left to gain from sending.
  if ((ready & pelk_network_socket::WRITABLE) && !(ready & pelk_network_socket::FAILED)) {
    return nonblocking_write(data, length);
  }
  write_error_ = PELK_SOCKERR_RESET;
  close();
  return -1;
}
