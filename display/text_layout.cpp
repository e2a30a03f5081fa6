// Laying the text out into display lines, and letting the oldest lines go
// when memory runs short.
//
// A line breaks where a byte brings its width to the client width or
// beyond: after the last space that still fitted, else before that byte;
// when not even its first byte fits it never breaks. Runs and appends do
// not matter for where lines break, only the bytes do, so layout walks the
// text once, keeping the state of the last line between appends.
#include <cstring>

#include "display/byte_scan.h"
#include "display/text_buffer.h"
#include "support/debug_log.h"

namespace {

// The width lines break at: the wrap width where it is set and narrower.
int wrap_limit(int wrap_width, int client_width) {
  return wrap_width > 0 && wrap_width < client_width ? wrap_width : client_width;
}

}  // namespace

void pelk_text_buffer::set_stop_widths() {
  for (int c = 0; c < 256; c++) stop_widths_[c] = metrics_.widths[c];
  stop_widths_[(unsigned char)'\n'] += newline_width;
  stop_widths_nonnegative_ = true;
  for (int c = 0; c < 256; c++)
    if (metrics_.widths[c] < 0) stop_widths_nonnegative_ = false;
  printable_width_ = metrics_.widths[32] >= 0 ? metrics_.widths[32] : -1;
  for (int c = 33; c <= 126; c++)
    if (metrics_.widths[c] != printable_width_) printable_width_ = -1;
}

void pelk_text_buffer::reset_line_state(run_place start) {
  state_ = line_state{};
  state_.line_start = laid_;
  state_.start = start;
}

bool pelk_text_buffer::start_line(run_place start, long long count) {
  if (!lines_.reserve(1)) return false;
  lines_.push_back({start.run, start.offset, 0});
  last_line_ = (int)(lines_.size() - 1);
  if (!scrolled_back_ && !top_anchored_) scroll_position_ = last_line_;
  state_.start = start;
  state_.line_start = count;
  return true;
}

bool pelk_text_buffer::last_space(run_place from, long long n, run_place* after, long long* upto,
                                  long long* tail) const {
  const int* w = metrics_.widths;
  bool found = false;
  long long seen = 0;
  *tail = 0;
  for (size_t r = run_index(from.run); n > 0 && r < runs_.size(); r++, from.offset = 0) {
    const pelk_text_run& x = runs_[r];
    for (uint32_t off = from.offset; off < x.length && n > 0;) {
      size_t k = 0;
      const size_t want = x.length - off < (uint64_t)n ? x.length - off : (size_t)n;
      const unsigned char* t =
          reinterpret_cast<const unsigned char*>(store_.piece(x.pos + off, want, &k));
      for (size_t i = 0; i < k; i++) {
        if (t[i] == ' ' || t[i] == '\t') {
          found = true;
          *after = {runs_front_ + (uint32_t)r, off + (uint32_t)i + 1};
          *upto = seen + (long long)i + 1;
          *tail = 0;
        } else {
          *tail += w[t[i]];
        }
      }
      off += (uint32_t)k;
      n -= (long long)k;
      seen += (long long)k;
    }
  }
  return found;
}

bool pelk_text_buffer::layout_from(uint32_t run, uint32_t offset) {
  const int* w = metrics_.widths;
  const long long* stop = stop_widths_;
  const long long limit = wrap_limit(wrap_width_, client_width_);
  const bool wrap = wrap_enabled_ != 0;
  line_state& st = state_;
  for (size_t r = run_index(run); r < runs_.size(); r++, offset = 0) {
    const pelk_text_run x = runs_[r];
    const uint32_t number = runs_front_ + (uint32_t)r;
    for (uint32_t at = offset; at < x.length;) {
      size_t k = 0;
      const unsigned char* const p =
          reinterpret_cast<const unsigned char*>(store_.piece(x.pos + at, x.length - at, &k));
      const unsigned char* const end = p + k;
      const long long base = laid_;
      const unsigned char* q = p;
      long long width = st.width;
      bool ok = true;
      while (q < end) {
        unsigned c;
        if (!wrap || st.unbreakable) {
          // Only a newline can end this line: no widths to add up.
          q = static_cast<const unsigned char*>(memchr(q, '\n', (size_t)(end - q)));
          if (!q) {
            q = end;
            break;
          }
          c = '\n';
        } else {
          // Bytes that fit change nothing but the width (a newline counts
          // as too wide to pass). With a font whose printable characters
          // are one width (the usual one for game text), a run of them is
          // found 16 bytes at a time and fits as a whole or not at all.
          if (printable_width_ >= 0) {
            const size_t k = display_run_length(q, (size_t)(end - q), 32, 126);
            if (k > 0 && width + (long long)k * printable_width_ < limit) {
              width += (long long)k * printable_width_;
              q += k;
              if (q == end) break;
            }
          }
          // Eight at a time while they all fit: with no negative width,
          // when the sum fits every prefix of it does.
          if (stop_widths_nonnegative_)
            while (end - q >= 8) {
              const long long s = stop[q[0]] + stop[q[1]] + stop[q[2]] + stop[q[3]] + stop[q[4]] +
                                  stop[q[5]] + stop[q[6]] + stop[q[7]];
              if (width + s >= limit) break;
              width += s;
              q += 8;
            }
          if (q == end) break;
          for (;;) {
            c = *q;
            width += stop[c];
            if (width >= limit) break;
            if (++q == end) break;
          }
          if (q == end) break;
        }
        const long long here = base + (q - p);
        if (c == '\n') {
          lines_.back().hard_newline = 1;
          if (!(ok = start_line({number, at + (uint32_t)(q - p) + 1}, here + 1))) break;
          q++;
          width = 0;
          st.unbreakable = false;
          continue;
        }
        // This byte does not fit: break after the last space of the line
        // (everything before this byte fitted), else before this byte; the
        // new line may still be too wide.
        run_place after{};
        long long upto = 0, tail = 0;
        if (last_space(st.start, here - st.line_start, &after, &upto, &tail)) {
          if (!(ok = start_line(after, st.line_start + upto))) break;
          width = tail + w[c];
        }
        if (width >= limit) {
          if (here > st.line_start) {
            if (!(ok = start_line({number, at + (uint32_t)(q - p)}, here))) break;
            width = w[c];
          }
          if (width >= limit) st.unbreakable = true;
        }
        q++;
      }
      st.width = width;
      laid_ += q - p;
      if (!ok) return false;
      at += (uint32_t)k;
    }
  }
  return true;
}

