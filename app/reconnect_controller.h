// Connecting again: File > Reconnect, Ctrl+R and "//reconnect" at once, and
// with Preferences > Reconnect Automatically after a connection dropped
// unasked, on the waits of pelk_reconnect_schedule. It follows the session
// from the main tick (connects started, connections ended and why), so the
// session needs to know nothing of it.
#pragma once

#include <cstdint>
#include <functional>

#include "app/core/command_chain.h"
#include "app/core/reconnect_schedule.h"

class kx_system_config;
class pelk_game_session;
class pelk_text_target;

// Menu ids of its two entries.
enum {
  PELK_MENU_RECONNECT = 1200,
  PELK_MENU_RECONNECT_AUTOMATICALLY = 1201,
};

class pelk_reconnect_controller : public pelk_program_command {
 public:
  static constexpr int64_t settle_ms = 30000;

  pelk_reconnect_controller(pelk_game_session& session, kx_system_config& system,
                            pelk_text_target& main);

  // "//reconnect".
  int run_command(const char* text) override;
  // Disconnects if connected, then connects to the same server and port.
  void reconnect_now();
  // The main tick.
  void tick();
  // Escape on the input line: true when it stopped a wait.
  bool escape();
  bool waiting() const { return schedule_.waiting(); }

  bool automatic() const;
  void set_automatic(bool on);

  // Test seam: the millisecond clock.
  void set_clock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

 private:
  void say(const char* text);

  pelk_game_session& session_;
  kx_system_config& system_;
  pelk_text_target& main_;
  pelk_reconnect_schedule schedule_;
  std::function<int64_t()> clock_;
  int seen_connects_ = 0;
  int seen_ends_ = 0;
  int our_connect_ = -1;  // the count of the connect the schedule started
  bool was_connected_ = false;
  int64_t connected_since_ = 0;
};
