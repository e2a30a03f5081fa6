// "config" payloads (the server's display commands) through the session
// into a settings manager, against a host that passes the settings on to it
// and checks the flashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/kx_config.h"
#include "protocol/game_session.h"

namespace {

// Drops all the text the session shows, so a run is judged only by the traps in the host below.
class fuzz_display : public pelk_text_target {
 public:
  void display_ansi_text(const char*, int) override {}
  void add_text(const char*) override {}
  void set_text_style(int, int) override {}
  void reset_colors() override {}
  void refresh() override {}
};

// Reads and writes go to the same KxConfig, so a setting stored by one command is what the session
// reads back at the next get_setting.
class fuzz_host : public pelk_protocol_host {
 public:
  explicit fuzz_host(KxConfig& config) : config(config) {}
  pelk_text_target& main_display() override { return display; }
  int get_setting(kx_setting which) override {
    // The check comes before the call, so an index outside 0 to KX_SETTING_COUNT - 1 stops the run
    // here and never reaches the settings manager.
    if (which < 0 || which >= KX_SETTING_COUNT) __builtin_trap();
    return config.get_setting(which);
  }
  void set_setting(kx_setting which, int value) override {
    if (which < 0 || which >= KX_SETTING_COUNT) __builtin_trap();
    config.set_setting(which, value);
  }
  // The window's toggle stores the setting first.
  void automap_toggle(int value) override { config.set_automap_display(value); }
  const char* client_identifier() override { return "DFLTfuzz"; }
  void start_flash(pelk_flash_target which) override {
    if (which < PELK_FLASH_AUTOMAP || which > PELK_FLASH_INPUT_WINDOW) __builtin_trap();
  }
  // Held by reference: the KxConfig must outlive this host.
  KxConfig& config;
  fuzz_display display;
};

// A link that stays unconnected and fails each connect, read and write, so payloads are handed to
// the session directly.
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
  // Static, so settings changed by one input are still in force for the next. Each object is built
  // before the ones that refer to it and destroyed after them.
  static KxConfig config;
  static fuzz_host host(config);
  static idle_link link;
  static pelk_game_session session(host, &link);
  if (!config.current()) config.setup_default_config(nullptr);
  std::string payload(reinterpret_cast<const char*>(data), size);
  // Cuts the payload at its first zero byte, so the length passed on matches the C string: the 3
  // bytes 'a', 0, 'b' go in as "a" with length 1.
  payload = payload.c_str();
  session.process_tagged_data("config", payload.c_str(), static_cast<int>(payload.size()));
  return 0;
}
