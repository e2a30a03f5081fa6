#include "app/core/session_log_writer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "display/ansi_palette.h"
#include "display/log_export.h"
#include "support/debug_log.h"

namespace {

// Room beside the text gathered for one write for the longest record:
// every byte escaped, every piece in the longest tag.
constexpr size_t line_room =
    (size_t)pelk_line_assembler::max_line * 5 + (size_t)pelk_line_assembler::max_pieces * 48 + 128;
// Past the end: tags are stored 32 bytes at a time, escaped text 16.
constexpr size_t slack = 64;
constexpr size_t out_size =
    pelk_log_writer::write_size + line_room + pelk_log_html_foot_length + slack;

char* put_entity(char* out, char c) {
  if (c == '<') memcpy(out, "&lt;", 4);
  else if (c == '>') memcpy(out, "&gt;", 4);
  else memcpy(out, "&amp;", 5);
  return out + (c == '&' ? 5 : 4);
}

// Whether a byte of word is '<', '>' or '&' (a zero byte after the xor).
template <typename word>
bool needs_escape(word v) {
  constexpr word ones = (word)0x0101010101010101ull, highs = (word)0x8080808080808080ull;
  const word lt = v ^ (word)(ones * '<'), gt = v ^ (word)(ones * '>'), amp = v ^ (word)(ones * '&');
  return (((lt - ones) & ~lt) | ((gt - ones) & ~gt) | ((amp - ones) & ~amp)) & highs;
}

// Copies n bytes of shown text to out, escaped for the page, in one pass;
// out may be written 16 bytes beyond what is copied.
char* copy_escaped(char* out, const char* p, size_t n) {
  const char* end = p + n;
#ifdef __SSE2__
  const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), amp = _mm_set1_epi8('&');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                                     _mm_cmpeq_epi8(v, amp));
    const unsigned mask = (unsigned)_mm_movemask_epi8(hit);
    if (!mask) {
      p += 16;
      out += 16;
      continue;
    }
    const int k = __builtin_ctz(mask);
    out = put_entity(out + k, p[k]);
    p += k + 1;
  }
#endif
  // The rest, under 16 bytes: two overlapping loads cover it in one step
  // when none of its bytes needs escaping.
  const size_t rest = (size_t)(end - p);
  if (rest >= 8) {
    uint64_t a, b;
    memcpy(&a, p, 8);
    memcpy(&b, end - 8, 8);
    if (!needs_escape(a) && !needs_escape(b)) {
      memcpy(out, &a, 8);
      memcpy(out + rest - 8, &b, 8);
      return out + rest;
    }
  } else if (rest >= 4) {
    uint32_t a, b;
    memcpy(&a, p, 4);
    memcpy(&b, end - 4, 4);
    if (!needs_escape(a) && !needs_escape(b)) {
      memcpy(out, &a, 4);
      memcpy(out + rest - 4, &b, 4);
      return out + rest;
    }
  }
  while (p < end) {
    const char c = *p++;
    if (c == '<' || c == '>' || c == '&') out = put_entity(out, c);
    else *out++ = c;
  }
  return out;
}

char* put(char* out, const char* bytes, size_t length) {
  memcpy(out, bytes, length);
  return out + length;
}

}  // namespace

pelk_log_batch::head* pelk_log_batch::begin(uint32_t kind, uint32_t text_length,
                                            uint32_t piece_count) {
  head* h = reinterpret_cast<head*>(data() + used_);
  h->kind = kind;
  h->length = text_length;
  h->piece_count = piece_count;
  h->spare = 0;
  used_ += record_size(h);
  return h;
}

bool pelk_log_batch::append(const pelk_log_batch& other) {
  if (other.used_ > capacity_ - used_) return false;
  memcpy(data() + used_, other.data(), other.used_);
  used_ += other.used_;
  return true;
}

size_t pelk_log_batch::record_size(const head* h) {
  const size_t text = h->kind == missed ? 0 : h->length;
  return sizeof(head) + sizeof(piece) * h->piece_count + ((text + 7) & ~(size_t)7);
}

