#include "support/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/fixed_text.h"
#include "support/logfile.h"
#include "support/platform.h"

pelk_debug_level debug_level(1);

namespace {

constexpr int log_line_capacity = 10240;
constexpr int name_capacity = 4096;
// A hostile stream can make one warning per few bytes received; past this
// the log stops with one last line instead of filling the disk.
constexpr long long log_size_limit = debug_log_size_limit;
// Identical lines in a row written as they come before the rest are counted,
// so that a short burst still reads as it happened.
constexpr int repeats_written = 3;

struct log_state {
  std::atomic<int> enabled{1};
  std::atomic<int> suppressed{0};
  std::atomic<int> open_failed{0};
  bool has_explicit = false;
  bool has_auto = false;
  char explicit_name[name_capacity] = {0};
  char auto_name[name_capacity] = {0};
  pelk_signal_safe_logfile file;
  // The last complete line written, how many times in a row it was written
  // and how many identical lines after those were counted instead.
  std::string last_line;
  int written_in_row = 0;
  long long repeats = 0;
  long long bytes_written = 0;
  bool full = false;
  // Guards the names and the lazy open; recursive because the open logs.
  pelk_mutex mutex;
};

log_state& state() {
  // Built on first use so logging works from other files' static
  // constructors, and never destroyed so it outlives their destructors.
  static log_state* s = new log_state();
  return *s;
}

class guard {
 public:
  explicit guard(pelk_mutex& m) : m_(m) { m_.lock(); }
  ~guard() { m_.unlock(); }

 private:
  pelk_mutex& m_;
};

// The file is emptied when it opens, so its counts start anew.
void reset_counts_locked(log_state& s) {
  s.last_line.clear();
  s.written_in_row = 0;
  s.repeats = 0;
  s.bytes_written = 0;
  s.full = false;
}

void write_repeats_locked(log_state& s) {
  if (s.repeats == 0) return;
  char line[64];
  int n = snprintf(line, sizeof line, "last message repeated %lld times\n", s.repeats);
  s.repeats = 0;
  s.bytes_written += n;
  s.file.write(line, n);
}

int write_line_locked(log_state& s, const char* text, int length) {
  if (s.full) return 0;
  bool whole_line = length > 0 && text[length - 1] == '\n';
  bool same = whole_line && s.last_line.size() == static_cast<size_t>(length) &&
              memcmp(s.last_line.data(), text, length) == 0;
  if (same && s.written_in_row >= repeats_written) {
    s.repeats++;
    return 1;
  }
  if (!same) write_repeats_locked(s);
  if (s.bytes_written + length > log_size_limit) {
    // Set first: the write below may log its own failure.
    s.full = true;
    char line[128];
    int n = snprintf(line, sizeof line,
                     "Debug log reached its size limit of %lld bytes; nothing more is written.\n",
                     log_size_limit);
    s.file.write(line, n);
    return 0;
  }
  if (same) {
    s.written_in_row++;
  } else if (whole_line) {
    s.last_line.assign(text, length);
    s.written_in_row = 1;
  } else {
    s.last_line.clear();
    s.written_in_row = 0;
  }
  s.bytes_written += length;
  return s.file.write(text, length);
}

void try_open_locked(log_state& s) {
  if (s.file.is_open()) {
    library_log("Error in pelk_client_try_open_debug_logfile(), logfile already open.", LOG_ERROR);
    return;
  }
  reset_counts_locked(s);
  pelk_fixed_text msg;
  if (s.has_explicit) {
    int ok = s.file.open(s.explicit_name);
    s.open_failed = !ok;
    msg.append(ok ? "pelk_client_try_open_debug_logfile() opened logfile '"
                  : "pelk_client_try_open_debug_logfile() failed to open logfile '");
    msg.append(s.explicit_name);
    msg.append("'");
    library_log(msg.c_str(), LOG_VERBOSE);
    return;
  }
  if (s.file.open_stdout()) {
    s.open_failed = 0;
    library_log("pelk_client_try_open_debug_logfile() - using STDOUT.", LOG_VERBOSE);
  } else {
    s.open_failed = 1;
    library_log("pelk_client_try_open_debug_logfile() - unable to use STDOUT for log data.",
                LOG_VERBOSE);
  }
}

void auto_open(log_state& s) {
  guard g(s.mutex);
  // Tested again under the mutex, since another thread may have finished the open, or failed at
  // it, while this one waited.
  if (s.file.is_open() || s.open_failed) return;
  if (s.has_explicit || !s.has_auto) {
    try_open_locked(s);
    return;
  }
  // Copy the name: each try overwrites the explicit name, not this one.
  std::string base(s.auto_name);
  for (const std::string& dir : pelk_temp_directories()) {
    std::string path = dir + base;
    // The terminator needs a byte as well, so the longest usable path has 4095 characters.
    if (path.size() >= name_capacity) continue;
    memcpy(s.explicit_name, path.c_str(), path.size() + 1);
    s.has_explicit = true;
    try_open_locked(s);
    if (s.file.is_open()) return;
  }
  // Needed when the loop made no attempt at all, because there was no directory or each path was
  // too long.
  s.open_failed = 1;
}

int set_name(const char* name, bool automatic, const char* refusal) {
  log_state& s = state();
  guard g(s.mutex);
  if (s.file.is_open()) {
    library_log(refusal, LOG_ERROR);
    return 0;
  }
  if (name && strlen(name) >= name_capacity) {
    library_log("Error in pelk_client_set_debug_logfile_name(), name too long.", LOG_ERROR);
    return 0;
  }
  // Reached only after the checks above, so a refused name leaves the earlier names in place.
  s.has_explicit = s.has_auto = false;
  s.explicit_name[0] = s.auto_name[0] = 0;
  // Lets the next log line try the open again, even when the name is null.
  s.open_failed = 0;
  if (name) {
    char* dest = automatic ? s.auto_name : s.explicit_name;
    memcpy(dest, name, strlen(name) + 1);
    (automatic ? s.has_auto : s.has_explicit) = true;
  }
  return 1;
}

}  // namespace

