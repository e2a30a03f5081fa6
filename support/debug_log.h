// The process-wide debug log every subsystem writes to.
//
// Callers test debug_level themselves before debug_log(); library_log()
// applies its own class rules. Both may be called from any thread: each call
// formats into its own buffer and ends in a single write, made under the
// log's lock so that closing or switching the file never meets a write.
#pragma once

#include <atomic>

// An int read and written without ordering: the updater thread reads the
// level that "//debuglevel" sets on the main thread.
class pelk_debug_level {
 public:
  explicit pelk_debug_level(int level) : level_(level) {}
  pelk_debug_level(const pelk_debug_level&) = delete;
  pelk_debug_level& operator=(const pelk_debug_level&) = delete;
  operator int() const { return level_.load(std::memory_order_relaxed); }
  int operator=(int level) {
    level_.store(level, std::memory_order_relaxed);
    return level;
  }

 private:
  std::atomic<int> level_;
};

// 0 silent, 1 errors, 2 warnings and traces, 3 verbose. Changed only by the
// "//debuglevel" command.
extern pelk_debug_level debug_level;

// Log classes (a bit set) for library_log.
enum pelk_log_class {
  LOG_STARTUP_FAILURE = 1,
  LOG_USAGE = 2,
  LOG_ERROR = 4,
  LOG_BUCKET = 8,
  LOG_WARNING = 16,
  LOG_TLS_WARNING = 64,
  LOG_TLS_WARNING2 = 128,
  LOG_VERBOSE = 256,
};

// Bytes one log file holds; the line that would pass it is replaced by a
// last line saying so, and nothing more is written until the file reopens.
constexpr long long debug_log_size_limit = 10LL * 1024 * 1024;

// printf-style, at most 10,240 bytes per call, no newline added. Past the
// third identical whole line in a row the rest are counted, not written:
// "last message repeated N times" follows when a different line comes or the
// file closes.
// Returns 1 when written or counted, 0 otherwise.
int debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes text + "\n" subject to the enabled flag, the suppressed classes and
// debug_level (class 256 only at level 3).
void library_log(const char* text, int log_class);

// 1 when library_log would write a line of this class now.
int library_log_would_write(int log_class);

void library_log_set_enabled(int enabled);
void library_log_set_suppressed(int mask);

// The log file opens lazily with the first line written: the explicit name
// when set; else the automatic name in the first temporary directory
// (pelk_temp_directories) where it opens, which then becomes the explicit
// name; else standard output. A failed open turns logging off until a name
// is set again. The file is emptied when it opens, and
// refused when it is a symbolic link or belongs to another user.

// Both refused (0, with a log line) while a file is open; otherwise clear
// both names and the failed flag, store the new name and return 1. A null
// name clears only.
int pelk_client_set_autoopen_debug_logfile_name(const char* name);
int pelk_client_set_debug_logfile_name(const char* name);
// Opens now; 1 when a file (or standard output) is open afterwards.
int pelk_client_try_open_debug_logfile();
// Closes the file and clears both names; 0 with a log line when none open.
int pelk_client_debug_logfile_close();
// Writes the count of repeated lines that no later line has written yet;
// the program calls it as it exits, where the log is not closed.
void debug_log_flush_repeats();
int is_debug_logfile_open();
// Runs the lazy open first; null when no explicit name is set.
const char* get_debug_logfile_name();
const char* get_autoopen_debug_logfile_name();
// Runs the lazy open first; 1 when logging is off because the open failed.
int debug_logfile_failed();
