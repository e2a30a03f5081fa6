// Reading a buffer's stored text for a pattern: runs that follow each
// other in the store are read as one stretch of memory (up to the end of a
// store block), each stretch by the pattern's own scan, and a match that
// crosses from one stretch into the next is checked at their border.
#include <cstring>

#include "display/text_search.h"

namespace {

struct segment {
  const unsigned char* p;
  uint64_t pos;
  size_t n;
};

constexpr uint64_t block = pelk_text_store::block_bytes;

uint64_t run_end(const pelk_text_run& x) { return x.pos + x.length; }

// Index of the first run that ends after pos.
size_t first_run_ending_after(const pelk_text_buffer& b, uint64_t pos) {
  size_t low = 0, high = b.stored_run_count();
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (run_end(b.stored_run(mid)) <= pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

// Index of the first run that starts at or after pos.
size_t first_run_starting_from(const pelk_text_buffer& b, uint64_t pos) {
  size_t low = 0, high = b.stored_run_count();
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (b.stored_run(mid).pos < pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

const unsigned char* at(const pelk_text_buffer& b, uint64_t pos, size_t n) {
  size_t k = 0;
  return reinterpret_cast<const unsigned char*>(b.text_store().piece(pos, n, &k));
}

// The longest stretch of text in one piece of memory that starts at or
// after cursor; false when the text ends first.
bool segment_from(const pelk_text_buffer& b, uint64_t cursor, segment* s) {
  const size_t count = b.stored_run_count();
  size_t r = first_run_ending_after(b, cursor);
  if (r == count) return false;
  pelk_text_run x = b.stored_run(r);
  const uint64_t a = cursor > x.pos ? cursor : x.pos;
  const uint64_t block_end = (a / block + 1) * block;
  uint64_t e = run_end(x) < block_end ? run_end(x) : block_end;
  while (e == run_end(x) && e < block_end && r + 1 < count && b.stored_run(r + 1).pos == e) {
    x = b.stored_run(++r);
    e = run_end(x) < block_end ? run_end(x) : block_end;
  }
  *s = {at(b, a, (size_t)(e - a)), a, (size_t)(e - a)};
  return true;
}

// The longest stretch in one piece of memory that ends at or before
// cursor, as late as possible; false when no text lies below cursor.
bool segment_before(const pelk_text_buffer& b, uint64_t cursor, segment* s) {
  size_t r = first_run_starting_from(b, cursor);
  if (r == 0) return false;
  pelk_text_run x = b.stored_run(--r);
  const uint64_t e = cursor < run_end(x) ? cursor : run_end(x);
  const uint64_t block_start = (e - 1) / block * block;
  uint64_t a = x.pos > block_start ? x.pos : block_start;
  while (a == x.pos && a > block_start && r > 0 && run_end(b.stored_run(r - 1)) == a) {
    x = b.stored_run(--r);
    a = x.pos > block_start ? x.pos : block_start;
  }
  *s = {at(b, a, (size_t)(e - a)), a, (size_t)(e - a)};
  return true;
}

// Matches that start in s and go on past its end into the following text.
template <class F>
bool report_crossing(const pelk_text_buffer& b, const pelk_search_pattern& pattern,
                     const segment& s, uint64_t limit, F&& f) {
  const size_t m = pattern.length();
  if (m < 2) return true;
  unsigned char window[2 * pelk_search_pattern::max_length];
  uint64_t after[pelk_search_pattern::max_length];
  const size_t tail = s.n < m - 1 ? s.n : m - 1;
  memcpy(window, s.p + s.n - tail, tail);
  size_t got = 0;
  segment next{};
  for (uint64_t cursor = s.pos + s.n; got < m - 1 && segment_from(b, cursor, &next);) {
    for (size_t i = 0; i < next.n && got < m - 1 && next.pos + i < limit; i++) {
      window[tail + got] = next.p[i];
      after[got++] = next.pos + i;
    }
    if (next.pos + next.n >= limit) break;
    cursor = next.pos + next.n;
  }
  bool go = true;
  for (size_t j = 0; j < tail && j + m <= tail + got; j++) {
    if (!pattern.matches_at(window + j)) continue;
    const pelk_search_hit hit{s.pos + s.n - tail + j, after[j + m - 1 - tail] + 1};
    if (!f(hit)) go = false;
  }
  return go;
}

template <class F>
bool report_segment(const pelk_text_buffer& b, const pelk_search_pattern& pattern, const segment& s,
                    uint64_t limit, F&& f) {
  const size_t m = pattern.length();
  bool go = true;
  pattern.find_all(s.p, s.n, [&](size_t offset) {
    const pelk_search_hit hit{s.pos + offset, s.pos + offset + m};
    if (hit.end <= limit && !f(hit)) go = false;
  });
  if (!report_crossing(b, pattern, s, limit, f)) go = false;
  return go;
}

void spend(size_t* budget, size_t n) { *budget = *budget > n ? *budget - n : 0; }

}  // namespace

namespace pelk_search_scan {

uint64_t text_begin(const pelk_text_buffer& b) {
  return b.stored_run_count() ? b.stored_run(0).pos : b.text_store().end();
}

uint64_t text_end(const pelk_text_buffer& b) {
  const size_t n = b.stored_run_count();
  return n ? run_end(b.stored_run(n - 1)) : b.text_store().end();
}

uint64_t back_by(const pelk_text_buffer& b, uint64_t pos, size_t n) {
  segment s{};
  uint64_t cursor = pos;
  while (n > 0 && segment_before(b, cursor, &s)) {
    if (s.n >= n) return s.pos + s.n - n;
    n -= s.n;
    cursor = s.pos;
  }
  return cursor;
}

uint64_t forward_by(const pelk_text_buffer& b, uint64_t pos, size_t n) {
  segment s{};
  uint64_t cursor = pos;
  while (n > 0 && segment_from(b, cursor, &s)) {
    if (s.n >= n) return s.pos + n;
    n -= s.n;
    cursor = s.pos + s.n;
  }
  return n > 0 ? text_end(b) : cursor;
}

stop backward(const pelk_text_buffer& b, const pelk_search_pattern& pattern, uint64_t cursor,
              uint64_t limit, size_t* budget, report f, void* context) {
  segment s{};
  while (*budget > 0) {
    if (pattern.empty() || !segment_before(b, cursor, &s)) return {cursor, true};
    spend(budget, s.n);
    cursor = s.pos;
    const bool go = report_segment(b, pattern, s, limit,
                                   [&](const pelk_search_hit& hit) { return f(context, hit); });
    if (!go) break;
  }
  return {cursor, false};
}

stop forward(const pelk_text_buffer& b, const pelk_search_pattern& pattern, uint64_t cursor,
             uint64_t limit, size_t* budget, report f, void* context) {
  segment s{};
  while (*budget > 0) {
    if (pattern.empty() || !segment_from(b, cursor, &s) || s.pos + pattern.length() > limit)
      return {cursor, true};
    spend(budget, s.n);
    cursor = s.pos + s.n;
    const bool go = report_segment(b, pattern, s, limit,
                                   [&](const pelk_search_hit& hit) { return f(context, hit); });
    if (!go) break;
  }
  return {cursor, false};
}

}  // namespace pelk_search_scan
