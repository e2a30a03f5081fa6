// "config" payloads (the server's display commands) through the session
// into the settings manager, against a host that only records flashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/kx_config.h"
#include "protocol/game_session.h"

namespace {

class fuzz_display : public pelk_text_target {
 public:
  void display_ansi_text(const char*, int) override {}
  void add_text(const char*) override {}
  void set_text_style(int, int) override {}
  void reset_colors() override {}
  void refresh() override {}
};

class fuzz_host : public pelk_protocol_host {
 public:
  pelk_text_target& main_display() override { return display; }
  int get_setting(pelk_protocol_setting) override { return 0; }
  const char* client_identifier() override { return "DFLTfuzz"; }
  // A flash is the one effect checked here: its target must lie between the first and last values
  // named, whatever the payload said.
  void start_flash(pelk_flash_target which) override {
    if (which < PELK_FLASH_AUTOMAP || which > PELK_FLASH_INPUT_WINDOW) __builtin_trap();
  }
  fuzz_display display;
};

// This link never leaves the unconnected state and fails each connect, read and write, so the
// payload handed over below is the only server data the session sees.
class idle_link : public pelk_game_link {
 public:
  const char* host_name() override { return "fuzz"; }
  int default_port() override { return 3102; }
  int lookup() override { return 0; }
  int connect(int, int) override { return -1; }
  int get_state() override { return PELK_SOCKET_UNCONNECTED; }
  int read(char*, int) override { return -1; }
  int write(const char*, int) override { return -1; }
  void close() override {}
  int read_error() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Host, link and session live across inputs, so state left by one payload is there for the next.
  // The session is built last because it takes the other two.
  static fuzz_host host;
  static idle_link link;
  static pelk_game_session session(host, &link);
  KxConfig& config = kx_config();
  // Defaults are set up only when there is no current record; otherwise the payload works on the
  // record as it stands.
  if (!config.current()) config.setup_default_config(nullptr);
  std::string payload(reinterpret_cast<const char*>(data), size);
  // Cuts the payload at its first zero byte, so the size passed below agrees with the C string:
  // "ab", a zero and "cd" go in as 2 bytes.
  payload = payload.c_str();
  session.process_tagged_data("config", payload.c_str(), static_cast<int>(payload.size()));
  return 0;
}
