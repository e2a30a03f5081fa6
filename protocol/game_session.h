// The game protocol as the main window owns it: the connection and its
// outgoing queue, the stream parser and the routing of server text, the tag
// dispatcher with the tags the protocol itself understands, and the command
// line processor with the "//" client commands.
//
// The main window creates one session with itself as host, calls
// socket_handler() from its 20 ms tick, send_status_report() when
// status_report_due(), send_ping() from its 15 s timer, and passes every
// command line to process_command_line(). Panels register their tags on
// dispatcher().
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/game_link.h"
#include "protocol/outgoing_queue.h"
#include "protocol/protocol_host.h"
#include "protocol/stream_parser.h"
#include "protocol/tag_dispatcher.h"

// The directions record as last received: -1 until the first "dirs".
struct pelk_dirs_state {
  int buttons_enabled = -1;
  int exits = -1;
};

class pelk_game_session : private pelk_stream_sink {
 public:
  static constexpr const char* client_version = "1.096-w32-alpha1";
  static constexpr int default_port = 3102;
  // One TLS record at most (16 KiB): a read never splits a record in two.
  static constexpr int read_chunk = 16384;
  // Reading stops for the tick once this much time went into it; the rest
  // waits in the socket, so a flooding server cannot freeze the window.
  static constexpr int64_t read_budget_us = 8000;
  static constexpr int connect_timeout_ms = 5000;

  enum {
    LOGIN_NONE = 0,
    LOGIN_CREATING = 1,
    LOGIN_PLAYING = 2,
    LOGIN_LOGGING_OFF = 3,
  };

  // link: the connection to use (not owned); null makes the real TLS link to
  // the build's game server.
  explicit pelk_game_session(pelk_protocol_host& host, pelk_game_link* link = nullptr);
  ~pelk_game_session() override;
  pelk_game_session(const pelk_game_session&) = delete;
  pelk_game_session& operator=(const pelk_game_session&) = delete;

  // Why the connection (or the connect) last ended.
  enum end_cause {
    END_NONE,            // no connection has ended yet
    END_REQUESTED,       // the player asked: //disconnect, a quit, a logoff
    END_DROPPED,         // lost, or closed by the server unasked
    END_CONNECT_FAILED,  // a connect that did not get through
    END_REFUSED,         // the client refused the server's certificate or TLS version
  };

  // --- connection -----------------------------------------------------------
  // Blocking connect (lookup, TCP up to 5000 ms, TLS); port <= 0: default.
  void socket_connect(int port);
  // Disconnects if connected, then connects again to the port used last.
  void reconnect();
  // Closes and shows message with the reconnect hint; panels are reset.
  void end_connection(const char* message, end_cause cause = END_REQUESTED);
  end_cause last_end_cause() const { return end_cause_; }
  // Connects started so far (each socket_connect counts), and the port of
  // the last one.
  int connects_started() const { return connects_started_; }
  // Connections (and connects) ended so far.
  int connections_ended() const { return connections_ended_; }
  int last_port() const { return last_port_; }
  // The per-tick step: first call connects; then drain reads, parse, write.
  void socket_handler();
  // The same drain when the connection's descriptor turned readable, once
  // reading has started (a tick saw the connection): 1 when the read budget
  // ran out or received bytes still wait in the link, 0 otherwise.
  int socket_readable();
  // Reading has started on the current connection.
  int reading() const { return connected_seen_; }
  // Queue bytes / a line; what does not fit in 10,000 bytes is cut.
  int append_outgoing_string(const char* text);
  void send_line(const char* text);
  int is_connected();
  // Parser back to text, outgoing queue emptied.
  void reset_stream();
  // The main tick sends the report when this is true.
  int status_report_due() const { return login_state_ == LOGIN_PLAYING && status_report_pending_; }
  void send_status_report();
  // "kxlstatus " + twenty flag characters + " %2d %2d %2d"; the places of
  // the character settings are the report column of their table.
  void build_status_report(char* out, int size);
  void set_status_report_pending() { status_report_pending_ = 1; }
  int status_report_pending() const { return status_report_pending_; }
  // The ping timer's step: "kxping" while logged in.
  void send_ping();
  // Ctrl-C (byte 3) and Ctrl-Z (byte 26) as lines; the main display then
  // follows new text again.
  void send_break();
  void send_abort();