int debug_log(const char* format, ...) {
  if (!format) return 0;
  log_state& s = state();
  char buf[log_line_capacity];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  if (n >= static_cast<int>(sizeof buf)) n = static_cast<int>(sizeof buf) - 1;
  // The descriptor is used only under the lock: the main thread may close
  // the file ("//debugfilename") while another thread logs.
  guard g(s.mutex);
  if (!s.file.is_open()) {
    if (!s.open_failed) auto_open(s);
    if (s.open_failed || !s.file.is_open()) return 0;
  }
  return write_line_locked(s, buf, n);
}

int library_log_would_write(int log_class) {
  log_state& s = state();
  if (!s.enabled) return 0;
  // Read once, so both tests below use the same mask even if another thread changes it.
  int suppressed = s.suppressed;
  // A line is dropped only when all its class bits are suppressed; otherwise the remaining bits
  // decide. Class 260 (4 + 256) with mask 4 leaves 256 and needs level 3, while with mask 256 it
  // leaves 4 and needs only level 1.
  if (log_class != 0 && (log_class & suppressed) == log_class) return 0;
  int effective = log_class & ~suppressed;
  if (effective & LOG_VERBOSE) return debug_level >= 3;
  return debug_level >= 1;
}

void library_log(const char* text, int log_class) {
  if (!library_log_would_write(log_class)) return;
  debug_log("%s\n", text ? text : "(null)");
}

void library_log_set_enabled(int enabled) { state().enabled = enabled; }
void library_log_set_suppressed(int mask) { state().suppressed = mask; }

int pelk_client_set_autoopen_debug_logfile_name(const char* name) {
  return set_name(name, true,
                  "Error in pelk_client_set_autoopen_debug_logfile_name(), logfile already open.");
}

int pelk_client_set_debug_logfile_name(const char* name) {
  return set_name(name, false,
                  "Error in pelk_client_set_debug_logfile_name(), logfile already open.");
}

int pelk_client_try_open_debug_logfile() {
  log_state& s = state();
  guard g(s.mutex);
  try_open_locked(s);
  return s.file.is_open() ? 1 : 0;
}

void debug_log_flush_repeats() {
  log_state& s = state();
  guard g(s.mutex);
  if (s.file.is_open()) write_repeats_locked(s);
}

int pelk_client_debug_logfile_close() {
  log_state& s = state();
  guard g(s.mutex);
  if (!s.file.is_open()) {
    library_log("Error in pelk_client_debug_logfile_close(), no logfile open.", LOG_ERROR);
    return 0;
  }
  write_repeats_locked(s);
  s.file.close();
  reset_counts_locked(s);
  s.has_explicit = s.has_auto = false;
  s.explicit_name[0] = s.auto_name[0] = 0;
  s.open_failed = 0;
  return 1;
}

int is_debug_logfile_open() { return state().file.is_open() ? 1 : 0; }

const char* get_debug_logfile_name() {
  log_state& s = state();
  if (!s.file.is_open() && !s.open_failed) auto_open(s);
  // Points into the shared buffer, which later name changes overwrite. After an automatic open
  // that failed everywhere, it holds the last path tried.
  return s.has_explicit ? s.explicit_name : nullptr;
}

const char* get_autoopen_debug_logfile_name() {
  log_state& s = state();
  return s.has_auto ? s.auto_name : nullptr;
}

int debug_logfile_failed() {
  log_state& s = state();
  if (!s.file.is_open() && !s.open_failed) auto_open(s);
  return s.open_failed ? 1 : 0;
}
