// The command line: every line the player types, clicks or the client
// generates goes through process_command_line, connected or not, logged in
// or not, with echo on or off. Lines are the input split at line feeds.
// What reaches the server queue must be the line itself, one of the
// client's own requests, or the greeting after a connect.
//
// "//debugfilename" opens the file it names; its name is replaced by one
// inside the fuzzer's scratch folder, so the fuzzer never writes elsewhere.
// The launcher's command line ("-l VERSION", "-n") is read from the first
// line, words split at blanks.
#include "app/core/command_line.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "protocol/game_session.h"
#include "support/strings.h"

namespace {

class quiet_display : public pelk_text_target {
 public:
  void display_ansi_text(const char* text, int length) override {
    if (!text || length < 1) __builtin_trap();
  }
  void add_text(const char* text) override {
    if (!text) __builtin_trap();
  }
  void set_text_style(int, int) override {}
  void reset_colors() override {}
  void refresh() override {}
};

class fuzz_host : public pelk_protocol_host {
 public:
  quiet_display main;
  int settings[KX_SETTING_COUNT] = {0};
  int password = 0;
  int shutdowns = 0;

  pelk_text_target& main_display() override { return main; }
  int get_setting(kx_setting which) override { return settings[which]; }
  const char* client_identifier() override { return "DFLT0123456789abcdef0123456789ab"; }
  int is_password_mode() override { return password; }
  void set_password_mode(int on) override { password = on; }
  void system_shutdown() override { shutdowns++; }
  const char* launcher_version() override { return get_launcher_version(); }
  const char* config_directory() override { return fuzz::scratch_dir().c_str(); }
};

class fuzz_link : public pelk_game_link {
 public:
  int state = PELK_SOCKET_UNCONNECTED;
  int connect_result = 1;
  const char* host_name() override { return "game.test"; }
  int default_port() override { return 3102; }
  int lookup() override { return 1; }
  int connect(int port, int) override {
    if (port <= 0) __builtin_trap();
    if (connect_result > 0) state = PELK_SOCKET_CONNECTED;
    return connect_result;
  }
  int get_state() override { return state; }
  int read(char*, int) override { return state == PELK_SOCKET_CONNECTED ? 0 : -1; }
  int write(const char*, int length) override { return length; }
  void close() override { state = PELK_SOCKET_UNCONNECTED; }
  int read_error() override { return 0; }
};

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

void read_launcher_line(const std::string& line) {
  std::vector<std::string> words = {"vornhold"};
  for (size_t at = 0; at <= line.size();) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());
  pelk_reset_launcher_version();
  pelk_read_command_line((int)argv.size(), argv.data());
  if (strlen(get_launcher_version()) > (size_t)launcher_version_capacity) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  const uint8_t flags = in.byte();
  fuzz_host host;
  fuzz_link link;
  pelk_game_session session(host, &link);
  session.set_auto_connect_done();
  host.settings[KX_SET_LOCAL_ECHO] = flags & 1;
  host.settings[KX_SET_CMD_SEPARATOR] = (flags >> 1) & 1;
  host.password = (flags >> 2) & 1;
  link.connect_result = (flags & 8) ? -1 : 1;
  if (flags & 16) session.socket_connect(0);
  if ((flags & 32) && session.is_connected())
    session.set_login_state(pelk_game_session::LOGIN_PLAYING);
  const int echo = (flags >> 6) & 1;

  read_launcher_line(in.until('\n'));
  // The debug log starts each run as a file in the scratch folder.
  const std::string log_file = fuzz::scratch_dir() + "/debug.log";
  if (is_debug_logfile_open()) pelk_client_debug_logfile_close();
  pelk_client_set_debug_logfile_name(log_file.c_str());
  while (in.left() > 0) {
    std::string line = in.until('\n');
    if (is_abbrev(line.c_str(), "//debugfilename", 8) && next_arg(line.c_str()))
      line = line.substr(0, next_arg(line.c_str()) - line.c_str()) + log_file;
    const bool was_connected = session.is_connected();
    const std::string queued(session.outgoing().data(), session.outgoing().pending());
    session.process_command_line(line.c_str(), echo);
    debug_level = 0;  // "//debuglevel" changes it; keep the run quiet

    const std::string now(session.outgoing().data(), session.outgoing().pending());
    if (!starts_with(now, queued)) {
      // The queue was emptied: a disconnect leaves it so, a connect greets.
      if (!now.empty() && !starts_with(now, "_Tarnlink ")) __builtin_trap();
      continue;
    }
    const std::string sent = now.substr(queued.size());
    if (sent.empty()) continue;
    if (!was_connected) {
      // A connect greets; "//break" queues its byte in any state (the next
      // connect empties the queue before greeting).
      if (!starts_with(sent, "_Tarnlink ") && sent != "\x03\n") __builtin_trap();
      continue;
    }
    const std::string whole = line.substr(0, strlen(line.c_str())) + "\n";
    if (!starts_with(whole, sent) && sent != "\x03\n" && sent != "version\n" && sent != "kxping\n")
      __builtin_trap();
  }
  return 0;
}
