// When to connect again after the connection dropped on its own: after 2,
// 4, 8 ... seconds (at most 60), until a connect succeeds, the player stops
// it, or ten attempts in a row failed. Times are milliseconds of a clock
// the caller owns, so tests step it.
#pragma once

#include <cstdint>

// Why the last connection (or connect) ended, as the schedule needs it.
enum pelk_connection_end {
  PELK_END_REQUESTED,       // the player asked: //disconnect, a quit, a logoff
  PELK_END_DROPPED,         // lost or closed by the server unasked
  PELK_END_CONNECT_FAILED,  // a connect that did not get through
  PELK_END_REFUSED,         // the client refused the server (certificate, TLS version)
};

class pelk_reconnect_schedule {
 public:
  static constexpr int first_delay_s = 2;
  static constexpr int longest_delay_s = 60;
  static constexpr int max_failures = 10;

  enum event {
    NOTHING,
    WAITING,  // a new wait began: say "Reconnecting in N s ..."
    CONNECT,  // the wait is over: connect now
    GAVE_UP,  // the attempts ran out
  };

  // A connection or a connect ended at now_ms. With automatic reconnect on,
  // a drop starts the waits and a failed attempt of ours the next one.
  event connection_ended(pelk_connection_end why, bool automatic, int64_t now_ms);
  // A connect got through. Until settled() a drop still counts as a failed
  // attempt: a server that takes the connection and closes it at once must
  // not be called every two seconds for ever.
  void connected();
  // The connection proved itself (a login, or long enough up): the next
  // drop starts the waits over.
  void settled();
  // The player stopped the wait (Escape) or connected by hand. True when a
  // wait was running.
  bool stop();
  // CONNECT once the wait is over.
  event tick(int64_t now_ms);

  bool waiting() const { return waiting_; }
  // The attempt the wait is for, counted from 1, and its delay.
  int attempt() const { return failures_ + 1; }
  int delay_s() const;
  // Whether the connect under way is one the schedule started.
  bool attempting() const { return attempting_; }

 private:
  event wait(int64_t now_ms);

  bool waiting_ = false;
  bool attempting_ = false;
  bool on_probation_ = false;
  int failures_ = 0;
  int64_t due_ms_ = 0;
};
