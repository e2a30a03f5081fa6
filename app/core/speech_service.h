// The speech service (speech-dispatcher, through its client library) as a
// speech engine for pelk_speech_queue. Connecting may start the service
// and take a while, so it happens on a thread of its own; the library
// reports the end of each message on its own thread too. Both only set
// atomics here, which poll() reads on the main thread: nothing else is
// touched from those threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "app/core/speech_queue.h"

class pelk_speech_service : public pelk_speech_engine {
 public:
  enum state_kind : int { SPEECH_CLOSED, SPEECH_OPENING, SPEECH_READY, SPEECH_FAILED };

  pelk_speech_service() = default;
  ~pelk_speech_service() override;
  pelk_speech_service(const pelk_speech_service&) = delete;
  pelk_speech_service& operator=(const pelk_speech_service&) = delete;

  // Starts connecting (the service's own address rules apply:
  // SPEECHD_ADDRESS, else the user's socket, starting the service when
  // the system allows it). Nothing when already open or opening.
  void open();
  // Stops speech and disconnects; waits for a connect still under way.
  void close();
  // Main thread, each tick: takes over a finished connect and says
  // whether the message being said has ended since the last call.
  state_kind poll(bool* message_ended);
  state_kind state() const { return state_; }
  // Why connecting failed (after SPEECH_FAILED).
  const std::string& error() const { return error_; }

  // pelk_speech_engine
  bool ready() override { return state_ == SPEECH_READY; }
  bool say(const char* text) override;
  void cancel() override;

  // The library's report of a message that ended or was cancelled (its
  // thread); public for the library's callback only.
  void message_ended(size_t id);

 private:
  void connect();  // the opener thread

  std::thread opener_;
  // The library's SPDConnection (an unnamed struct, so not declarable
  // here); written by the opener before it stores open_result_ (release).
  void* connection_ = nullptr;
  std::string error_;
  std::atomic<int> open_result_{SPEECH_CLOSED};
  state_kind state_ = SPEECH_CLOSED;
  // Highest message id reported ended; the message being said (0: none).
  std::atomic<size_t> last_ended_{0};
  size_t current_ = 0;
};
