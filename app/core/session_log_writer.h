// The session log's writer thread: it turns batches of shown lines into
// the day file's text (plain, or the page's HTML) and writes them at the
// end of the file, each write one call that ends with the page's closing
// lines, so the file is whole after every write.
//
// Why a thread: the formatting and the writes cost the window a tenth of
// its throughput in a flood, and a slow or hung disk (a network home, a
// dying drive) would stall the window for as long as one write takes. The
// main thread only copies each line into its own small stage, and the
// stage into a batch in one copy; in a flood the writer looks for batches
// by its own clock rather than being woken for each. The writer never
// calls the host or the toolkit, it only reports what it wrote and its
// first failure, which the main thread picks up.
//
// The queue is bounded: at most max_batches batches exist (allocated as
// the writer falls behind). With every one queued, take() gives none and
// the log counts the lines it could not keep.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "display/line_tap.h"

// Lines as the main thread recorded them, in the order shown. Each record:
// a head, then its pieces (HTML only), then its text, padded to 8 bytes.
class pelk_log_batch {
 public:
  enum kind : uint32_t { shown = 0, hidden = 1, missed = 2 };
  struct head {
    uint32_t kind;
    uint32_t length;       // text bytes (missed: the count of lines lost)
    uint32_t piece_count;  // pieces that follow (HTML only)
    uint32_t spare;        // keeps the records 8-byte aligned
  };
  struct piece {
    uint32_t length;
    // 0xRRGGBB, and above it the palette entry it came from plus one
    // (pelk_log_colour), 0 when none: an inline colour.
    uint32_t colour;
  };
  // Room beyond what a batch is filled to: the longest record.
  static constexpr size_t record_room = sizeof(head) +
                                        sizeof(piece) * pelk_line_assembler::max_pieces +
                                        pelk_line_assembler::max_line + 16;

  // Filled to fill bytes, with room bytes beyond for what comes last.
  explicit pelk_log_batch(size_t fill, size_t room = record_room)
      : fill_(fill), capacity_(fill + room), data_(new uint64_t[(fill + room) / 8 + 1]) {}

  // Room for a record of text_length bytes and piece_count pieces is always
  // there while !full(); the caller fills the pieces and the text.
  head* begin(uint32_t kind, uint32_t text_length, uint32_t piece_count);
  // Sets the text length of the last record begun (its text written).
  void set_length(head* h, uint32_t text_length) {
    used_ -= record_size(h);
    h->length = text_length;
    used_ += record_size(h);
  }
  bool full() const { return used_ >= fill_; }
  size_t capacity() const { return capacity_; }
  // Adds the records of other after these; false when they do not fit.
  bool append(const pelk_log_batch& other);
  bool empty() const { return used_ == 0; }
  size_t used() const { return used_; }
  void clear() { used_ = 0; }
  const char* data() const { return reinterpret_cast<const char*>(data_.get()); }
  char* data() { return reinterpret_cast<char*>(data_.get()); }

  static piece* pieces_of(head* h) { return reinterpret_cast<piece*>(h + 1); }
  static char* text_of(head* h) { return reinterpret_cast<char*>(pieces_of(h) + h->piece_count); }
  static size_t record_size(const head* h);

 private:
  size_t fill_;
  size_t capacity_;
  std::unique_ptr<uint64_t[]> data_;
  size_t used_ = 0;
};

// A piece's colour as a batch keeps it: rgb, and the palette entry it came
// from (0 to ansi_palette_size - 1; -1 none).
inline uint32_t pelk_log_colour(uint32_t rgb, int entry) {
  return (rgb & 0xffffff) | (uint32_t)(entry + 1) << 24;
}
// The style class of a palette entry, named as Save Logfile names it.
const char* pelk_log_class_name(int entry);

class pelk_log_writer {
 public:
  enum { format_text = 0, format_html = 1 };
  // What a batch the writer gets holds: the log's stage (a small buffer of
  // its own) is copied into one until it is full.
  static constexpr size_t batch_fill = 256 * 1024;
  static constexpr size_t stage_fill = 16 * 1024;
  static constexpr int max_batches = 32;
  // How often a writer in a flood looks for batches.
  static constexpr int poll_ms = 4;
  // What one write holds at most before the rest of a batch follows.
  static constexpr size_t write_size = 256 * 1024;

  pelk_log_writer();
  ~pelk_log_writer();
  pelk_log_writer(const pelk_log_writer&) = delete;
  pelk_log_writer& operator=(const pelk_log_writer&) = delete;

  // The file the next batches go to, its format and where its text ends
  // (the closing lines follow). Only while idle; -1 detaches.
  void attach(int fd, int format, int64_t end);
  // A free batch, or null when max_batches are queued (the disk is behind).
  pelk_log_batch* take();
  // Queues a batch (taken from take()) to be written in order; an empty one
  // goes back at once.
  void send(pelk_log_batch* batch);
  // Gives back a batch taken but not sent.
  void give_back(pelk_log_batch* batch);
  // Waits until every batch sent is written, or dropped after a failure.
  void wait_idle();

  // Tests: the writer takes no batch while held, as on a disk that hangs.
  void hold(bool on);

  // Bytes of text written since the last call.
  int64_t take_written() { return written_.exchange(0, std::memory_order_acq_rel); }
  // The errno of the first failed write (0: none). After one, batches are
  // dropped until the next attach. The file was put back to its last whole
  // state.
  int error() const { return error_.load(std::memory_order_acquire); }

 private:
  struct span_tag {
    uint32_t colour = 0;
    int length = 0;  // 0: unused
    char text[40] = {0};
  };
  static constexpr int tag_cache = 256;

  void run();
  void write_batch(const pelk_log_batch& batch);
  bool write_out(size_t length);
  const span_tag& tag_for(uint32_t colour);

  std::mutex mutex_;
  std::condition_variable work_;  // a batch was queued, or the writer should end
  std::condition_variable done_;  // the queue ran empty
  std::deque<pelk_log_batch*> queue_;
  std::vector<pelk_log_batch*> free_;
  std::vector<std::unique_ptr<pelk_log_batch>> all_;
  bool busy_ = false;    // writing a batch
  bool asleep_ = false;  // waiting for a batch: a send wakes it
  bool urgent_ = false;  // someone waits for the queue to empty
  bool held_ = false;
  bool quit_ = false;
  std::thread thread_;

  // The file, set while idle, then the writer's own.
  int fd_ = -1;
  int format_ = format_text;
  int64_t end_ = 0;
  std::atomic<int64_t> written_{0};
  std::atomic<int> error_{0};

  // Writer-only state.
  span_tag tags_[tag_cache];
  std::unique_ptr<char[]> out_;
  size_t out_used_ = 0;
};

// Writes all of bytes at offset of fd: false with errno set when the system
// refused or cut a write short (no room gives ENOSPC). The one way bytes
// reach a log file.
bool pelk_log_write_at(int fd, const char* bytes, size_t length, int64_t offset);
