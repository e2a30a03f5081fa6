// The connection, the outgoing queue, the status report and the routing of
// server text.
#include "protocol/game_session.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "protocol/client_identifier.h"
#include "support/debug_log.h"
#include "support/platform.h"

namespace {
// Runs a client connection from connect to teardown, queues outgoing lines and routes received
// text to a display. The tick enters through socket_handler(), which hands an established
// connection to drain_socket(). That reads first and writes afterwards, so replies queued while
// parsing go out in the same pass. Received bytes go to the parser, which calls back into the
// stream_ methods, and these choose between the main display, a popup and the channel window.
// Failures and drops pass through end_connection(), which clears connected_seen_; the read loop
// relies on that flag to notice that a handler closed the connection under it.
int64_t monotonic_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// link_ points either at the caller's link or at own_link_, so the other methods need not know
// which one is in use. The budget clock is a steady one, because setting the system time must not
// stretch or cut the connect timeout and the read budget.
pelk_game_session::pelk_game_session(pelk_protocol_host& host, pelk_game_link* link)
    : host_(host), link_(link), clock_us_(now_microseconds), budget_clock_us_(monotonic_us) {
  if (!link_) {
    own_link_ = std::make_unique<pelk_tls_game_link>();
    link_ = own_link_.get();
  }
  register_builtin_tags();
}

// Closes a borrowed link too. It goes to the link directly and not through end_connection(), so no
// host hook runs while the session is being destroyed.
pelk_game_session::~pelk_game_session() { link_->close(); }

// --- connection --------------------------------------------------------------

int pelk_game_session::is_connected() { return link_->get_state() == PELK_SOCKET_CONNECTED; }

// Half-parsed input and unsent lines belong to one connection; left in place they would leak into
// the next.
void pelk_game_session::reset_stream() {
  parser_.reset();
  outgoing_.clear();
}

void pelk_game_session::socket_connect(int port) {
  // The first tick passes 0, and so does reconnect() when no connect has been started before,
  // because last_port_ begins at 0.
  if (port <= 0) port = link_->default_port();
  pelk_text_target& main = host_.main_display();
  ++connects_started_;
  last_port_ = port;
  // A quit left over from the previous connection would make drop_cause() report a later drop as
  // requested.
  quit_sent_ = 0;

  host_.on_connect_started();
  start_client_message();
  show_text("\n");
  show_text("Connecting to server...\n");

  // One budget covers lookup, connect and handshake: a slow name server
  // must not add its time on top of the connect's.
  int64_t started_us = budget_clock_us_();
  if (!link_->lookup()) {
    end_connection("Unable to look up address for game server.", END_CONNECT_FAILED);
    main.refresh();
    return;
  }
  if (debug_level >= 2)
    debug_log("pelk_mw::socket_connect() - dns lookup ok, address '%s', port %d.\n",
              link_->host_name(), port);

  // What the lookup used is taken off the connect's time: a lookup of 1,200,000 us is 1200 ms and
  // leaves 3800 ms, while one of 6 seconds leaves 0, never a negative number.
  int64_t spent_ms = (budget_clock_us_() - started_us) / 1000;
  int left_ms = spent_ms < connect_timeout_ms ? (int)(connect_timeout_ms - spent_ms) : 0;
  int result = link_->connect(port, left_ms);
  if (result < 0) {
    // The reason goes on a line of its own: an expired or wrong certificate
    // is something the player can report or wait out.
    std::string message = "Unable to connect to server.";
    const char* reason = link_->failure_reason();
    if (reason && *reason) message = message + "\nReason: " + reason + ".";
    const end_cause cause = link_->refused_server() ? END_REFUSED : END_CONNECT_FAILED;
    // The reason has been copied into message and the refusal read into cause before this close,
    // so neither depends on what the link keeps afterwards.
    link_->close();
    end_connection(message.c_str(), cause);
    main.refresh();
    return;
  }
  if (debug_level >= 2) debug_log("pelk_mw::socket_connect() - socket connect ok.\n");
  // Has to come before the greeting is queued: it empties the queue, which also removes anything
  // queued earlier that would otherwise go out ahead of the greeting.
  reset_stream();
  ping_outstanding_ = 0;

  // The greeting is the first line the server receives.
  char greeting[128];
  // This only queues the greeting. It is written by drain_socket(), once a tick has set
  // connected_seen_.
  send_line(
      pelk_format_greeting(greeting, sizeof(greeting), host_.client_identifier(), client_version));
  main.refresh();
  host_.select_history_set(1);
}

void pelk_game_session::reconnect() {
  const int port = last_port_;
  if (is_connected()) end_connection("Disconnecting.");
  socket_connect(port);
}

void pelk_game_session::end_connection(const char* message, end_cause cause) {
  end_cause_ = cause;
  ++connections_ended_;
  link_->close();
  // Tells drain_socket() to stop its loop, and keeps later ticks from reporting the same loss
  // again.
  connected_seen_ = 0;
  reset_stream();

  host_.select_history_set(0);
  login_state_ = LOGIN_NONE;

  // Popup windows are closed below, so server text must not stay aimed at
  // one; a channel divert of a dead connection would swallow the next
  // connection's text.
  target_ = nullptr;
  target_suspended_ = 0;
  ping_outstanding_ = 0;
  if (channel_divert_) {
    host_.channel_clear_divert();
    channel_divert_ = 0;
  }

  host_.set_title("Vornhold");
  host_.on_connection_ended_panels();

  pelk_text_target& main = host_.main_display();
  main.set_text_style(0, 0x37);
  main.add_text("\n");
  main.add_text("\n");
  main.add_text(message ? message : "");
  main.add_text("\n");
  main.add_text("\n");
  main.add_text("To log in again, type '");
  main.set_text_style(1, 0x33);
  main.add_text("connect");
  main.set_text_style(0, 0x37);
  main.add_text("' or use the ");
  main.set_text_style(1, 0x33);
  main.add_text("File / Connect");
  main.set_text_style(0, 0x37);
  main.add_text(" menu option.\n");
  main.add_text("\n");
  main.refresh();

  host_.on_connection_ended_cleanup();
  host_.relayout();
}

void pelk_game_session::socket_handler() {
  if (!auto_connect_done_) {
    // Set before connecting, so a failed first attempt is not repeated on every tick.
    auto_connect_done_ = 1;
    socket_connect(0);
  }

  int state = link_->get_state();
  if (!connected_seen_) {
    // Reading starts on the tick after the one that sees the connection.
    if (state == PELK_SOCKET_CONNECTED) connected_seen_ = 1;
    return;
  }
  if (state != PELK_SOCKET_CONNECTED) {
    if (debug_level >= 1) debug_log("pelk_mw::socket_handler() - abnormal connection failure?\n");
    end_connection("Connection to server lost.", drop_cause());
    return;
  }
  drain_socket();
}

// A descriptor that turns readable before a tick has seen the connection is ignored, so reading
// starts in socket_handler() alone.
int pelk_game_session::socket_readable() {
  if (!connected_seen_) return 0;
  if (link_->get_state() != PELK_SOCKET_CONNECTED) {
    if (debug_level >= 1) debug_log("pelk_mw::socket_handler() - abnormal connection failure?\n");
    end_connection("Connection to server lost.", drop_cause());
    return 0;
  }
  // Bytes left decrypted inside TLS never make the socket readable again.
  return drain_socket() > 0 || link_->buffered_bytes() > 0 ? 1 : 0;
}

int pelk_game_session::drain_socket() {
  const int64_t read_start = budget_clock_us_();
  int budget_spent = 0;
  for (;;) {
    int n = link_->read(read_buffer_, read_chunk);
    if (n == 0) break;
    if (n < 0) {
      // A read error of 0 marks an orderly close by the server. The message and the cause are both
      // worked out before end_connection() runs, which closes the link and resets login_state_.
      end_connection(
          link_->read_error() == 0 ? "Connection closed by server." : "Connection to server lost.",
          drop_cause());
      return -1;
    }
    process_socket_data(read_buffer_, n);
    // A handler may have ended the connection (a command it ran).
    if (!connected_seen_) return -1;
    // Checked after a chunk is parsed, so each pass handles at least one chunk if data is there.
    // With 7900 us used another read follows; at 8000 us the loop stops, and the queue is still
    // written below.
    if (budget_clock_us_() - read_start >= read_budget_us) {
      budget_spent = 1;
      break;
    }
  }

  int pending = outgoing_.pending();
  if (pending > 0) {
    int n = link_->write(outgoing_.data(), pending);
    if (n < 0) {
      end_connection("Connection to server lost.", drop_cause());
      return -1;
    }
    // A partial write keeps the remainder: with 300 bytes pending and 120 taken, 180 stay at the
    // front for the next pass.
    outgoing_.consume(n);
  }
  return budget_spent;
}

// Must be evaluated before end_connection(), which sets login_state_ back to LOGIN_NONE and so
// would hide a logoff.
pelk_game_session::end_cause pelk_game_session::drop_cause() const {
  // After a logoff or the player's own "quit" the server's close is the
  // answer, not a drop.
  return login_state_ == LOGIN_LOGGING_OFF || quit_sent_ ? END_REQUESTED : END_DROPPED;
}

int pelk_game_session::append_outgoing_string(const char* text) { return outgoing_.append(text); }

void pelk_game_session::send_line(const char* text) {
  append_outgoing_string(text);
  append_outgoing_string("\n");
}

void pelk_game_session::send_ping() {
  if (login_state_ != LOGIN_PLAYING) return;
  send_line("kxping");
  // Taken when the line is queued, not when it is written, so the measured round trip includes the
  // wait for the next write.
  ping_sent_time_ = clock_us_();
  ping_outstanding_ = 1;
}

void pelk_game_session::send_break() {
  send_line("\x03");
  host_.main_display().follow_output();
}

void pelk_game_session::send_abort() {
  send_line("\x1a");
  host_.main_display().follow_output();
}

void pelk_game_session::build_status_report(char* out, int size) {
  if (!out || size <= 0) return;
  char fields[kx_report_flag_count + 1];
  // Places that no setting claims stay '0', so the flag field keeps its fixed length.
  memset(fields, '0', kx_report_flag_count);
  fields[kx_report_flag_count] = 0;
  int numbers[kx_report_number_count] = {0};
  fields[kx_report_audio_flag] = host_.system_audio_enabled() ? '1' : '0';
  fields[kx_report_voting_flag] = host_.voting_reminders() ? '1' : '0';
  for (const auto& s : kx_settings) {
    if (s.report.kind == kx_report::none) continue;
    const int value = host_.get_setting(s.id);
    // A numeric setting fills one of the trailing numbers; the others become one character at
    // their own index in the flag field.
    if (s.report.kind == kx_report::number) numbers[s.report.index] = value;
    else fields[s.report.index] = s.report.character(value);
  }
  // The width of two pads small values, so 5 is sent as " 5", while 100 takes three places.
  snprintf(out, size, "kxlstatus %s %2d %2d %2d", fields, numbers[0], numbers[1], numbers[2]);
}

void pelk_game_session::send_status_report() {
  // Cleared first, so a report requested while this line is being processed stays pending for a
  // later tick.
  status_report_pending_ = 0;
  char line[128];
  build_status_report(line, sizeof(line));
  process_command_line(line, 0);
}

// --- server text -------------------------------------------------------------

void pelk_game_session::process_socket_data(const char* data, int length) {
  parser_.process_socket_data(data, length, *this);
}

void pelk_game_session::start_client_message() {
  pelk_text_target& main = host_.main_display();
  main.follow_output();
  main.reset_colors();
  main.add_text("\n");
  parser_.reset();
}

void pelk_game_session::show_text(const char* text) {
  host_.main_display().add_text(text ? text : "");
}

// Only the popup now receiving text matters. Forgetting it sends later text to the main display
// and avoids a dangling pointer; closing another popup changes nothing.
void pelk_game_session::text_target_closed(pelk_text_target* target) {
  if (target && target_ == target) {
    target_ = nullptr;
    target_suspended_ = 0;
  }
}

void pelk_game_session::stream_chunk_begin() {
  host_.main_display().clear_got_data();
  host_.channel_begin_chunk();
}

void pelk_game_session::stream_chunk_end() {
  pelk_text_target& main = host_.main_display();
  // The flag was cleared in stream_chunk_begin(), so a chunk that put nothing on the main display
  // costs no repaint there.
  if (main.got_data()) main.refresh();
  host_.channel_flush_displays();
}

void pelk_game_session::stream_text(const char* text, int length) {
  // A channel divert takes precedence over target_. The main display gets a copy unless the
  // channel window is enabled with duplication off: enable 1 and dupe 0 shows the text in the
  // channel only, while enable 0 shows it in both.
  if (channel_divert_) {
    host_.channel_display_socket_data(text, length);
    bool channel_only = host_.get_setting(KX_SET_CHANNEL_WINDOW_ENABLE) &&
                        !host_.get_setting(KX_SET_CHANNEL_WINDOW_DUPE);
    if (!channel_only) host_.main_display().display_ansi_text(text, length);
    return;
  }
  current_text_target().display_ansi_text(text, length);
}

void pelk_game_session::stream_password_mode(int on) {
  if (on) current_text_target().add_text("\n");
  host_.set_password_mode(on);
}

void pelk_game_session::stream_bell() { host_.beep(); }

void pelk_game_session::stream_record(const char* name, const char* data, int length) {
  process_tagged_data(name, data, length);
}
