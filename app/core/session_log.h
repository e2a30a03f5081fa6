// The running session log: every line the main scrollback shows, appended
// as it arrives to logs/NAME/YYYY-MM-DD.txt (or .html, in the page form of
// Save Logfile) under the configuration directory.
//
// Lines are copied into a batch that goes to the writer thread
// (session_log_writer.h) when it fills, when tick() finds it older than
// flush_interval_ms, and at send() or flush(); the writer formats it and
// writes it at the end of the text, an HTML page with its closing lines in
// the same call, so the file is a whole page after every write. A write
// the system cut short (the process killed between two pages of it, a
// power loss) is mended when the file is next opened: the torn tail goes
// back to the last whole line. A day file is never rewritten otherwise.
// Any failure stops logging with one message; the game goes on. Opening,
// mending, rotating and pruning stay on the main thread: they are rare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/core/session_log_writer.h"
#include "display/line_tap.h"

// What the log needs from around it.
class pelk_session_log_host {
 public:
  virtual ~pelk_session_log_host() = default;
  // One line of the program's own text for the scrollback. It may come
  // from inside a listener call, so the host shows it later (its next tick).
  virtual void log_message(const char* text) = 0;
};

// The clocks the log reads; tests pass their own.
class pelk_log_clock {
 public:
  virtual ~pelk_log_clock() = default;
  // Seconds since 1970 (local midnight is taken from it).
  virtual int64_t wall_seconds();
  // A steady millisecond count (when the buffer is due).
  virtual int64_t steady_ms();
};

// A character name as a folder name: letters, digits, '-' and '_' kept,
// every other byte '_', at most max_name bytes; "unknown" when empty.
constexpr int pelk_log_max_name = 32;
std::string pelk_log_folder_name(const char* name);

// How many bytes of an HTML log's tail are whole lines of its text: data
// holds the file's last bytes from a line start, or the whole file
// (at_start: the lines begin after the head). -1 when at_start and there is
// no head.
int64_t pelk_log_whole_html(const char* data, size_t length, bool at_start);

class pelk_session_log : public pelk_line_listener {
 public:
  enum { format_text = 0, format_html = 1 };
  static constexpr int64_t default_limit = int64_t(1) << 30;
  static constexpr int flush_interval_ms = 250;
  // What one write holds at most.
  static constexpr size_t write_size = pelk_log_writer::write_size;

  pelk_session_log(pelk_session_log_host& host, pelk_log_clock& clock);
  ~pelk_session_log() override;
  pelk_session_log(const pelk_session_log&) = delete;
  pelk_session_log& operator=(const pelk_session_log&) = delete;

  // The folder the character folders go in ("<configuration>/logs").
  void set_folder(const std::string& folder) { folder_ = folder; }
  // The most the folder may hold, in bytes (at least one day's file).
  void set_limit(int64_t bytes) { limit_ = bytes > 0 ? bytes : default_limit; }

  // What the settings say: on, the format, the character (null or empty
  // before login). Opens, switches or closes the file as needed; cheap when
  // nothing changed. After a failure logging stays off until retry().
  void configure(bool on, int format, const char* name);
  // The player asked for logging again after a failure.
  void retry() { stopped_ = false; }
  // From the frame's tick: sends the batch when it is due, and reports what
  // the writer did (a failure, the folder over its limit).
  void tick();
  // Sends the batch to the writer now, without waiting (disconnect).
  void send();
  // Sends the batch and waits until everything sent is in the file.
  void flush();
  // Ends the log for good: the line still open (a prompt) is written, then
  // the buffer; the file is closed.
  void finish(const pelk_shown_line* pending);

  bool active() const { return fd_ >= 0; }
  bool stopped() const { return stopped_; }
  // The current file ("" when none).
  const std::string& path() const { return path_; }

  pelk_log_writer& writer() { return writer_; }

  void line_shown(const pelk_shown_line& line) override;
  void line_hidden(const char* text, int length) override;

 private:
  struct colour_slot {
    uint32_t rgb = 0;
    int scheme = -1;  // -1: unused
    uint32_t colour = 0;
  };
  static constexpr int colour_cache = 256;
  uint32_t colour_of(uint32_t rgb, int scheme);
  bool open_file();
  void close_file();
  bool mend(int64_t size);
  bool pending() const { return !stage_.empty() || (batch_ && !batch_->empty()); }
  pelk_log_batch* stage();
  bool move_stage();
  void send_batch();
  void send_batch_only();
  bool check_writer();
  void account();
  void fail(const char* what, int error);
  void stop(const char* text);
  void count_folder();
  void prune();

  pelk_session_log_host& host_;
  pelk_log_clock& clock_;
  std::string folder_;
  int64_t limit_ = default_limit;

  // What the settings asked for last.
  bool on_ = false;
  int format_ = format_text;
  std::string raw_name_;
  std::string name_ = "unknown";  // as a folder name
  bool stopped_ = false;

  int fd_ = -1;
  int file_format_ = format_text;
  std::string path_;
  std::string file_owner_;  // the folder name the open file is in
  int64_t end_ = 0;         // where the text ends at open (the closing lines follow)
  int64_t next_midnight_ = 0;
  int64_t folder_bytes_ = 0;
  int64_t batched_since_ = 0;
  uint32_t missed_ = 0;  // lines not kept while the writer was behind
  colour_slot colours_[colour_cache];
  // Lines are recorded in the stage, a small buffer only this thread
  // touches: it stays in this core's cache. Written straight into a batch
  // that the writer's core had read, every line waited for that core.
  pelk_log_batch stage_;
  pelk_log_batch* batch_ = nullptr;  // being filled; null when none was free
  pelk_log_writer writer_;
};
