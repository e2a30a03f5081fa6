/*
 * Works out host and port from the build's defaults and an environment override. The host and port
 * functions each call resolve(), which reads the environment anew and takes the override apart
 * with split_host_port(). Nothing is cached, so a change of the variable shows in the next call.
 */
#include "net/server_address.h"

#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"

#ifndef VH_GAME_SERVER_HOST
// The build can define this macro itself; the value here is only the fallback.
#define VH_GAME_SERVER_HOST "game.vornhold.net"
#endif
#ifndef VH_GAME_SERVER_PORT
#define VH_GAME_SERVER_PORT 3102
#endif
#ifndef VH_WEB_SERVER_HOST
#define VH_WEB_SERVER_HOST "www.vornhold.net"
#endif

namespace {

const int web_default_port = 80;

// An override's host and port, with the build values where it is silent.
void resolve(const char* variable, const char* default_host, int default_port, std::string& host,
             int& port) {
  host = default_host;
  port = default_port;
  const char* value = getenv(variable);
  if (!value || !*value) return;
  // Parsed into locals that start from the default port, so "myhost:99999" still overrides the
  // host while the port stays at the default.
  std::string h;
  int p = default_port;
  if (!split_host_port(value, h, p)) {
    debug_log("Warning in resolve_server_address(), ignoring malformed port in %s.\n", variable);
  }
  if (!h.empty()) host = h;
  port = p;
}

}  // namespace

int split_host_port(const char* text, std::string& host, int& port) {
  host.clear();
  if (!text || !*text) return 0;
  const char* colon = strrchr(text, ':');
  if (!colon) {
    host = text;
    return 1;
  }
  host.assign(text, colon - text);
  const char* digits = colon + 1;
  // Five digits at most keep value below 100000, so it cannot overflow before the range check;
  // "70000" passes here and is refused there.
  if (!*digits || strlen(digits) > 5) return 0;
  long value = 0;
  for (const char* c = digits; *c; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = value * 10 + (*c - '0');
  }
  if (value < 1 || value > 65535) return 0;
  port = (int)value;
  return !host.empty();
}

std::string game_server_host() {
  std::string host;
  int port;
  resolve("VORNHOLD_GAME_SERVER", VH_GAME_SERVER_HOST, VH_GAME_SERVER_PORT, host, port);
  return host;
}

int game_server_port(int typed_port) {
  // A typed port skips the environment altogether.
  if (typed_port > 0) return typed_port;
  std::string host;
  int port;
  resolve("VORNHOLD_GAME_SERVER", VH_GAME_SERVER_HOST, VH_GAME_SERVER_PORT, host, port);
  return port;
}

std::string web_server_host() {
  std::string host;
  int port;
  resolve("VORNHOLD_WEB_SERVER", VH_WEB_SERVER_HOST, web_default_port, host, port);
  return host;
}

int web_server_port() {
  std::string host;
  int port;
  resolve("VORNHOLD_WEB_SERVER", VH_WEB_SERVER_HOST, web_default_port, host, port);
  return port;
}

std::string extra_ca_file() {
  const char* value = getenv("VORNHOLD_CA_FILE");
  return value ? std::string(value) : std::string();
}
