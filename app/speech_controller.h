// Speaks the game's new lines while the character setting "Speak Incoming
// Text" is on: follows the main scrollback's line tap (server lines only,
// so the player's echoed commands and the program's own messages stay
// quiet), answers "//speak on|off", the stop key and the keys that say one
// of the last ten lines again. The queue decides (app/core/speech_queue),
// the service adapter talks to speech-dispatcher; both run on the main
// thread, driven by the frame's tick.
#pragma once

#include <cstdint>

#include "app/core/command_chain.h"
#include "app/core/speech_queue.h"
#include "app/core/speech_service.h"
#include "display/line_tap.h"

class KxConfig;
class pelk_display_target;
class pelk_game_session;

class pelk_speech_controller : public pelk_line_listener, public pelk_program_command {
 public:
  pelk_speech_controller(KxConfig& config, pelk_game_session& session,
                         pelk_display_target& main_target);

  // The frame's tick: follows the setting, takes the service's reports.
  void tick();
  // The stop key: silence at once, nothing left waiting.
  void stop();
  // The re-read keys: the n-th latest line (1 the latest).
  void reread(int n);
  // Words a trigger asked to say: queued like a game line while speech is
  // on, nothing otherwise.
  void say(const std::string& text);

  void line_shown(const pelk_shown_line& line) override;
  int run_command(const char* text) override;

  pelk_speech_queue& queue() { return queue_; }
  pelk_speech_service& service() { return service_; }

 private:
  void message(const char* text);

  KxConfig& config_;
  pelk_game_session& session_;
  pelk_display_target& main_target_;
  pelk_speech_service service_;
  pelk_speech_queue queue_;
  bool on_ = false;
  static constexpr int max_spoken = pelk_speech_queue::max_text;
  char spoken_[max_spoken + 1];  // the game's part of a mixed line
};