  // --- server text ------------------------------------------------------------
  void process_socket_data(const char* data, int length);
  // Prepares the main display for a message the client prints itself.
  void start_client_message();
  void show_text(const char* text);
  pelk_text_target& current_text_target() { return target_ ? *target_ : host_.main_display(); }
  // The host calls this before a popup display goes away.
  void text_target_closed(pelk_text_target* target);
  int channel_divert() const { return channel_divert_; }

  // --- tags -------------------------------------------------------------------
  void process_tagged_data(const char* name, const char* data, int length);
  pelk_tag_dispatcher& dispatcher() { return dispatcher_; }
  // The server's display commands ("config" records): one command word
  // and its sub-command, through the host's settings.
  void config_cmd_process(const char* command);
  const pelk_dirs_state& dirs() const { return dirs_; }

  // --- command line -----------------------------------------------------------
  // echo: 1 for lines the player typed or clicked, 0 for generated lines.
  void process_command_line(const char* text, int echo);
  // The texts behind "//help", "//version" and "//commands" (also the Help
  // menu's entries).
  void show_keyboard_shortcuts();
  void show_version();
  void show_command_help();

  // --- state ------------------------------------------------------------------
  int login_state() const { return login_state_; }
  void set_login_state(int state) { login_state_ = state; }
  int64_t ping_sent_time() const { return ping_sent_time_; }
  int auto_connect_done() const { return auto_connect_done_; }
  // Skips the connect of the first tick (the player connects by command).
  void set_auto_connect_done() { auto_connect_done_ = 1; }

  // Test seams: the microsecond clock used by the ping.
  void set_clock(int64_t (*clock_us)()) { clock_us_ = clock_us; }
  // Test seam: the monotonic clock that measures a tick's read budget.
  void set_budget_clock(int64_t (*clock_us)()) { budget_clock_us_ = clock_us; }
  pelk_outgoing_queue& outgoing() { return outgoing_; }
  const pelk_stream_parser& parser() const { return parser_; }
  pelk_game_link& link() { return *link_; }

 private:
  // pelk_stream_sink
  void stream_chunk_begin() override;
  void stream_chunk_end() override;
  void stream_text(const char* text, int length) override;
  void stream_password_mode(int on) override;
  void stream_bell() override;
  void stream_record(const char* name, const char* data, int length) override;

  end_cause drop_cause() const;
  // Reads within the budget, then writes the queue; 1 when the budget ran
  // out, -1 when the connection ended.
  int drain_socket();
  void register_builtin_tags();
  void tag_login(const char* data);
  void tag_dirs(const char* data);
  void tag_event(const char* data);
  void tag_redirect(const char* name, const char* data);
  // Server text goes back to the main display; a popup left behind is
  // resumed if a divert suspended it.
  void leave_target();
  void show_no_popup_message();

  int run_client_command(const char* text);
  void run_disconnected_command(const char* text);
  void echo_command(const char* text);
  void debug_level_command(const char* argument);
  void debug_file_command(const char* argument);
  void show_debug_status();
  void show_rule_line();

  pelk_protocol_host& host_;
  std::unique_ptr<pelk_game_link> own_link_;
  pelk_game_link* link_;
  pelk_stream_parser parser_;
  pelk_tag_dispatcher dispatcher_;
  pelk_outgoing_queue outgoing_;
  // The popup display receiving server text, or null for the main display.
  pelk_text_target* target_ = nullptr;
  // The target was entered by "divert", which suspended its updates.
  int target_suspended_ = 0;
  pelk_dirs_state dirs_;

  int connected_seen_ = 0;
  end_cause end_cause_ = END_NONE;
  int connects_started_ = 0;
  int connections_ended_ = 0;
  int last_port_ = 0;
  // The last line the player sent was the game's "quit": the server's close
  // that follows is asked for.
  int quit_sent_ = 0;
  int auto_connect_done_ = 0;
  int login_state_ = LOGIN_NONE;
  int status_report_pending_ = 0;
  int channel_divert_ = 0;
  int saved_scroll_position_ = 0;
  int64_t ping_sent_time_ = 0;
  // A "kxping" went out and its answer has not come yet.
  int ping_outstanding_ = 0;
  int64_t (*clock_us_)();
  int64_t (*budget_clock_us_)();
  // Holds the chunk being parsed for the duration of process_socket_data.
  char read_buffer_[read_chunk];
};
