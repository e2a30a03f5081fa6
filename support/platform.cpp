/*
 * Wraps the system services the program needs: folder lookup from the environment, a steady
 * millisecond clock, detached threads, opening a url in the browser, and a recursive mutex.
 * Opening a url crosses threads: pelk_http_fork() spawns the opener, a reaper thread waits for it
 * and queues the outcome under opener_outcomes_lock, and a later poll takes it out. The clock
 * keeps its state in clock_now without a lock, so its callers must not overlap.
 */
#include "support/platform.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <new>
#include <utility>

#include "support/debug_log.h"
#include "support/fixed_text.h"

extern char** environ;

// ---------------------------------------------------------------------------
// Folders

namespace {

// An empty variable counts as unset, so a non-null result has at least one character. The pointer
// leads into the environment; callers copy it into a string.
const char* env_value(const char* name) {
  const char* v = getenv(name);
  return (v && *v) ? v : nullptr;
}

// Borrowed, not copied: the vector must outlive its use here. Null brings the default list back.
const std::vector<std::string>* temp_directories_override = nullptr;

}  // namespace

std::string pelk_app_data_folder() {
  if (const char* appdata = env_value("APPDATA")) return appdata;
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  const char* xdg = env_value("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  if (const char* home = env_value("HOME")) return std::string(home) + "/.config";
  return std::string();
}

std::vector<std::string> pelk_temp_directories() {
  if (temp_directories_override) return *temp_directories_override;
  std::vector<std::string> dirs;
  if (const char* tmpdir = env_value("TMPDIR")) {
    std::string d(tmpdir);
    // back() is valid because env_value() never returns an empty string. The default entries end
    // in "/" so that a file name can be appended directly; an override list is returned as given.
    if (d.back() != '/') d += "/";
    dirs.push_back(d);
  }
  dirs.push_back("/tmp/");
  dirs.push_back("/var/tmp/");
  return dirs;
}

void pelk_set_temp_directories(const std::vector<std::string>* directories) {
  temp_directories_override = directories;
}

// ---------------------------------------------------------------------------
// Time

namespace {

// Cutting to 32 bits makes the tick wrap after about 49.7 days; now_milliseconds() undoes the
// wrap.
uint32_t monotonic_tick() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

int64_t wall_clock_seconds() { return static_cast<int64_t>(time(nullptr)); }

// The tick wraps at 2^32; a tick below this after one above it is a wrap.
constexpr uint32_t wrap_threshold = 2000000000u;
// Per-call slew towards the wall clock.
constexpr int64_t drift_step = 5;

// Time is offset plus tick, in milliseconds. Wraps and drift correction change only offset, and
// last_result is the floor below which no later result may fall.
struct clock_state {
  uint32_t (*tick)() = monotonic_tick;
  int64_t (*wall)() = wall_clock_seconds;
  bool started = false;
  int64_t offset = 0;
  uint32_t last_tick = 0;
  int64_t last_result = 0;
};

clock_state clock_now;

}  // namespace

void pelk_set_tick_source(uint32_t (*tick)(), int64_t (*wall_seconds)()) {
  // Starting from a fresh state also forgets last_result, so time may jump backwards across this
  // call. A null argument leaves the real source in place.
  clock_now = clock_state();
  if (tick) clock_now.tick = tick;
  if (wall_seconds) clock_now.wall = wall_seconds;
}

int64_t now_milliseconds() {
  clock_state& s = clock_now;
  uint32_t tick = s.tick();
  int64_t wall = s.wall();
  if (!s.started) {
    s.started = true;
    // The wall clock gives whole seconds only, so the start is put mid-second, at most about half
    // a second off. With wall 1000 and tick 300, offset is 1000200 and the first value 1000500.
    s.offset = wall * 1000 + 500 - static_cast<int64_t>(tick);
    s.last_tick = tick;
  }
  // From tick 4294967290 to 10 the offset grows by 4294967296, so time advances by 16 ms. A wrap
  // is noticed only if calls come often enough: a gap of more than 2000000000 ms (about 23 days)
  // can hide one.
  if (tick < wrap_threshold && s.last_tick > wrap_threshold) s.offset += int64_t(1) << 32;
  s.last_tick = tick;
  int64_t value = s.offset + static_cast<int64_t>(tick);
  // Only a differing whole second causes a correction, and it stays in offset, so repeated calls
  // close the gap 5 ms at a time instead of jumping.
  if (value / 1000 < wall) {
    s.offset += drift_step;
    value += drift_step;
  } else if (value / 1000 > wall) {
    s.offset -= drift_step;
    value -= drift_step;
  }
  // When the wall clock was set back, the result stands still here until the slewed value catches
  // up.
  if (value < s.last_result) return s.last_result;
  s.last_result = value;
  return value;
}

int64_t now_seconds() { return now_milliseconds() / 1000; }
// Resolution stays one millisecond: results are multiples of 1000.
int64_t now_microseconds() { return now_milliseconds() * 1000; }

void sleep_ms(int ms) {
  if (ms <= 0) return;
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // nanosleep() writes the remaining time back into ts, so a signal does not restart the full
  // wait.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// ---------------------------------------------------------------------------
// Threads

namespace {

struct thread_start {
  void (*function)(void*);
  void* argument;
};

void* thread_trampoline(void* raw) {
  thread_start* start = static_cast<thread_start*>(raw);
  void (*function)(void*) = start->function;
  void* argument = start->argument;
  // The trampoline owns start. Both fields are copied out and it is freed before the call, so
  // nothing is lost if function never returns.
  delete start;
  function(argument);
  return nullptr;
}

}  // namespace

// The thread is detached: it cannot be joined, and its end must be learned some other way. On 0
// function has not run, so the caller still owns argument.
int pelk_thread_create(const char* name, void (*function)(void*), void* argument) {
  if (!function) {
    library_log("Error in pelk_thread_create(), NULL function.", LOG_ERROR);
    return 0;
  }
  thread_start* start = new (std::nothrow) thread_start{function, argument};
  if (!start) {
    library_log("Error in pelk_thread_create(), thread create failed?", LOG_STARTUP_FAILURE);
    return 0;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, thread_trampoline, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    library_log("Error in pelk_thread_create(), thread create failed?", LOG_STARTUP_FAILURE);
    return 0;
  }
  if (name && *name) {
    // The kernel keeps 15 characters of a thread name.
    char short_name[16];
    // strncpy() does not terminate a name that fills the space, hence the explicit zero after it.
    strncpy(short_name, name, sizeof short_name - 1);
    short_name[sizeof short_name - 1] = 0;
    pthread_setname_np(thread, short_name);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Browser

namespace {

// How openers went, for the main thread to report. A few at most: the
// player clicks far slower than this fills.
constexpr size_t max_opener_outcomes = 16;
pelk_mutex opener_outcomes_lock;
std::deque<pelk_opener_outcome> opener_outcomes;
std::atomic<unsigned> opener_tickets{0};

struct opener_child {
  pid_t pid;
  unsigned ticket;
  std::string url;
};

void report_opener(const opener_child& child, bool ok) {
  opener_outcomes_lock.lock();
  // When the queue is full the newest outcome is dropped; a waiting one is never pushed out.
  if (opener_outcomes.size() < max_opener_outcomes) {
    pelk_opener_outcome o;
    o.ticket = child.ticket;
    o.url = child.url;
    o.ok = ok;
    opener_outcomes.push_back(std::move(o));
  }
  opener_outcomes_lock.unlock();
}

void reap_opener(void* raw) {
  opener_child* child = static_cast<opener_child*>(raw);
  int status = 0;
  pid_t rc;
  // An opener that becomes the browser runs on: once it has lasted the
  // grace time it counts as having worked, and is then only reaped.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(pelk_opener_grace_ms);
  bool reported = false;
  for (;;) {
    // Polls every 20 ms until the grace time is over, then blocks until the child exits. A result
    // of 0 means it is still running.
    rc = waitpid(child->pid, &status, reported ? 0 : WNOHANG);
    if (rc < 0 && errno == EINTR) continue;
    if (rc != 0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      report_opener(*child, true);
      reported = true;
    } else {
      sleep_ms(20);
    }
  }
  // status is valid only when waitpid() succeeded, so rc is tested first. A failing exit after the
  // grace time is neither logged nor reported, since success was already queued.
  const bool failed = rc < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  if (failed && !reported) {
    pelk_fixed_text msg;
    msg.appendf("Error in pelk_http_fork(), the browser opener failed (status %d) for '", status);
    msg.append(child->url.c_str());
    msg.append("'.");
    library_log(msg.c_str(), LOG_ERROR);
  }
  if (!reported) report_opener(*child, !failed);
  delete child;
}

}  // namespace

// Returning 1 means only that the opener started; whether it worked arrives later as an outcome
// carrying the same ticket. The first ticket is 1.
int pelk_http_fork(const char* url, unsigned* ticket) {
  if (!url) {
    library_log("Error in pelk_http_fork(), NULL url.", LOG_ERROR);
    return 0;
  }
  std::string full;
  if (!strstr(url, "://")) full = "http://";
  full += url;
  {
    pelk_fixed_text msg;
    msg.append("pelk_http_fork() - '");
    msg.append(full.c_str());
    msg.append("'.");
    library_log(msg.c_str(), LOG_VERBOSE);
  }
  // The url goes to the opener as one argument; no shell sees it.
  char opener[] = "xdg-open";
  char* argv[] = {opener, &full[0], nullptr};
  pid_t pid;
  int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    pelk_fixed_text msg;
    // posix_spawnp() returns its error number instead of setting errno.
    msg.appendf("Error in pelk_http_fork(), unable to start xdg-open: %s.", strerror(rc));
    library_log(msg.c_str(), LOG_ERROR);
    return 0;
  }
  const unsigned id = ++opener_tickets;
  // Set before the reaper starts, so the number is in place before its outcome can be queued.
  if (ticket) *ticket = id;
  // The opener is waited for off the main thread (it may take a while, or
  // as long as the browser runs); how it went is reported afterwards.
  opener_child* child = new (std::nothrow) opener_child{pid, id, full};
  // On success the reaper thread owns child and frees it; on failure it is still ours to free.
  if (!child || !pelk_thread_create("url reaper", reap_opener, child)) {
    // Without a thread nobody waits for it: it stays a zombie until the
    // process ends, which beats blocking the window on a browser. It
    // started, so it counts as working.
    if (child) report_opener(*child, true);
    delete child;
  }
  return 1;
}

// Takes the oldest outcome first; with a null pointer it is removed and discarded.
int pelk_http_fork_take_outcome(pelk_opener_outcome* outcome) {
  opener_outcomes_lock.lock();
  const bool any = !opener_outcomes.empty();
  if (any) {
    if (outcome) *outcome = std::move(opener_outcomes.front());
    opener_outcomes.pop_front();
  }
  opener_outcomes_lock.unlock();
  return any ? 1 : 0;
}

// Successes met on the way to a failure are thrown away, so a caller that needs them must use
// pelk_http_fork_take_outcome() instead.
int pelk_http_fork_take_failure(std::string* url) {
  pelk_opener_outcome o;
  while (pelk_http_fork_take_outcome(&o))
    if (!o.ok) {
      if (url) *url = o.url;
      return 1;
    }
  return 0;
}

// ---------------------------------------------------------------------------
// Mutex

pelk_mutex::pelk_mutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive: the thread holding the lock may take it again, and must unlock as many times as it
  // locked.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex_, &attr);
  pthread_mutexattr_destroy(&attr);
}
pelk_mutex::~pelk_mutex() { pthread_mutex_destroy(&mutex_); }
void pelk_mutex::lock() { pthread_mutex_lock(&mutex_); }
void pelk_mutex::unlock() { pthread_mutex_unlock(&mutex_); }
