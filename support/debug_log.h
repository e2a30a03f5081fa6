// The process-wide debug log every subsystem writes to.
//
// Callers test debug_level themselves before debug_log(); library_log()
// applies its own class rules. Both may be called from any thread: each call
// formats into its own buffer and ends in a single write.
#pragma once

// 0 silent, 1 errors, 2 warnings and traces, 3 verbose. Changed only by the
// "//debuglevel" command.
extern int debug_level;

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

// printf-style, at most 10,240 bytes per call, no newline added.
// Returns 1 when written, 0 otherwise.
int debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes text + "\n" subject to the enabled flag, the suppressed classes and
// debug_level (class 256 only at level 3).
void library_log(const char* text, int log_class);

// 1 when library_log would write a line of this class now.
int library_log_would_write(int log_class);

void library_log_set_enabled(int enabled);
void library_log_set_suppressed(int mask);

int pelk_client_set_autoopen_debug_logfile_name(const char* name);
int pelk_client_set_debug_logfile_name(const char* name);
int pelk_client_try_open_debug_logfile();
int pelk_client_debug_logfile_close();
int is_debug_logfile_open();
const char* get_debug_logfile_name();
const char* get_autoopen_debug_logfile_name();
int debug_logfile_failed();
