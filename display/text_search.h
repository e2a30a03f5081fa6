// Finding text in a scrollback. The search reads the buffer's one stored
// copy of the text (display/text_store.h) run by run, so a match across a
// soft wrap is found (wrapping adds no bytes) and nothing is copied. Matches
// are named by the store position of their first byte, which never moves
// while the text is kept, so appends and releases of old text do not
// disturb the current match.
//
// The work is done in bounded steps (step()), newest text first, so that a
// window can search a million lines without blocking a frame: the owner
// calls step() until it returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "display/text_buffer.h"

// What to look for: bytes compared exactly, or with ASCII letters folded.
class pelk_search_pattern {
 public:
  static constexpr size_t max_length = 255;

  // An empty text clears the pattern; a longer one is cut to max_length.
  void set(const char* text, size_t length, bool match_case);
  size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool match_case() const { return match_case_; }
  // Whether the length() bytes at p match.
  bool matches_at(const unsigned char* p) const {
    for (size_t i = 0; i < length_; i++)
      if (fold_[p[i]] != needle_[i]) return false;
    return true;
  }
  // Calls f(offset) for each match lying wholly in p[0..n), in order.
  template <class F>
  void find_all(const unsigned char* p, size_t n, F&& f) const;

 private:
  // The first start at or after s (and at most last) where both anchor
  // bytes fit; last + 1 when there is none.
  size_t next_candidate(const unsigned char* p, size_t s, size_t last) const;

  unsigned char needle_[max_length] = {};
  unsigned char fold_[256] = {};
  size_t length_ = 0;
  // The needle's two rarest bytes, which the scan looks for, in both cases
  // when case does not matter.
  size_t anchor_[2] = {};
  unsigned char anchor_low_[2] = {}, anchor_high_[2] = {};
  bool match_case_ = false;
};

template <class F>
void pelk_search_pattern::find_all(const unsigned char* p, size_t n, F&& f) const {
  if (length_ == 0 || n < length_) return;
  const size_t last = n - length_;  // last offset a match may start at
  for (size_t s = next_candidate(p, 0, last); s <= last; s = next_candidate(p, s + 1, last))
    if (matches_at(p + s)) f(s);
}

// A match: store positions of its first byte and one past its last.
struct pelk_search_hit {
  uint64_t start;
  uint64_t end;
};

// One search over one buffer: the current match, its place counted from
// the newest ("3 of 17") and the number of matches.
class pelk_text_search {
 public:
  static constexpr uint64_t none = UINT64_MAX;
  // Bytes one step scans at most.
  static constexpr size_t default_step_bytes = 1 << 20;

  explicit pelk_text_search(const pelk_text_buffer& buffer) : buffer_(buffer) {}

  // A new pattern: the newest match is looked for, then the matches
  // counted. An empty text ends the search.
  void set_query(const std::string& text, bool match_case);
  // Moves to the next older (newer) match, found in later steps; stays
  // when there is none.
  void older();
  void newer();
  // Scans at most about bytes further; true while work remains. It also
  // takes in text appended and notices text released since the last step.
  bool step(size_t bytes = default_step_bytes);
  // Forgets the pattern and the matches.
  void clear() { set_query(std::string(), pattern_.match_case()); }

  bool active() const { return !pattern_.empty(); }
  const pelk_search_pattern& pattern() const { return pattern_; }
  // The current match (start none while there is none).
  pelk_search_hit current() const { return current_; }
  bool has_current() const { return current_.start != none; }
  // 1 for the newest match; 0 while unknown.
  long long index() const { return counted_ ? newer_ + 1 : 0; }
  long long total() const { return total_; }
  // Whether the matches are all counted, and the newest one looked for.
  bool counted() const { return counted_; }
  bool finding() const { return find_ != find_none; }
  // "3 of 17", "no match", or "" (no pattern or still searching).
  std::string counter_text() const;
  // Times the current match moved (a new one to show).
  long long moves() const { return moves_; }

  // Calls f(hit) for each match that shows in display lines first..last
  // (also the parts of one that starts or ends beyond them), in order.
  template <class F>
  void for_each_visible(int first, int last, F&& f) const;

 private:
  enum find_kind { find_none, find_older, find_newer };

  // Looks for the newest match again, and counts again.
  void restart();
  void restart_count();
  bool step_find(size_t* budget);
  bool step_count(size_t* budget);

  const pelk_text_buffer& buffer_;
  pelk_search_pattern pattern_;
  pelk_search_hit current_{none, none};
  find_kind find_ = find_none;
  uint64_t find_cursor_ = 0;
  // Counting: the scan goes down from count_top_ to the oldest text
  // (count_cursor_ so far, count_low_ the lowest counted); text appended
  // since is counted up to count_high_.
  bool counted_ = false;
  bool counting_ = false;
  uint64_t count_cursor_ = 0;
  uint64_t count_low_ = 0;
  uint64_t count_high_ = 0;
  uint64_t count_top_ = 0;  // the end of the text when counting began
  long long total_ = 0;
  long long newer_ = 0;  // counted matches that start after the current one
  long long moves_ = 0;
};

// The scans under the search, over the buffer's runs (text_search_scan.cpp).
namespace pelk_search_scan {
// Where a scan stopped: the position to go on from, and whether the text
// in its direction is done.
struct stop {
  uint64_t cursor;
  bool done;
};
// Called with each match; false ends the scan once the segment (at most
// one store block) it was found in is reported.
using report = bool (*)(void* context, const pelk_search_hit& hit);
// The matches that start below cursor and end at or before limit, a
// segment at a time from the newest, each segment's matches in order,
// until about *budget bytes were scanned (the budget is spent by them).
stop backward(const pelk_text_buffer& buffer, const pelk_search_pattern& pattern, uint64_t cursor,
              uint64_t limit, size_t* budget, report f, void* context);
// The matches that start at or after cursor and end at or before limit,
// in order.
stop forward(const pelk_text_buffer& buffer, const pelk_search_pattern& pattern, uint64_t cursor,
             uint64_t limit, size_t* budget, report f, void* context);
// The store position of the first byte of the text, and one past its last.
uint64_t text_begin(const pelk_text_buffer& buffer);
uint64_t text_end(const pelk_text_buffer& buffer);
// The position n bytes of text before pos (the first byte when fewer), and
// one past the n-th byte of text from pos (the end when fewer).
uint64_t back_by(const pelk_text_buffer& buffer, uint64_t pos, size_t n);
uint64_t forward_by(const pelk_text_buffer& buffer, uint64_t pos, size_t n);
}  // namespace pelk_search_scan

template <class F>
void pelk_text_search::for_each_visible(int first, int last, F&& f) const {
  if (pattern_.empty() || first > last) return;
  uint64_t from = buffer_.line_store_position(first < 0 ? 0 : first);
  if (from == pelk_text_store_user::nothing) return;
  from = pelk_search_scan::back_by(buffer_, from, pattern_.length() - 1);
  uint64_t to = buffer_.line_store_position(last + 1);
  if (to == pelk_text_store_user::nothing) to = pelk_search_scan::text_end(buffer_);
  size_t budget = SIZE_MAX;
  struct context {
    F* f;
    uint64_t to;
  } c{&f, to};
  // A match reaching past the last line still shows in it.
  pelk_search_scan::forward(
      buffer_, pattern_, from, pelk_search_scan::forward_by(buffer_, to, pattern_.length() - 1),
      &budget,
      [](void* p, const pelk_search_hit& hit) {
        context* c = static_cast<context*>(p);
        if (hit.start >= c->to) return false;
        (*c->f)(hit);
        return true;
      },
      &c);
}
