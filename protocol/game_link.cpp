#include "protocol/game_link.h"

#include <string>

#include "net/server_address.h"
#include "support/strings.h"

pelk_tls_game_link::pelk_tls_game_link(const char* host, int default_port) {
  safe_strcpy(host_, host ? host : "", sizeof(host_));
  default_port_ = default_port > 0 ? default_port : 3102;
  socket_.enable_ssl();
}

pelk_tls_game_link::pelk_tls_game_link()
    : pelk_tls_game_link(game_server_host().c_str(), game_server_port(0)) {}

int pelk_tls_game_link::lookup() {
  address_ = sockaddr_in{};
  return lookup_host_address(host_, &address_);
}

int pelk_tls_game_link::connect(int port, int timeout_ms) {
  // The certificate must name the host we asked for, not just any peer.
  socket_.set_peer_host_name(host_);
  // The socket logs why a connect failed (refused, timeout, certificate).
  return socket_.connect(address_, port, timeout_ms);
}
