/*
 * Feeds the game's lines to a speech queue and drives that queue and its speech service from a
 * periodic tick. on_ holds the setting as tick() last acted on it, and it gates lines, trigger
 * words and re-reads; the first two are also dropped while the service has failed. The "//speak"
 * command writes the setting and then runs tick() itself, so the service is closed in one place
 * only. Nothing here locks, so all calls must come from one thread.
 */
#include "app/speech_controller.h"

#include <chrono>
#include <cstring>

#include "app/display_target.h"
#include "config/kx_config.h"
#include "protocol/game_session.h"
#include "support/strings.h"

namespace {

// The steady clock never jumps when the system time is changed. Its starting point is arbitrary,
// so these values are good only for comparing with each other.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// queue_ is built on service_, which works because service_ is declared before it: members are
// initialised in the order of declaration, not of this list.
pelk_speech_controller::pelk_speech_controller(KxConfig& config, pelk_game_session& session,
                                               pelk_display_target& main_target)
    : config_(config), session_(session), main_target_(main_target), queue_(service_) {
  // Gives the queue a current time before the first line can reach it.
  queue_.tick(now_ms());
}

void pelk_speech_controller::tick() {
  // The setting is followed here, whoever changed it (menu, command, a
  // character's record, the defaults).
  const bool wanted = config_.get_speak_incoming_text() != 0;
  // Acts only on a change, so the service is not opened again on every tick. The queue is emptied
  // before the service under it is opened or closed.
  if (wanted != on_) {
    on_ = wanted;
    queue_.stop();
    if (on_) service_.open();
    else service_.close();
  }
  if (!on_) return;
  // Kept from before the poll, so the failure message appears on the tick where the state turns to
  // failed and not on each one after it.
  const pelk_speech_service::state_kind before = service_.state();
  bool ended = false;
  const pelk_speech_service::state_kind now = service_.poll(&ended);
  if (now == pelk_speech_service::SPEECH_FAILED && before != now) {
    // Once per attempt; the client goes on without speech.
    message("\nText-to-speech is not available: no speech service could be reached.\n");
    queue_.stop();
  }
  // The queue hears that an utterance ended before it is given the time, so this same tick already
  // works with the new state.
  if (ended) queue_.finished();
  queue_.tick(now_ms());
}

void pelk_speech_controller::stop() { queue_.stop(); }

void pelk_speech_controller::reread(int n) {
  if (on_) queue_.reread(n);
}

void pelk_speech_controller::say(const std::string& text) {
  if (!on_ || text.empty() || service_.state() == pelk_speech_service::SPEECH_FAILED) return;
  queue_.add_line(text.data(), (int)text.size());
}

void pelk_speech_controller::line_shown(const pelk_shown_line& line) {
  // origin is a set of bits. The mask asks whether the server had any part in the line; the
  // equality test further down asks whether it was the only one.
  if (!on_ || !(line.origin & pelk_origin_server)) return;
  if (service_.state() == pelk_speech_service::SPEECH_FAILED) return;
  if (line.origin == pelk_origin_server) {
    queue_.add_line(line.text, line.length);
    return;
  }
  // The game's answer on the line of an echoed command: only the game's
  // pieces are said.
  int n = 0;
  // With server "Ok", echoed "look" and server "Bye", the buffer gets "Ok", a space and "Bye", so
  // n ends at 6.
  for (int i = 0; i < line.piece_count && n < max_spoken; ++i) {
    const pelk_shown_piece& p = line.pieces[i];
    if (p.origin != pelk_origin_server) continue;
    // The loop condition guarantees room for this space. If it takes the last place, take becomes
    // 0 and the loop ends.
    if (n > 0) spoken_[n++] = ' ';
    const int take = (int)p.length < max_spoken - n ? (int)p.length : max_spoken - n;
    memcpy(spoken_ + n, line.text + p.offset, (size_t)take);
    n += take;
  }
  queue_.add_line(spoken_, n);
}

// Returns 0 to leave the text to other handlers. A missing or unknown argument still counts as
// handled and is answered with the present setting and the usage.
int pelk_speech_controller::run_command(const char* text) {
  if (!is_abbrev(text, "//speak", 7)) return 0;
  const char* argument = next_arg(text);
  if (argument && (word_equals(argument, "on") || word_equals(argument, "off"))) {
    const bool on = word_equals(argument, "on");
    config_.set_speak_incoming_text(on ? 1 : 0);
    // "on" after a failed attempt tries again; the switch itself is made
    // now rather than on the next tick.
    if (on && on_ && service_.state() == pelk_speech_service::SPEECH_FAILED) service_.open();
    tick();
    message(on ? "\nSpeak Incoming Text is on.\n" : "\nSpeak Incoming Text is off.\n");
    return 1;
  }
  message(config_.get_speak_incoming_text()
              ? "\nSpeak Incoming Text is on.  Usage: //speak on|off\n"
              : "\nSpeak Incoming Text is off.  Usage: //speak on|off\n");
  return 1;
}

void pelk_speech_controller::message(const char* text) {
  session_.start_client_message();
  session_.show_text(text);
  main_target_.refresh();
}