pelk_log_writer::pelk_log_writer() : out_(new char[out_size]) {}

pelk_log_writer::~pelk_log_writer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void pelk_log_writer::attach(int fd, int format, int64_t end) {
  wait_idle();
  std::lock_guard<std::mutex> lock(mutex_);
  fd_ = fd;
  format_ = format == format_html ? format_html : format_text;
  end_ = end;
  error_.store(0, std::memory_order_release);
  if (fd < 0 || thread_.joinable()) return;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    // No thread, no log: the failure stops logging as a failed write would.
    error_.store(e.code().value() ? e.code().value() : EAGAIN, std::memory_order_release);
  }
}

pelk_log_batch* pelk_log_writer::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!free_.empty()) {
    pelk_log_batch* batch = free_.back();
    free_.pop_back();
    return batch;
  }
  if ((int)all_.size() >= max_batches) return nullptr;
  all_.emplace_back(new pelk_log_batch(batch_fill, stage_fill + pelk_log_batch::record_room));
  return all_.back().get();
}

void pelk_log_writer::give_back(pelk_log_batch* batch) {
  if (!batch) return;
  batch->clear();
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(batch);
}

void pelk_log_writer::send(pelk_log_batch* batch) {
  if (!batch) return;
  if (batch->empty()) {
    give_back(batch);
    return;
  }
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(batch);
    wake = asleep_;
    asleep_ = false;
  }
  if (wake) work_.notify_one();
}

void pelk_log_writer::wait_idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queue_.empty() && !busy_) return;
  urgent_ = true;
  asleep_ = false;
  work_.notify_one();
  done_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void pelk_log_writer::hold(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = on;
    if (!on) asleep_ = false;
  }
  work_.notify_one();
}

void pelk_log_writer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return quit_ || !held_; });
    if (queue_.empty() && !quit_) {
      // In a flood the writer looks again after poll_ms by its own clock:
      // waking it from the main thread for every batch cost that thread
      // more than the batch. Found empty, it sleeps until a batch comes.
      work_.wait_for(lock, std::chrono::milliseconds(poll_ms), [this] { return quit_ || urgent_; });
      if (queue_.empty() && !quit_) {
        asleep_ = true;
        work_.wait(lock, [this] { return quit_ || !asleep_; });
      }
    }
    if (queue_.empty()) {
      if (quit_) return;  // with nothing left to write
      continue;
    }
    urgent_ = false;
    pelk_log_batch* batch = queue_.front();
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    if (!error_.load(std::memory_order_relaxed) && fd_ >= 0) write_batch(*batch);
    batch->clear();
    lock.lock();
    free_.push_back(batch);
    if (!queue_.empty()) continue;
    // Text of several batches goes out in one write; what is left goes as
    // soon as nothing more is queued.
    if (out_used_) {
      lock.unlock();
      if (!error_.load(std::memory_order_relaxed) && fd_ >= 0) write_out(out_used_);
      out_used_ = 0;
      lock.lock();
      if (!queue_.empty()) continue;
    }
    busy_ = false;
    done_.notify_all();
  }
}

