// The operating-system services the client was designed around, given their
// POSIX equivalents: application-data folder, temporary directories, time,
// threads, mutexes and the browser.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// $APPDATA when set (tests isolate themselves with it), else
// $XDG_CONFIG_HOME, else ~/.config. Empty when none can be found.
std::string pelk_app_data_folder();

// Candidate directories for the automatic debug log, each ending in "/":
// $TMPDIR (when set), "/tmp/", "/var/tmp/".
std::vector<std::string> pelk_temp_directories();
// Replaces the list above (tests); null restores it. The list must outlive
// its use.
void pelk_set_temp_directories(const std::vector<std::string>* directories);

// Milliseconds since 1970 kept monotonic over a 32-bit wrapping tick.
int64_t now_milliseconds();
int64_t now_seconds();
int64_t now_microseconds();
// Replaces the 32-bit millisecond tick source (tests simulate the wrap) and
// the wall clock in seconds; null restores the real ones. Resets the state.
void pelk_set_tick_source(uint32_t (*tick)(), int64_t (*wall_seconds)());

void sleep_ms(int ms);

// Starts a detached thread running function(argument). 1 started, 0 failed.
int pelk_thread_create(const char* name, void (*function)(void*), void* argument);

// Opens url in the user's browser with xdg-open, without a shell; "http://"
// is put in front of a url without "://". Returns 1 when the opener was
// started, 0 when it could not be (so the caller can tell the player).
// *ticket (when given) names this opener in its outcome, reported later
// through pelk_http_fork_take_outcome.
int pelk_http_fork(const char* url, unsigned* ticket = nullptr);

// How a started opener went: it failed (exited non-zero or was killed), or
// it succeeded (exited 0, or is still running pelk_opener_grace_ms after its
// start, as a browser it became may do).
struct pelk_opener_outcome {
  unsigned ticket = 0;
  std::string url;
  bool ok = false;
};
constexpr int pelk_opener_grace_ms = 3000;
// Takes the oldest outcome: 1 when there was one, else 0. Any thread.
int pelk_http_fork_take_outcome(pelk_opener_outcome* outcome);
// Takes the oldest url whose opener failed into *url, passing over the
// successes before it: 1 when there was one, else 0. Any thread.
int pelk_http_fork_take_failure(std::string* url);

// Recursive mutex.
class pelk_mutex {
 public:
  pelk_mutex();
  ~pelk_mutex();
  pelk_mutex(const pelk_mutex&) = delete;
  pelk_mutex& operator=(const pelk_mutex&) = delete;
  void lock();
  void unlock();

 private:
  pthread_mutex_t mutex_;
};
