// What the client formats from values it did not choose itself: the
// greeting from the stored client identifier (the server's "uuid" record or
// the per-user store), the status report from the settings (any int a
// settings file or a setter left there), and the version text with the
// launcher's version and the configuration directory.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "protocol/client_identifier.h"
#include "protocol/game_session.h"

namespace {

class shown_text : public pelk_text_target {
 public:
  std::string text;
  void display_ansi_text(const char* t, int length) override { text.append(t, length); }
  void add_text(const char* t) override {
    if (!t) __builtin_trap();
    text += t;
  }
  void set_text_style(int, int) override {}
  void reset_colors() override {}
  void refresh() override {}
};

// Stands in for the client: it hands the session the fuzzed values, and the three strings go out
// as c_str() pointers, so they must not change while the session may still hold one.
class fuzz_host : public pelk_protocol_host {
 public:
  shown_text main;
  int settings[KX_SETTING_COUNT] = {0};
  int system_audio = 0;
  int voting = 0;
  std::string identifier, launcher, directory;

  pelk_text_target& main_display() override { return main; }
  int get_setting(kx_setting which) override { return settings[which]; }
  int system_audio_enabled() override { return system_audio; }
  int voting_reminders() override { return voting; }
  const char* client_identifier() override { return identifier.c_str(); }
  const char* launcher_version() override { return launcher.c_str(); }
  const char* config_directory() override { return directory.c_str(); }
};

// A link without a network: connect() succeeds at once, reads bring nothing, and writes are taken
// whole, so written holds the exact bytes sent, in order.
class writing_link : public pelk_game_link {
 public:
  std::string written;
  int state = PELK_SOCKET_UNCONNECTED;
  const char* host_name() override { return "game.test"; }
  int default_port() override { return 3102; }
  int lookup() override { return 1; }
  int connect(int, int) override {
    state = PELK_SOCKET_CONNECTED;
    return 1;
  }
  int get_state() override { return state; }
  int read(char*, int) override { return 0; }
  int write(const char* data, int length) override {
    written.append(data, length);
    return length;
  }
  void close() override { state = PELK_SOCKET_UNCONNECTED; }
  int read_error() override { return 0; }
};

void check_greeting(const std::string& line, const std::string& version) {
  // "_Tarnlink " WORD " " VERSION "\n": the word is 0..33 visible bytes.
  const std::string head = "_Tarnlink ";
  if (line.compare(0, head.size(), head) != 0) __builtin_trap();
  const std::string tail = " " + version + "\n";
  // The size test also stops the two spaces from being one: with version "1.0", "_Tarnlink 1.0\n"
  // matches head and tail but has 14 bytes where 10 + 5 are needed, and the subtraction below
  // would wrap.
  if (line.size() < head.size() + tail.size() ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    __builtin_trap();
  const std::string word = line.substr(head.size(), line.size() - head.size() - tail.size());
  if (word.size() > 33) __builtin_trap();
  for (unsigned char c : word)
    if (c <= ' ' || c >= 127) __builtin_trap();
}

void check_status(const char* report, const int* settings) {
  char flags[64];
  int theme = 0, background = 0, style = 0, end = 0;
  // %n is not counted in the result, so 4 means every field was read; end then marks where parsing
  // stopped, and a NUL there proves that nothing follows.
  if (sscanf(report, "kxlstatus %63s %d %d %d%n", flags, &theme, &background, &style, &end) != 4)
    __builtin_trap();
  if (report[end] != 0 || strlen(flags) != 20) __builtin_trap();
  for (int i = 0; i < 20; i++)
    if (flags[i] < '0' || flags[i] > '9') __builtin_trap();
  if (theme != settings[KX_SET_CURRENT_THEME] ||
      background != settings[KX_SET_CURRENT_BACKGROUND_THEME] ||
      style != settings[KX_SET_THEME_BG_SETTING])
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  fuzz_host host;
  // Four bytes each, high byte first, so ff ff ff ff gives -1; once the input runs out, the rest
  // are 0.
  for (int& s : host.settings) s = (int)in.u32();
  host.system_audio = (int)in.u32();
  host.voting = (int)in.u32();
  // Up to 80 bytes, well past the 33 the greeting's word may have, so overlong identifiers are
  // tried too.
  host.identifier = in.piece(80);
  host.launcher = in.piece(255);
  host.directory = in.piece(255);
  // Cuts each string at its first NUL, so its size agrees with what the session sees through
  // c_str().
  for (std::string* s : {&host.identifier, &host.launcher, &host.directory})
    s->resize(strlen(s->c_str()));

  char greeting[128];
  pelk_format_greeting(greeting, sizeof(greeting), host.identifier.c_str(),
                       pelk_game_session::client_version);
  // The formatted text has to come without a newline; it is added here because check_greeting
  // expects the line as sent.
  check_greeting(std::string(greeting) + "\n", pelk_game_session::client_version);

  writing_link link;
  pelk_game_session session(host, &link);
  session.set_auto_connect_done();
  session.socket_connect(0);
  session.socket_handler();
  session.socket_handler();
  // All the bytes written so far must be one greeting: a second one would put spaces and a newline
  // into the word and trap.
  check_greeting(link.written, pelk_game_session::client_version);

  char report[128];
  // The longest report that passes has 66 characters (10 for the tag and its space, 20 flags,
  // three times a space and "-2147483648"), so 128 never cuts it.
  session.build_status_report(report, sizeof(report));
  check_status(report, host.settings);
  // Cut to any room, it stays a terminated prefix.
  char small[40];
  // Room is 1..40, never 0, so the terminator always fits; a used-up input gives 1, where only the
  // empty string passes.
  const int room = 1 + in.byte() % (int)sizeof(small);
  session.build_status_report(small, room);
  if (strlen(small) >= (size_t)room || strncmp(small, report, strlen(small)) != 0) __builtin_trap();

  session.set_login_state(pelk_game_session::LOGIN_PLAYING);
  session.show_version();
  // Searched for, not compared whole, since connecting may already have put text on the display.
  if (host.main.text.find("\nVornhold Client Version: ") == std::string::npos) __builtin_trap();
  return 0;
}
