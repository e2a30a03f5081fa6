// Sends the debug log to a fresh file for one scope so a test can read
// the lines it produced.
#pragma once

#include <string>

#include "support/debug_log.h"
#include "tests/support/test_dir.h"

// Captures don't nest: a second one closes the first one's file, and the first gets no further
// lines.
class log_capture {
 public:
  explicit log_capture(int level = 3) : saved_level_(debug_level) {
    // The old file has to be closed before the name changes and a new one is opened.
    if (is_debug_logfile_open()) pelk_client_debug_logfile_close();
    file_ = dir_ / "log.txt";
    pelk_client_set_debug_logfile_name(file_.c_str());
    pelk_client_try_open_debug_logfile();
    debug_level = level;
  }
  ~log_capture() {
    debug_level = saved_level_;
    // Members are destroyed after this body, so the log is closed before dir_ goes.
    if (is_debug_logfile_open()) pelk_client_debug_logfile_close();
  }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  std::string text() const { return read_file(file_); }
  bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }
  int count(const std::string& needle) const {
    std::string t = text();
    int n = 0;
    // Overlapping matches count: "aa" occurs twice in "aaa".
    for (size_t p = t.find(needle); p != std::string::npos; p = t.find(needle, p + 1)) ++n;
    return n;
  }

 private:
  test_dir dir_;
  std::string file_;
  int saved_level_;
};
