/*
 * Starts a lost connection again, at once on request or after a wait. It polls: tick() compares
 * the session's running counts of connects and ends with the last ones seen, tells the schedule
 * what changed, and starts a connect when the schedule says one is due. The schedule keeps the
 * waits and decides when to give up; this class supplies the clock, the cause of an end and the
 * messages.
 */
#include "app/reconnect_controller.h"

#include <chrono>
#include <cstdio>

#include "config/system_config.h"
#include "protocol/game_session.h"
#include "protocol/protocol_host.h"
#include "support/debug_log.h"
#include "support/strings.h"

namespace {

int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

pelk_connection_end end_of(pelk_game_session::end_cause cause) {
  switch (cause) {
    case pelk_game_session::END_DROPPED: return PELK_END_DROPPED;
    case pelk_game_session::END_CONNECT_FAILED: return PELK_END_CONNECT_FAILED;
    case pelk_game_session::END_REFUSED: return PELK_END_REFUSED;
    default: return PELK_END_REQUESTED;
  }
}

}  // namespace

pelk_reconnect_controller::pelk_reconnect_controller(pelk_game_session& session,
                                                     kx_system_config& system,
                                                     pelk_text_target& main)
    : session_(session), system_(system), main_(main), clock_(steady_ms) {
  // Starting from the present counts keeps connects and ends from before this object from reading
  // as new on the first tick.
  seen_connects_ = session_.connects_started();
  seen_ends_ = session_.connections_ended();
}

bool pelk_reconnect_controller::automatic() const { return system_.reconnect_automatically() != 0; }

void pelk_reconnect_controller::set_automatic(bool on) {
  system_.set_reconnect_automatically(on ? 1 : 0);
  // Switched off during a wait: the wait goes too.
  if (!on && schedule_.stop()) say("Reconnecting stopped.");
}

int pelk_reconnect_controller::run_command(const char* text) {
  if (!is_abbrev(text, "//reconnect", 5)) return 0;
  reconnect_now();
  return 1;
}

void pelk_reconnect_controller::reconnect_now() {
  // The wait goes first, so a due attempt cannot start on top of this connect.
  schedule_.stop();
  session_.reconnect();
}

bool pelk_reconnect_controller::escape() {
  if (!schedule_.stop()) return false;
  say("Reconnecting stopped.");
  return true;
}

void pelk_reconnect_controller::say(const char* text) {
  main_.reset_colors();
  main_.add_text("\n");
  main_.add_text(text);
  main_.add_text("\n");
  main_.refresh();
}

void pelk_reconnect_controller::tick() {
  const int64_t now = clock_();
  // A connect someone else started (the player's "connect", the menu)
  // ends any wait of ours.
  if (session_.connects_started() != seen_connects_) {
    seen_connects_ = session_.connects_started();
    if (seen_connects_ != our_connect_) schedule_.stop();
  }
  if (session_.connections_ended() != seen_ends_) {
    seen_ends_ = session_.connections_ended();
    // Cleared even if a new connection is already up, so that the test below reports it to the
    // schedule as new.
    was_connected_ = false;
    switch (schedule_.connection_ended(end_of(session_.last_end_cause()), automatic(), now)) {
      case pelk_reconnect_schedule::WAITING: {
        char line[96];
        snprintf(line, sizeof line, "Reconnecting in %d s (press Escape to stop)",
                 schedule_.delay_s());
        say(line);
        break;
      }
      case pelk_reconnect_schedule::GAVE_UP: {
        char line[96];
        snprintf(line, sizeof line, "Reconnecting stopped after %d failed attempts.",
                 pelk_reconnect_schedule::max_failures);
        say(line);
        break;
      }
      default: break;
    }
  }
  const bool connected = session_.is_connected() != 0;
  if (connected && !was_connected_) {
    schedule_.connected();
    connected_since_ = now;
  }
  was_connected_ = connected;
  // Reaching play counts as settled at once; otherwise the connection must last: up since 100000,
  // it settles from 130000 on.
  if (connected && (session_.login_state() == pelk_game_session::LOGIN_PLAYING ||
                    now - connected_since_ >= settle_ms))
    schedule_.settled();

  if (schedule_.tick(now) == pelk_reconnect_schedule::CONNECT) {
    if (debug_level >= 1) debug_log("reconnect: attempt %d\n", schedule_.attempt());
    // The count expected once our own connect has started, noted before it does. With 4 started so
    // far this is 5, so a tick that sees 5 leaves the schedule alone, while another new count
    // stops it.
    our_connect_ = session_.connects_started() + 1;
    session_.socket_connect(session_.last_port());
  }
}
