#include "tests/net/net_test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

// The port stays 0, so binding to this address lets the kernel choose a free one; callers that
// want a fixed port fill it in.
sockaddr_in loopback_address() {
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

loopback_listener::loopback_listener(int backlog) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = loopback_address();
  // On failure fd_ becomes -1, which the destructor checks before closing.
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, backlog) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  socklen_t len = sizeof a;
  // Only after bind is the chosen port known, so it is read back from the socket.
  getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

loopback_listener::~loopback_listener() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns -1 on a timeout as well as on an error. The caller owns the returned descriptor.
int loopback_listener::accept_one(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) != 1) return -1;
  return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

// The listener closes on return, so the port was free a moment ago but is not reserved. Another
// process can take it, which is why both server start methods retry.
int unused_loopback_port() {
  loopback_listener l;
  return l.port();
}

void close_with_reset(int fd) {
  // Lingering switched on with a time of 0 makes close() drop unsent data and send a reset instead
  // of an orderly end.
  linger lg{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  ::close(fd);
}

temp_dir::temp_dir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vh-net-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable, terminated copy.
  // If it fails, path_ stays empty and the destructor removes nothing.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (mkdtemp(buf.data())) path_ = buf.data();
}

temp_dir::~temp_dir() {
  if (!path_.empty()) {
    // The error_code overload reports problems without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

// ---------------------------------------------------------------------------
// Certificates

namespace {

// The context names issuer and subject so that values such as "hash" can be computed from the
// certificate; its public key must therefore be set first. X509_add_ext stores a copy, so the
// extension is freed here in either case.
bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// Signs a certificate for key; a null issuer makes it self-signed.
X509* make_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
                       long valid_from_s, long valid_to_s, bool ca, long serial) {
  X509* cert = X509_new();
  bool ok = cert && X509_set_version(cert, 2) == 1 &&
            ASN1_INTEGER_set(X509_get_serialNumber(cert), serial) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(cert), valid_from_s) &&
            X509_gmtime_adj(X509_getm_notAfter(cert), valid_to_s) &&
            X509_set_pubkey(cert, key) == 1;
  if (ok) {
    X509_NAME* name = X509_get_subject_name(cert);
    ok = X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                    reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                                    0) == 1 &&
         X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name) == 1;
  }
  X509* signer = issuer ? issuer : cert;
  if (ok && ca) {
    ok = add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
         add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         add_extension(cert, signer, NID_subject_key_identifier, "hash");
  } else if (ok) {
    ok = add_extension(cert, signer, NID_basic_constraints, "CA:FALSE") &&
         add_extension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
         add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
  }
  if (ok) ok = X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256()) > 0;
  if (!ok) {
    X509_free(cert);
    return nullptr;
  }
  return cert;
}

// Writes the certificate when there is one, otherwise the key, unencrypted.
bool write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = cert ? PEM_write_X509(f, cert) == 1
                 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose stands first so the file is closed even after a failed write, and an error while
  // flushing also counts as failure.
  return fclose(f) == 0 && ok;
}

}  // namespace

bool make_test_certificates(const std::string& dir, std::string* error) {
  const long day = 24L * 3600;
  struct item {
    const char* name;
    bool signed_by_ca;
    long from, to;
  } items[] = {
      {"server", true, -day, 30 * day},
      {"expired", true, -30 * day, -day},
      {"self_a", false, -day, 30 * day},
      {"self_b", false, -day, 30 * day},
  };
  EVP_PKEY* ca_key = EVP_EC_gen("P-256");
  X509* ca = ca_key ? make_certificate(ca_key, "Vornhold Test CA", nullptr, nullptr, -day, 30 * day,
                                       true, 1)
                    : nullptr;
  bool ok = ca && write_pem(dir + "/ca.pem", ca, nullptr);
  long serial = 2;
  for (const item& it : items) {
    if (!ok) break;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert =
        key ? make_certificate(key, "localhost", it.signed_by_ca ? ca : nullptr,
                               it.signed_by_ca ? ca_key : nullptr, it.from, it.to, false, serial++)
            : nullptr;
    ok = cert && write_pem(dir + "/" + it.name + ".pem", cert, nullptr) &&
         write_pem(dir + "/" + it.name + ".key", nullptr, key);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  X509_free(ca);
  EVP_PKEY_free(ca_key);
  if (!ok && error) *error = "certificate generation failed";
  return ok;
}

// ---------------------------------------------------------------------------
// openssl s_server

bool have_openssl_program() {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(dirs, d, ':')) {
    // An empty PATH element is skipped, not taken as the current folder.
    if (!d.empty() && access((d + "/openssl").c_str(), X_OK) == 0) return true;
  }
  return false;
}

tls_server_process::~tls_server_process() { stop(); }

void tls_server_process::stop() {
  // Sends SIGTERM and waits without a time limit. Resetting pid_ makes a second call, or the
  // destructor after stop(), do nothing.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

std::string tls_server_process::output() const {
  std::ifstream in(log_path_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool tls_server_process::start(const std::string& dir, const std::string& cert,
                               const std::string& key, const std::vector<std::string>& extra) {
  // The port is probed free and handed over; a clash only fails the start,
  // so try a few.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = unused_loopback_port();
    log_path_ = dir + "/s_server-" + std::to_string(port_) + ".log";
    std::vector<std::string> args = {
        "openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_),
        "-cert",   cert,       "-key",    key};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      return false;
    }
    // It prints ACCEPT once it listens; give it at most 10 s.
    for (int i = 0; i < 200; ++i) {
      if (output().find("ACCEPT") != std::string::npos) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(50 * 1000);
    }
    stop();
  }
  return false;
}
