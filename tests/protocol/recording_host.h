// Test doubles for the protocol layer: a display that records what it is
// told, a host that records its calls and a scripted in-memory link.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "protocol/game_link.h"
#include "protocol/protocol_host.h"
#include "support/debug_log.h"

// Records text and style calls. ansi collects server text, text collects
// everything (client text too) with style changes marked as {a,c}.
class recording_display : public pelk_text_target {
 public:
  std::string ansi;
  std::string text;
  std::vector<std::string> calls;
  // Set by server text only; add_text leaves it alone, and so does clear().
  int got = 0;
  // Counted apart from calls, so that tests comparing the whole list need not allow for redraws.
  int refreshes = 0;

  // Uses length and needs no terminating null, so the caller may pass a slice of a larger buffer.
  void display_ansi_text(const char* t, int length) override {
    ansi.append(t, length);
    text.append(t, length);
    got = 1;
  }
  void add_text(const char* t) override { text += t; }
  void set_text_style(int attribute, int color) override {
    char buf[32];
    // The attribute is printed in decimal and the colour in hex: attribute 1 with colour 0x33
    // appears in text as "{1,33}".
    snprintf(buf, sizeof buf, "{%d,%x}", attribute, color);
    text += buf;
  }
  void reset_colors() override { text += "{reset}"; }
  void refresh() override { ++refreshes; }
  void follow_output() override { calls.push_back("follow"); }
  // Empties both strings, so afterwards ansi holds only what arrived since the clear. The calls
  // list is kept.
  void clear() override {
    calls.push_back("clear");
    text.clear();
    ansi.clear();
  }
  int got_data() const override { return got; }
  void clear_got_data() override { got = 0; }
  void scroll_to_end() override { calls.push_back("scroll_to_end"); }
  int get_thumb_position() override {
    calls.push_back("thumb");
    // A fixed position: seeing "restore 42" later proves that the session handed back the value it
    // got from here.
    return 42;
  }
  void restore_position(int p) override { calls.push_back("restore " + std::to_string(p)); }
  void suspend_updates() override { calls.push_back("suspend"); }
  void resume_updates() override { calls.push_back("resume"); }
  void parse_colorflash(const char* a) override { calls.push_back(std::string("flash ") + a); }
};

// Actions are logged in calls in the order they happen, which lets tests check sequences. Beeps
// and shutdowns are only counted and the title is only stored, so none of these appears in calls.
class recording_host : public pelk_protocol_host {
 public:
  recording_display main;
  // A std::map never moves its elements on insertion, so the references tests hold and the
  // pointers the session receives stay valid when more popups are added.
  std::map<std::string, recording_display> popups;
  std::vector<std::string> calls;
  std::string channel_text;
  int settings[KX_SETTING_COUNT] = {0};
  int system_audio = 0;
  int voting = 0;
  int password = 0;
  int shutdowns = 0;
  int beeps = 0;
  std::string title;
  // 32 characters, one below the 33 at which the session cuts an identifier, so the greeting
  // carries it whole.
  std::string identifier = "DFLT0123456789abcdef0123456789ab";

  // Lines starting with this are the program's own commands.
  std::string program_prefix;

  // Local echo starts on so that typed lines show up in main.text; the other settings start at 0.
  recording_host() { settings[KX_SET_LOCAL_ECHO] = 1; }
  int run_program_command(const char* t) override {
    // rfind with position 0 matches only at the start of the line. An empty prefix would match
    // everything, so it is ruled out first and the session then keeps the line.
    if (program_prefix.empty() || std::string(t).rfind(program_prefix, 0) != 0) return 0;
    calls.push_back(std::string("program ") + t);
    return 1;
  }

