// The stream parser with the session behind it: the routing of server text
// to the main display, popup displays and the channel window, and every tag
// the protocol handles itself (login, dirs, event, append/divert/unappend/
// undivert, chdiv/chudiv). The input arrives in reads of the sizes it
// chooses; between reads popup windows open and close, as the player may
// close one at any moment. At the end the server closes the connection.
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "protocol/game_session.h"

namespace {

class checking_display : public pelk_text_target {
 public:
  void display_ansi_text(const char* text, int length) override {
    if (!text || length < 1 || length > 2562) __builtin_trap();
    got_ = 1;
  }
  void add_text(const char* text) override {
    if (!text) __builtin_trap();
  }
  void set_text_style(int, int) override {}
  void reset_colors() override {}
  void refresh() override {}
  int got_data() const override { return got_; }
  void clear_got_data() override { got_ = 0; }
  void suspend_updates() override { suspended_ = 1; }
  void resume_updates() override { suspended_ = 0; }
  void parse_colorflash(const char* arguments) override {
    if (!arguments) __builtin_trap();
  }

 private:
  int got_ = 0;
  int suspended_ = 0;
};

const char* const popup_names[] = {"score", "who", "journal"};

class fuzz_host : public pelk_protocol_host {
 public:
  checking_display main;
  std::map<std::string, std::unique_ptr<checking_display>> popups;
  int settings[KX_SETTING_COUNT] = {0};
  pelk_game_session* session = nullptr;

  pelk_text_target& main_display() override { return main; }
  int get_setting(kx_setting which) override { return settings[which]; }
  const char* client_identifier() override { return "DFLT0123456789abcdef0123456789ab"; }
  pelk_text_target* find_popup_display(const char* name) override {
    if (!name) __builtin_trap();
    auto it = popups.find(name);
    return it == popups.end() ? nullptr : it->second.get();
  }
  void channel_divert(const char* name) override {
    if (!name) __builtin_trap();
  }
  void channel_display_socket_data(const char* text, int length) override {
    if (!text || length < 1 || length > 2562) __builtin_trap();
  }
  // The player name is the first line of the data (empty when the data
  // starts with a line feed).
  void on_login_character(const char* name) override {
    if (!name || strchr(name, '\n')) __builtin_trap();
  }
  void set_exits(int exits) override {
    if (exits < 0 || exits > 1023) __builtin_trap();
  }

  void toggle_popup(int which) {
    const char* name = popup_names[which % 3];
    auto it = popups.find(name);
    if (it == popups.end()) {
      popups[name] = std::make_unique<checking_display>();
      return;
    }
    // The window goes away: the session must stop using its display first.
    session->text_target_closed(it->second.get());
    popups.erase(it);
  }
};

// Serves the queued reads, then reports the server's close.
class fuzz_link : public pelk_game_link {
 public:
  std::deque<std::string> reads;
  bool closing = false;
  int state = PELK_SOCKET_UNCONNECTED;

  const char* host_name() override { return "game.test"; }
  int default_port() override { return 3102; }
  int lookup() override { return 1; }
  int connect(int, int) override {
    state = PELK_SOCKET_CONNECTED;
    return 1;
  }
  int get_state() override { return state; }
  int read(char* buffer, int size) override {
    if (state != PELK_SOCKET_CONNECTED) return -1;
    if (reads.empty()) {
      if (!closing) return 0;
      state = PELK_SOCKET_UNCONNECTED;
      return -1;
    }
    std::string& r = reads.front();
    int n = static_cast<int>(r.size()) < size ? static_cast<int>(r.size()) : size;
    memcpy(buffer, r.data(), n);
    r.erase(0, n);
    if (r.empty()) reads.pop_front();
    return n;
  }
  int write(const char*, int length) override {
    return state == PELK_SOCKET_CONNECTED ? length : -1;
  }
  void close() override { state = PELK_SOCKET_UNCONNECTED; }
  int read_error() override { return 0; }
};

// The read budget of a tick would make runs depend on the machine's speed.
int64_t frozen_clock() { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  fuzz_host host;
  fuzz_link link;
  pelk_game_session session(host, &link);
  host.session = &session;
  session.set_budget_clock(frozen_clock);
  session.set_clock(frozen_clock);
  const uint8_t flags = in.byte();
  host.settings[KX_SET_CHANNEL_WINDOW_ENABLE] = flags & 1;
  host.settings[KX_SET_CHANNEL_WINDOW_DUPE] = (flags >> 1) & 1;
  host.settings[KX_SET_COLORFLASH_ENABLE] = (flags >> 2) & 1;
  for (int i = 0; i < 3; i++)
    if (flags & (8 << i)) host.toggle_popup(i);

  session.socket_handler();  // connects
  session.socket_handler();  // sees the connection
  while (in.left() > 0) {
    const uint8_t control = in.byte();
    if (control >= 0xf8) {
      host.toggle_popup(control);
      continue;
    }
    // Reads of 1..64 bytes, or whole pages up to the read size.
    const size_t length = control < 0xc0 ? control % 64 + 1 : (control - 0xbf) * 200;
    link.reads.push_back(in.bytes(length));
    session.socket_handler();
    if (session.login_state() < 0 || session.login_state() > 3) __builtin_trap();
  }
  link.closing = true;
  session.socket_handler();
  // The connection ended: no divert and no popup target survive it.
  if (session.channel_divert() || &session.current_text_target() != &host.main) __builtin_trap();
  return 0;
}
