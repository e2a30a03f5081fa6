// Laying the text out into display lines, and letting the oldest lines go
// when memory runs short.
//
// A line breaks where a byte brings its width to the client width or
// beyond: after the last space that still fitted, else before that byte;
// when not even its first byte fits it never breaks. Runs and appends do
// not matter for where lines break, only the bytes do, so layout walks the
// text once, keeping the state of the last line between appends.
#include <cstring>

#include "display/text_buffer.h"
#include "support/debug_log.h"

void pelk_text_buffer::reset_line_state() { state_ = line_state{}; }

bool pelk_text_buffer::start_line(uint32_t run, uint32_t offset) {
  if (!lines_.reserve(1)) return false;
  lines_.push_back({run, offset, 0});
  last_line_ = (int)(lines_.size() - 1);
  if (!scrolled_back_ && !top_anchored_) scroll_position_ = last_line_;
  return true;
}

bool pelk_text_buffer::layout_from(uint32_t run, uint32_t offset) {
  const int* w = metrics_.widths;
  const long long limit = client_width_;
  const bool wrap = wrap_enabled_ != 0;
  line_state& st = state_;
  for (size_t r = run_index(run); r < runs_.size(); r++, offset = 0) {
    const pelk_text_run x = runs_[r];
    const uint32_t number = runs_front_ + (uint32_t)r;
    uint32_t at = offset;
    while (at < x.length) {
      size_t k = 0;
      const unsigned char* p = reinterpret_cast<const unsigned char*>(store_.piece(x.pos + at, x.length - at, &k));
      for (size_t i = 0; i < k; i++, at++) {
        const unsigned char c = p[i];
        if (c == '\n') {
          lines_.back().hard_newline = 1;
          if (!start_line(number, at + 1)) return false;
          reset_line_state();
          continue;
        }
        const long long cw = w[c];
        long long width = st.width + cw;
        if (wrap && !st.unbreakable && width >= limit) {
          // This byte does not fit: break after the last space that did,
          // else before this byte; the new line may still be too wide.
          long long before = st.bytes;  // bytes of the line before this one
          if (st.has_space) {
            if (!start_line(st.after_space.run, st.after_space.offset)) return false;
            width = st.since_space_width + cw;
            before = st.since_space_bytes;
            st.has_space = false;
          }
          if (width >= limit) {
            if (before > 0) {
              if (!start_line(number, at)) return false;
              width = cw;
              before = 0;
            }
            if (width >= limit) st.unbreakable = true;
          }
          st.bytes = before;
          st.since_space_width = width - cw;
          st.since_space_bytes = before;
        }
        st.width = width;
        st.bytes++;
        if ((c == ' ' || c == '\t') && (width < limit || !wrap)) {
          st.has_space = true;
          st.after_space = {number, at + 1};
          st.since_space_width = 0;
          st.since_space_bytes = 0;
        } else {
          st.since_space_width += cw;
          st.since_space_bytes++;
        }
      }
    }
  }
  return true;
}

void pelk_text_buffer::relayout() {
  lock();
  for (;;) {
    last_line_ = 0;
    scroll_position_ = 0;
    reset_line_state();
    const bool had_lines = !lines_.empty();
    lines_.pop_back(lines_.size());  // keeps the blocks for the new lines
    if (!had_lines) break;  // line 0 is made by the first append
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
    size_t r = runs_.partition_point([&](const pelk_text_run& x) { return x.pos + x.length <= cut; });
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
    state_.bytes -= bytes;
    if (state_.has_space &&
        store_position(state_.after_space.run, state_.after_space.offset) <= store_position(start.run, start.offset)) {
      state_.has_space = false;
      state_.since_space_width = state_.width;
      state_.since_space_bytes = state_.bytes;
    }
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
    reset_line_state();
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
