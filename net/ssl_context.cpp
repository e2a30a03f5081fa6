// The shared TLS client context: verified peers, TLS 1.2 at least.
#include "net/ssl_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/tcp_socket.h"
#include "support/debug_log.h"

// Strong ciphers, sorted by strength, without those that skip authentication. Set on the context
// and again on each connection in tcp_socket.cpp; TLS 1.3 suites are configured separately by the
// library and are not affected.
const char* const pelk_ssl_cipher_list = "HIGH:@STRENGTH:!aNULL";

namespace {

// Set as the last step of init_ssl, so a non-null pointer means that all mandatory settings were
// applied.
SSL_CTX* ssl_context = nullptr;
// An extra CA file named before the context existed.
char pending_ca_file[4096] = {0};

void log_with_library_error(const char* message) {
  char text[256];
  unsigned long e = ERR_get_error();
  if (e) {
    ERR_error_string_n(e, text, sizeof text);
  } else {
    snprintf(text, sizeof text, "no TLS library error queued");
  }
  char line[600];
  snprintf(line, sizeof line, "%s %s", message, text);
  library_log(line, LOG_STARTUP_FAILURE);
  ERR_clear_error();
}

// Adds to the certificates the context already trusts and does not replace them. Returns 0 after
// logging if the file cannot be loaded.
int load_ca_file(SSL_CTX* context, const char* path) {
  if (SSL_CTX_load_verify_locations(context, path, nullptr) != 1) {
    char message[4200];
    snprintf(message, sizeof message, "Error in init_ssl(), unable to load CA file '%s'.", path);
    log_with_library_error(message);
    return 0;
  }
  char line[4200];
  snprintf(line, sizeof line, "init_ssl(), trusting the certificates in '%s'.", path);
  library_log(line, LOG_VERBOSE);
  return 1;
}

}  // namespace

SSL_CTX* pelk_ssl_context() { return ssl_context; }

// saved_errno must be captured right after the failing call, before logging or other calls change
// errno. A queued library error wins over it, and with neither the text says that the peer closed.
// The result is cut to size, terminator included.
void pelk_ssl_error_line(int ssl_error_class, int saved_errno, char* out, int size) {
  char text[256];
  unsigned long e = ERR_get_error();
  if (e) {
    ERR_error_string_n(e, text, sizeof text);
  } else if (saved_errno != 0) {
    snprintf(text, sizeof text, "system error: %s", strerror(saved_errno));
  } else {
    snprintf(text, sizeof text, "connection closed by peer");
  }
  snprintf(out, (size_t)size, "%s - err code %d.", text, ssl_error_class);
  ERR_clear_error();
}

// Repeated calls return 1 at once. When a mandatory step fails, the half-built context is freed
// and ssl_context stays null, so a later call starts afresh.
int init_ssl() {
  if (ssl_context) return 1;
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);

  const SSL_METHOD* method = TLS_client_method();
  if (!method) {
    log_with_library_error("Error in init_ssl(), unable to allocate method?");
    return 0;
  }
  SSL_CTX* context = SSL_CTX_new(method);
  if (!context) {
    log_with_library_error("Error in init_ssl(), unable to allocate context?");
    return 0;
  }
  // SSLv2 is long gone from the library; what keeps old protocols out now
  // is the minimum version.
  if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
    log_with_library_error("Error in init_ssl(), unable to set the minimum protocol version.");
    SSL_CTX_free(context);
    return 0;
  }
  if (SSL_CTX_set_cipher_list(context, pelk_ssl_cipher_list) != 1) {
    log_with_library_error("Error in init_ssl(), unable to set cipher suite?");
    SSL_CTX_free(context);
    return 0;
  }
  // Makes the handshake fail when the server's certificate does not verify. The null callback
  // leaves the library's verdict unchanged.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_set_default_verify_paths(context) != 1) {
    // Not fatal: an extra CA file may still make the server trusted.
    log_with_library_error("Warning in init_ssl(), unable to load the system trust store.");
  }
  // Writers keep unsent bytes and retry from a moved buffer start.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

  const char* env_ca = getenv("VORNHOLD_CA_FILE");
  // Both extra files are optional: load_ca_file logs a failure, and the context is still published
  // with the certificates that did load.
  if (env_ca && *env_ca) load_ca_file(context, env_ca);
  if (pending_ca_file[0]) load_ca_file(context, pending_ca_file);
  ssl_context = context;
  return 1;
}

// Before init_ssl the path is only remembered, and a second call replaces the first. Once the
// context exists the file is loaded at once. A null or empty path changes nothing and counts as
// success.
int set_ssl_extra_ca_file(const char* path) {
  if (!path || !*path) return 1;
  // The terminator needs a byte too: 4095 characters fit, 4096 are refused.
  if (strlen(path) >= sizeof pending_ca_file) {
    library_log("Error in set_ssl_extra_ca_file(), path too long.", LOG_USAGE);
    return 0;
  }
  if (ssl_context) return load_ca_file(ssl_context, path);
  // Reports an unreadable file to the caller now, as init_ssl will only log it. The contents are
  // not parsed until then.
  if (access(path, R_OK) != 0) {
    char line[4200];
    snprintf(line, sizeof line, "Error in set_ssl_extra_ca_file(), cannot read '%s'.", path);
    library_log(line, LOG_USAGE);
    return 0;
  }
  snprintf(pending_ca_file, sizeof pending_ca_file, "%s", path);
  return 1;
}