int pelk_text_buffer::set_wrap_width(int width) {
  width = width > 0 ? width : 0;
  if (width == wrap_width_) return 0;
  const int before = wrap_limit(wrap_width_, client_width_);
  wrap_width_ = width;
  if (wrap_limit(width, client_width_) == before) return 0;
  relayout();
  return 1;
}

void pelk_text_buffer::relayout() {
  lock();
  for (;;) {
    last_line_ = 0;
    scroll_position_ = 0;
    reset_line_state({runs_front_, front_skip_});
    const bool had_lines = !lines_.empty();
    lines_.pop_back(lines_.size());  // keeps the blocks for the new lines
    if (!had_lines) break;           // line 0 is made by the first append
    if (lines_.reserve(1)) {
      lines_.push_back({runs_front_, front_skip_, 0});
      if (layout_from(runs_front_, front_skip_)) break;
    }
    // Out of memory half way: the rest of the text is on the last line, so
    // the buffer is whole; release the oldest text and lay out again.
    if (!store_.release_oldest()) {
      if (lines_.empty() && reserve_lines(1)) lines_.push_back({runs_front_, front_skip_, 0});
      break;
    }
  }
  lines_.shrink();
  display_blocks_trim();
  unlock();
}

uint64_t pelk_text_buffer::oldest_text() const {
  if (runs_.empty()) return nothing;
  return runs_[0].pos + front_skip_;
}

void pelk_text_buffer::release_text_before(uint64_t cut) {
  if (runs_.empty()) return;
  lock();
  // The first line starting at or after cut becomes line 0; when every line
  // starts before cut, the last line loses its head.
  const size_t count = lines_.size();
  size_t first = lines_.partition_point(
      [&](const pelk_textctrl_line& line) { return store_position(line.run, line.offset) < cut; });
  if (count == 0 || first == 0) {
    unlock();
    return;
  }
  run_place start;
  size_t dropped;
  if (first < count) {
    start = {lines_[first].run, lines_[first].offset};
    dropped = first;
  } else {
    size_t r =
        runs_.partition_point([&](const pelk_text_run& x) { return x.pos + x.length <= cut; });
    if (r == runs_.size()) {
      start = {runs_end(), 0};
    } else {
      const pelk_text_run& x = runs_[r];
      start = {runs_front_ + (uint32_t)r, cut > x.pos ? (uint32_t)(cut - x.pos) : 0};
    }
    dropped = count - 1;
    // The running state of the last line loses what went.
    const pelk_textctrl_line& last = lines_[count - 1];
    long long width = 0;
    const long long bytes = bytes_between({last.run, last.offset}, start);
    walk(last.run, last.offset, bytes, [&](const char* text, int n, uint32_t) {
      for (int i = 0; i < n; i++) width += metrics_.widths[(unsigned char)text[i]];
    });
    state_.width -= width;
    state_.line_start += bytes;
    state_.start = start;
  }
  lines_.pop_front(dropped);
  lines_[0].run = start.run;
  lines_[0].offset = start.offset;
  const size_t gone = run_index(start.run);
  runs_.pop_front(gone);
  runs_front_ += (uint32_t)gone;
  front_skip_ = runs_.empty() ? 0 : start.offset;
  if (runs_.empty()) {
    lines_[0].run = runs_front_;
    lines_[0].offset = 0;
    reset_line_state({runs_front_, 0});
  }
  const int n = (int)dropped;
  last_line_ -= n;
  scroll_position_ = scroll_position_ > n ? scroll_position_ - n : 0;
  for (pelk_text_position* p : {&anchor_, &drag_end_, &selection_start_, &selection_end_}) {
    p->line -= n;
    if (p->line < 0) *p = {0, 0};
  }
  unlock();
  if (n > 0 && owner_) owner_->lines_released(n);
}
