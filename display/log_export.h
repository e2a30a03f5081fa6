// Saving the scrollback: its coloured runs written as an HTML page that
// keeps the colours, or as plain text. The file is written beside the
// chosen one under a temporary name and renamed over it only when every
// write, the flush and the close succeeded, so a failed save never leaves
// a cut or empty log in place of the old file. Output goes through one
// fixed buffer: memory stays flat however long the scrollback is.
#pragma once

#include <cstddef>

// The style class of a run: "white", "bred", "dgreen", ... or "bogus"
// (logged) for an unknown colour code. Blink and reverse are not exported.
const char* render_get_html_color(int code, int flags);

// The page's head, up to and with the line that opens its text, into out
// (zero-terminated); its length, or -1 when room is too small. date_line as
// for pelk_log_export::open.
int pelk_log_html_head(char* out, int room, const char* date_line);
// The lines that close the page.
extern const char pelk_log_html_foot[];
constexpr int pelk_log_html_foot_length = 28;

class pelk_log_export {
 public:
  enum { format_html = 0, format_text = 1 };

  pelk_log_export() = default;
  ~pelk_log_export() { abandon(); }
  pelk_log_export(const pelk_log_export&) = delete;
  pelk_log_export& operator=(const pelk_log_export&) = delete;

  // Creates the temporary file in the folder of path and, for HTML, writes
  // the page head; date_line is the title's date as ctime gives it (ending
  // in a newline). 1 on success, 0 when the file cannot be created.
  int open(const char* path, int format, const char* date_line);
  // One run, written whole whatever its length.
  void write_run(const char* text, size_t length, int code, int attributes);
  // The same for a run that comes in pieces: begin_run, its pieces in
  // order, end_run.
  void begin_run(int code, int attributes);
  void write_text(const char* text, size_t length);
  void end_run();
  // Writes the page foot, flushes, syncs, closes and renames over the
  // target. 1 on success; 0 leaves the target as it was.
  int commit();
  // Drops the temporary file (also done by the destructor).
  void abandon();

  bool failed() const { return failed_; }

 private:
  void put(const char* bytes, size_t length);
  void put(const char* text);
  void put_escaped(const char* text, size_t length);
  bool flush();

  static constexpr size_t buffer_size = 64 * 1024;
  int fd_ = -1;
  int format_ = format_html;
  bool failed_ = false;
  size_t used_ = 0;
  char target_[4096] = {0};
  char temp_[4096 + 16] = {0};
  char buffer_[buffer_size];
};
