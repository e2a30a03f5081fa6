/*
 * Connects to speech-dispatcher on an opener thread and turns its end-of-message callbacks into
 * something the main thread can poll. open() starts connect(), which publishes its outcome through
 * open_result_; poll() picks that up, joins the thread and moves state_, which say() and cancel()
 * check before they use the connection. Callbacks find their service through a locked registry and
 * raise last_ended_, which poll() compares with current_.
 */
#include "app/core/speech_service.h"

#include <libspeechd.h>

#include <cstdlib>
#include <mutex>

#include "support/debug_log.h"

namespace {

// The library's callbacks carry the connection's client id but no pointer
// of ours, so the open services are found here by that id. The lock also
// keeps a service from going while its callback runs.
struct registered {
  size_t client_id;
  pelk_speech_service* service;
};
constexpr int max_registered = 4;
std::mutex registry_lock;
registered registry[max_registered] = {};

// Takes the first slot with a null service; with all four in use it returns false, and connect()
// then fails.
bool register_service(size_t client_id, pelk_speech_service* service) {
  std::lock_guard<std::mutex> hold(registry_lock);
  for (auto& r : registry) {
    if (!r.service) {
      r = {client_id, service};
      return true;
    }
  }
  return false;
}

void unregister_service(pelk_speech_service* service) {
  // Taking the lock waits out a callback in progress; once this returns, no callback can reach the
  // service.
  std::lock_guard<std::mutex> hold(registry_lock);
  for (auto& r : registry)
    if (r.service == service) r = {0, nullptr};
}

void on_message_ended(size_t msg_id, size_t client_id, SPDNotificationType) {
  std::lock_guard<std::mutex> hold(registry_lock);
  for (auto& r : registry)
    if (r.service && r.client_id == client_id) r.service->message_ended(msg_id);
}

SPDConnection* as_connection(void* connection) { return static_cast<SPDConnection*>(connection); }

}  // namespace

pelk_speech_service::~pelk_speech_service() { close(); }

void pelk_speech_service::open() {
  if (state_ == SPEECH_OPENING || state_ == SPEECH_READY) return;
  // Assigning to a std::thread that is still joinable terminates the program, so an earlier one is
  // joined first.
  if (opener_.joinable()) opener_.join();
  error_.clear();
  // Stored before the thread starts; afterwards it could overwrite the result connect() has
  // published.
  open_result_.store(SPEECH_OPENING);
  state_ = SPEECH_OPENING;
  opener_ = std::thread([this] { connect(); });
}

void pelk_speech_service::connect() {
  char* why = nullptr;
  SPDConnection* c =
      spd_open2("vornhold", "incoming", nullptr, SPD_MODE_THREADED, nullptr, 1, &why);
  if (!c) {
    // error_ is written before the release store, so the main thread can read it once poll() has
    // loaded the result with acquire.
    error_ = why ? why : "no speech service";
    free(why);
    open_result_.store(SPEECH_FAILED, std::memory_order_release);
    return;
  }
  free(why);
  const int id = spd_get_client_id(c);
  c->callback_end = on_message_ended;
  c->callback_cancel = on_message_ended;
  if (id < 0 || !register_service((size_t)id, this) || spd_set_notification_on(c, SPD_END) != 0 ||
      spd_set_notification_on(c, SPD_CANCEL) != 0) {
    // Harmless when registration itself failed, as no slot then matches.
    unregister_service(this);
    spd_close(c);
    error_ = "the speech service does not report the end of messages";
    open_result_.store(SPEECH_FAILED, std::memory_order_release);
    return;
  }
  connection_ = c;
  open_result_.store(SPEECH_READY, std::memory_order_release);
}

void pelk_speech_service::close() {
  // The opener may still be about to set connection_, so it is joined before the pointer is
  // tested.
  if (opener_.joinable()) opener_.join();
  if (connection_) {
    spd_cancel(as_connection(connection_));
    unregister_service(this);
    spd_close(as_connection(connection_));
    connection_ = nullptr;
  }
  current_ = 0;
  open_result_.store(SPEECH_CLOSED);
  state_ = SPEECH_CLOSED;
}

pelk_speech_service::state_kind pelk_speech_service::poll(bool* message_ended) {
  if (message_ended) *message_ended = false;
  if (state_ == SPEECH_OPENING) {
    const int result = open_result_.load(std::memory_order_acquire);
    if (result != SPEECH_OPENING) {
      opener_.join();
      state_ = (state_kind)result;
      if (state_ == SPEECH_FAILED && debug_level >= 1)
        debug_log("Speech service: %s\n", error_.c_str());
    }
  }
  // Relies on message ids that grow: if 7 was cancelled and 8 is being said, a late report of 7
  // does not end 8. An end reported before say() has stored its id is not lost either, since
  // last_ended_ keeps it. Clearing current_ makes each end count once.
  if (state_ == SPEECH_READY && current_ != 0 && last_ended_.load() >= current_) {
    current_ = 0;
    if (message_ended) *message_ended = true;
  }
  return state_;
}

bool pelk_speech_service::say(const char* text) {
  if (state_ != SPEECH_READY || !text) return false;
  const int id = spd_say(as_connection(connection_), SPD_TEXT, text);
  if (id <= 0) {
    if (debug_level >= 2) debug_log("Speech service refused a message.\n");
    current_ = 0;
    return false;
  }
  current_ = (size_t)id;
  return true;
}

void pelk_speech_service::cancel() {
  if (state_ != SPEECH_READY) return;
  if (spd_cancel(as_connection(connection_)) != 0 && debug_level >= 2)
    debug_log("Speech service: cancel failed.\n");
  // With no current message, poll() will not report the cancelled one as ended; the caller resets
  // its own state.
  current_ = 0;
}

void pelk_speech_service::message_ended(size_t id) {
  size_t seen = last_ended_.load();
  // Keeps the maximum: a failed exchange reloads seen, and the loop stops once the stored id is as
  // high as this one.
  while (id > seen && !last_ended_.compare_exchange_weak(seen, id)) {
  }
}
