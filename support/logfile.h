// A log file writer that tolerates re-entry: a write that starts while
// another write of the same object is still running (a signal handler, or
// a log line produced by the write path itself) is limited instead of
// recursing without end.
#pragma once

#include <atomic>

class pelk_signal_safe_logfile {
 public:
  // Nesting depth at which writes stop; the one below it reports once.
  static constexpr int max_depth = 26;

  pelk_signal_safe_logfile() = default;
  ~pelk_signal_safe_logfile() { close(); }
  pelk_signal_safe_logfile(const pelk_signal_safe_logfile&) = delete;
  pelk_signal_safe_logfile& operator=(const pelk_signal_safe_logfile&) = delete;

  // Opens (creating when missing) and empties the file, so each run's log
  // holds that run only. Refuses symbolic links and files
  // that are not regular files owned by this user, because the automatic
  // log lives in world-writable directories. 1 opened, 0 not.
  int open(const char* file_name);
  // Writes to the process's standard output. 0 when there is none.
  int open_stdout();
  // 1 written whole, 0 otherwise. A null text writes "(null)".
  int write(const char* text);
  int write(const char* text, int length);
  // Decimal text of number, built without the C library's formatting.
  int write_int(long long number);
  void close();
  bool is_open() const { return fd_.load() >= 0; }

  // For tests of the limiter.
  void enter_for_test(int depth) { depth_ += depth; }

 private:
  std::atomic<int> fd_{-1};
  bool owns_fd_ = false;
  std::atomic<int> depth_{0};
  std::atomic<bool> write_failed_{false};
};