void pelk_log_writer::write_batch(const pelk_log_batch& batch) {
  const bool html = format_ == format_html;
  const char* p = batch.data();
  const char* const end = p + batch.used();
  char* out = out_.get() + out_used_;
  while (p < end) {
    if ((size_t)(out - out_.get()) >= write_size) {
      if (!write_out((size_t)(out - out_.get()))) return;
      out = out_.get();
    }
    const auto* h = reinterpret_cast<const pelk_log_batch::head*>(p);
    const auto* pieces = reinterpret_cast<const pelk_log_batch::piece*>(h + 1);
    const char* text = reinterpret_cast<const char*>(pieces + h->piece_count);
    p += pelk_log_batch::record_size(h);
    if (h->kind == pelk_log_batch::missed) {
      char line[128];
      const int n = snprintf(line, sizeof line,
                             html ? "<span class=\"missed\">[not logged: %u lines, the disk was "
                                    "too slow]</span>\n"
                                  : "[not logged: %u lines, the disk was too slow]\n",
                             (unsigned)h->length);
      if (n > 0 && (size_t)n < sizeof line) out = put(out, line, (size_t)n);
      continue;
    }
    if (h->kind == pelk_log_batch::hidden) {
      if (html) {
        out = put(out, "<span class=\"gagged\">", 21);
        out = copy_escaped(out, text, h->length);
        out = put(out, "</span>", 7);
      } else {
        out = put(out, "[gagged] ", 9);
        out = put(out, text, h->length);
      }
    } else if (!html) {
      out = put(out, text, h->length);
    } else {
      // The hot path of a page: the record fits in the room kept beside
      // the gathered text, so it is written without a check per piece.
      for (uint32_t i = 0; i < h->piece_count; i++) {
        const pelk_log_batch::piece& piece = pieces[i];
        const span_tag& tag = tag_for(piece.colour);
        memcpy(out, tag.text, 32);
        out += tag.length;
        out = copy_escaped(out, text, piece.length);
        text += piece.length;
        memcpy(out, "</span>", 8);
        out += 7;
      }
    }
    *out++ = '\n';
  }
  out_used_ = (size_t)(out - out_.get());
}

// One write of the gathered text at the end of the file, with the page's
// closing lines in the same call.
bool pelk_log_writer::write_out(size_t length) {
  out_used_ = 0;
  size_t n = length;
  if (format_ == format_html) {
    memcpy(out_.get() + length, pelk_log_html_foot, pelk_log_html_foot_length);
    n += pelk_log_html_foot_length;
  }
  if (!pelk_log_write_at(fd_, out_.get(), n, end_)) {
    const int error = errno ? errno : EIO;
    // A full disk may have taken part of the write: the file goes back to
    // its last whole state (cutting it frees the room its foot needs).
    if (ftruncate(fd_, (off_t)end_) != 0 ||
        (format_ == format_html &&
         !pelk_log_write_at(fd_, pelk_log_html_foot, pelk_log_html_foot_length, end_)))
      debug_log("session log: cannot restore the end of the day file (%s).\n", strerror(errno));
    error_.store(error, std::memory_order_release);
    return false;
  }
  end_ += (int64_t)length;
  written_.fetch_add((int64_t)length, std::memory_order_acq_rel);
  return true;
}

bool pelk_log_write_at(int fd, const char* bytes, size_t length, int64_t offset) {
  while (length > 0) {
    const ssize_t n = pwrite(fd, bytes, length, (off_t)offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += n;
    length -= (size_t)n;
    offset += n;
  }
  return true;
}

const char* pelk_log_class_name(int entry) {
  static const int codes[8] = {0x37, 0x31, 0x33, 0x32, 0x36, 0x34, 0x35, 0};
  static const int forms[3] = {ANSI_ATTR_DIM, 0, ANSI_ATTR_BRIGHT};
  if (entry < 0 || entry >= ansi_palette_size) return nullptr;
  return render_get_html_color(codes[entry / 3], forms[entry % 3]);
}

// The opening tag of a colour: a line has several and a session few
// colours, so the tags made are kept (by colour, one per slot).
const pelk_log_writer::span_tag& pelk_log_writer::tag_for(uint32_t colour) {
  span_tag& t = tags_[((colour * 2654435761u) >> 24) % tag_cache];
  if (t.length && t.colour == colour) return t;
  memset(t.text, 0, sizeof t.text);
  const char* style = pelk_log_class_name((int)(colour >> 24) - 1);
  const int n = style ? snprintf(t.text, sizeof t.text, "<span class=\"%s\">", style)
                      : snprintf(t.text, sizeof t.text, "<span style=\"color:#%06x\">",
                                 (unsigned)(colour & 0xffffff));
  t.length = n > 0 && n <= 32 ? n : 0;
  t.colour = colour;
  return t;
}