  pelk_text_target& main_display() override { return main; }
  int get_setting(kx_setting which) override { return settings[which]; }
  // Recorded even when the value stays the same. A test that writes settings[] directly leaves no
  // line in calls.
  void set_setting(kx_setting which, int value) override {
    settings[which] = value;
    calls.push_back("set " + std::to_string(which) + " " + std::to_string(value));
  }
  int system_audio_enabled() override { return system_audio; }
  int voting_reminders() override { return voting; }
  // Only recorded: the automap setting itself is not changed here.
  void automap_toggle(int value) override {
    calls.push_back("automap_toggle " + std::to_string(value));
  }
  const char* client_identifier() override { return identifier.c_str(); }
  void set_password_mode(int on) override {
    password = on;
    calls.push_back("password " + std::to_string(on));
  }
  int is_password_mode() override { return password; }
  void select_history_set(int set) override { calls.push_back("history " + std::to_string(set)); }
  void list_history() override { calls.push_back("list_history"); }
  void beep() override { ++beeps; }
  void system_shutdown() override { ++shutdowns; }
  void set_title(const char* t) override { title = t; }
  void relayout() override { calls.push_back("relayout"); }
  const char* launcher_version() override { return launcher.c_str(); }
  const char* config_directory() override { return "cfgdir"; }
  void debug_fill() override { calls.push_back("debug_fill"); }
  pelk_text_target* find_popup_display(const char* name) override {
    auto it = popups.find(name);
    // Null tells the session that there is no such popup. Using find, where [] would add an entry,
    // keeps unknown names unknown.
    return it == popups.end() ? nullptr : &it->second;
  }
  void channel_divert(const char* name) override { calls.push_back(std::string("chdiv ") + name); }
  void channel_clear_divert() override { calls.push_back("chudiv"); }
  void channel_display_socket_data(const char* t, int length) override {
    // Kept as one running string with no line in calls, so the text can be compared however it was
    // split up.
    channel_text.append(t, length);
  }
  void channel_clear_channels() override { calls.push_back("clear_channels"); }
  void on_connect_started() override { calls.push_back("connect_started"); }
  void on_connection_ended_panels() override { calls.push_back("ended_panels"); }
  void on_connection_ended_cleanup() override { calls.push_back("ended_cleanup"); }
  void on_login_character(const char* n) override {
    calls.push_back(std::string("character ") + n);
  }
  void on_login_panels() override { calls.push_back("login_panels"); }
  void set_direction_buttons_enabled(int on) override {
    calls.push_back("dirbuttons " + std::to_string(on));
  }
  void set_exits(int exits) override { calls.push_back("exits " + std::to_string(exits)); }
  void show_ping(int64_t ms) override { calls.push_back("ping " + std::to_string(ms)); }
  void update_vitals(const char* p) override { calls.push_back(std::string("vitals ") + p); }
  void update_enemy(const char* p) override { calls.push_back(std::string("enemy ") + p); }
  void update_experience(const char* p) override {
    calls.push_back(std::string("experience ") + p);
  }
  void update_group(const char* p) override { calls.push_back(std::string("group ") + p); }
  void update_sky(const char* p) override { calls.push_back(std::string("sky ") + p); }
  void set_icons(const char* p) override { calls.push_back(std::string("icons ") + p); }
  void set_automap_combat(int on) override { calls.push_back("combat " + std::to_string(on)); }
  void start_flash(pelk_flash_target which) override {
    calls.push_back("flash " + std::to_string(which));
  }

  std::string launcher;

  int count_calls(const std::string& c) const {
    int n = 0;
    // Counts entries that match in full; each comparison adds 0 or 1.
    for (const auto& s : calls) n += (s == c);
    return n;
  }
};

// An in-memory connection: connects as scripted, serves queued reads and
// records writes, accepting at most write_limit bytes per call.
class scripted_link : public pelk_game_link {
 public:
  int lookup_ok = 1;
  int connect_result = 1;
  int state = PELK_SOCKET_UNCONNECTED;
  int last_port = 0;
  int connects = 0;
  // So large that by default every write is taken whole.
  int write_limit = 1 << 30;
  // 0 means no override. Any other value is returned as it is and nothing is added to written.
  int write_result_override = 0;  // e.g. -1 to simulate a failure
  int read_err = 0;
  int refused = 0;
  // Takes effect only when reads is empty, so queued data is always delivered before the close.
  bool close_after_reads = false;
  // Each element answers at least one read, and two elements are never joined; the tests use this
  // to count chunks.
  std::deque<std::string> reads;
  std::string written;

  const char* host_name() override { return "game.test"; }
  int default_port() override { return 3102; }
  int lookup() override { return lookup_ok; }
  int refused_server() override { return refused; }
  int connect(int port, int) override {
    ++connects;
    last_port = port;
    // A result of 0 or more connects at once, with no connecting stage in between; a negative one
    // leaves state as it was.
    if (connect_result >= 0) state = PELK_SOCKET_CONNECTED;
    return connect_result;
  }
  int get_state() override { return state; }
  // Returns the number of bytes copied, 0 when the link is open but nothing waits, and -1 when it
  // is closed or closes now.
  int read(char* buffer, int size) override {
    if (state != PELK_SOCKET_CONNECTED) return -1;
    if (reads.empty()) {
      if (close_after_reads) {
        state = PELK_SOCKET_UNCONNECTED;
        return -1;
      }
      return 0;
    }
    std::string& r = reads.front();
    // At most size bytes leave the front chunk and the rest stays for the next call: 5000 bytes
    // read with a size of 4096 come out as 4096 and then 904.
    int n = static_cast<int>(r.size()) < size ? static_cast<int>(r.size()) : size;
    r.copy(buffer, n);
    r.erase(0, n);
    if (r.empty()) reads.pop_front();
    return n;
  }
  int write(const char* data, int length) override {
    if (state != PELK_SOCKET_CONNECTED) return -1;
    if (write_result_override) {
      // A negative override also drops the link, so later reads and writes fail as they would on a
      // broken connection.
      if (write_result_override < 0) state = PELK_SOCKET_UNCONNECTED;
      return write_result_override;
    }
    // With a write_limit of 10, a line of 25 bytes is taken as 10, 10 and 5, provided the caller
    // sends the remainder again.
    int n = length < write_limit ? length : write_limit;
    written.append(data, n);
    return n;
  }
  void close() override { state = PELK_SOCKET_UNCONNECTED; }
  int read_error() override { return read_err; }
  int buffered_bytes() override { return buffered; }
  int buffered = 0;  // what the link says it holds beyond the reads
};
