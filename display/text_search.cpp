// The pattern (its fold table and the scan for its two rarest bytes, 16
// starts at a time) and the search over a buffer: the newest match first,
// then the older and newer ones, and the count, all in bounded steps.
#include "display/text_search.h"

#include <cstdio>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// How common a byte is in game text; the search looks for the needle's
// least common one, so that it stops at as few places as possible.
int commonness(unsigned char c, bool match_case) {
  static const char by_frequency[] = " etaoinshrdlcumwfgypbvkjxqz";
  unsigned char lower = (c >= 'A' && c <= 'Z') ? (unsigned char)(c - 'A' + 'a') : c;
  const char* at = lower ? strchr(by_frequency, lower) : nullptr;
  if (!at) return c >= '0' && c <= '9' ? 2 : 0;
  int score = 40 - (int)(at - by_frequency);
  // Capitals are rarer than small letters when case matters.
  if (match_case && lower != c) score -= 14;
  return score;
}

}  // namespace

void pelk_search_pattern::set(const char* text, size_t length, bool match_case) {
  match_case_ = match_case;
  if (!text) length = 0;
  if (length > max_length) length = max_length;
  for (int c = 0; c < 256; c++)
    fold_[c] = (unsigned char)(!match_case && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  length_ = length;
  for (size_t i = 0; i < length; i++) needle_[i] = fold_[(unsigned char)text[i]];
  if (length == 0) return;
  // The rarest byte, then the rarest at another place (the same when the
  // needle has one byte).
  int best[2] = {1 << 30, 1 << 30};
  anchor_[0] = anchor_[1] = 0;
  for (size_t i = 0; i < length; i++) {
    const int score = commonness((unsigned char)text[i], match_case);
    if (score < best[0]) {
      best[1] = best[0];
      anchor_[1] = anchor_[0];
      best[0] = score;
      anchor_[0] = i;
    } else if (score < best[1]) {
      best[1] = score;
      anchor_[1] = i;
    }
  }
  if (length == 1) anchor_[1] = anchor_[0];
  for (int k = 0; k < 2; k++) {
    const unsigned char c = needle_[anchor_[k]];
    anchor_low_[k] = anchor_high_[k] = c;
    if (!match_case && c >= 'a' && c <= 'z') anchor_high_[k] = (unsigned char)(c - 'a' + 'A');
  }
}

size_t pelk_search_pattern::next_candidate(const unsigned char* p, size_t s, size_t last) const {
  const size_t a = anchor_[0], b = anchor_[1];
  const size_t reach = (a > b ? a : b) + 16;  // bytes a vector step reads past s
#ifdef __SSE2__
  const __m128i low_a = _mm_set1_epi8((char)anchor_low_[0]);
  const __m128i high_a = _mm_set1_epi8((char)anchor_high_[0]);
  const __m128i low_b = _mm_set1_epi8((char)anchor_low_[1]);
  const __m128i high_b = _mm_set1_epi8((char)anchor_high_[1]);
  // 16 starts at a time: both anchor bytes must fit.
  for (; s <= last && s + reach <= last + length_; s += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + s + a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + s + b));
    const __m128i fit_a = _mm_or_si128(_mm_cmpeq_epi8(va, low_a), _mm_cmpeq_epi8(va, high_a));
    const __m128i fit_b = _mm_or_si128(_mm_cmpeq_epi8(vb, low_b), _mm_cmpeq_epi8(vb, high_b));
    const unsigned mask = (unsigned)_mm_movemask_epi8(_mm_and_si128(fit_a, fit_b));
    if (mask) {
      const size_t at = s + (size_t)__builtin_ctz(mask);
      return at <= last ? at : last + 1;
    }
  }
#else
  (void)reach;
#endif
  for (; s <= last; s++) {
    const unsigned char ca = p[s + a], cb = p[s + b];
    if ((ca == anchor_low_[0] || ca == anchor_high_[0]) &&
        (cb == anchor_low_[1] || cb == anchor_high_[1]))
      return s;
  }
  return last + 1;
}

// --- the search -------------------------------------------------------------------

void pelk_text_search::set_query(const std::string& text, bool match_case) {
  pattern_.set(text.data(), text.size(), match_case);
  if (has_current()) moves_++;
  current_ = {none, none};
  counted_ = counting_ = false;
  total_ = newer_ = 0;
  find_ = find_none;
  if (!pattern_.empty()) restart();
}

void pelk_text_search::restart() {
  if (has_current()) moves_++;
  current_ = {none, none};
  find_ = find_older;
  find_cursor_ = pelk_search_scan::text_end(buffer_);
  restart_count();
}

void pelk_text_search::restart_count() {
  counting_ = true;
  counted_ = false;
  total_ = newer_ = 0;
  count_top_ = count_high_ = count_cursor_ = count_low_ = pelk_search_scan::text_end(buffer_);
}

void pelk_text_search::older() {
  if (!has_current() || find_ != find_none) return;
  find_ = find_older;
  find_cursor_ = current_.start;
}

void pelk_text_search::newer() {
  if (!has_current() || find_ != find_none) return;
  find_ = find_newer;
  find_cursor_ = current_.start + 1;
}

bool pelk_text_search::step(size_t bytes) {
  if (pattern_.empty()) return false;
  const uint64_t begin = pelk_search_scan::text_begin(buffer_);
  // The current match went with the oldest text: start from the newest.
  if (has_current() && current_.start < begin) restart();
  // Counted matches went with the oldest text: count again.
  else if ((counting_ || counted_) && begin > count_low_) restart_count();
  size_t budget = bytes;
  if (find_ != find_none && step_find(&budget)) return true;
  return step_count(&budget);
}

bool pelk_text_search::step_find(size_t* budget) {
  struct found_t {
    pelk_search_hit hit;
    bool any;
  } found{{none, none}, false};
  const uint64_t end = pelk_search_scan::text_end(buffer_);
  pelk_search_scan::stop at{};
  if (find_ == find_older) {
    at = pelk_search_scan::backward(
        buffer_, pattern_, find_cursor_, end, budget,
        [](void* c, const pelk_search_hit& hit) {
          // The segment's matches come in order: the last is the newest.
          static_cast<found_t*>(c)->hit = hit;
          static_cast<found_t*>(c)->any = true;
          return false;
        },
        &found);
  } else {
    at = pelk_search_scan::forward(
        buffer_, pattern_, find_cursor_, end, budget,
        [](void* c, const pelk_search_hit& hit) {
          found_t* f = static_cast<found_t*>(c);
          if (!f->any) f->hit = hit;
          f->any = true;
          return false;
        },
        &found);
  }
  if (found.any) {
    // newer_ counts the counted matches after the current one.
    auto is_counted = [&](const pelk_search_hit& h) {
      if (counted_ || h.end > count_top_) return h.end <= count_high_;
      return counting_ && h.start >= count_cursor_;
    };
    if (has_current()) {
      if (find_ == find_older && is_counted(current_)) newer_++;
      if (find_ == find_newer && is_counted(found.hit)) newer_--;
    }
    current_ = found.hit;
    moves_++;
    find_ = find_none;
    return false;
  }
  if (at.done) {
    find_ = find_none;
    return false;
  }
  find_cursor_ = at.cursor;
  return true;
}

bool pelk_text_search::step_count(size_t* budget) {
  struct tally {
    pelk_text_search* self;
    uint64_t after_end;  // only matches that end beyond it
  } t{this, 0};
  auto count = [](void* c, const pelk_search_hit& hit) {
    tally* t = static_cast<tally*>(c);
    if (hit.end <= t->after_end) return true;
    t->self->total_++;
    if (t->self->has_current() && hit.start > t->self->current_.start) t->self->newer_++;
    return true;
  };
  // Text appended since: its matches (also those that begin before it).
  const uint64_t end = pelk_search_scan::text_end(buffer_);
  if (end > count_high_) {
    const uint64_t from = pelk_search_scan::back_by(buffer_, count_high_, pattern_.length() - 1);
    size_t unlimited = SIZE_MAX;
    t.after_end = count_high_;
    pelk_search_scan::forward(buffer_, pattern_, from, end, &unlimited, count, &t);
    count_high_ = end;
    const size_t scanned = (size_t)(end - from);
    *budget = *budget > scanned ? *budget - scanned : 0;
  }
  if (!counting_) return false;
  t.after_end = 0;
  const pelk_search_scan::stop at =
      pelk_search_scan::backward(buffer_, pattern_, count_cursor_, count_top_, budget, count, &t);
  count_cursor_ = count_low_ = at.cursor;
  if (!at.done) return true;
  counting_ = false;
  counted_ = true;
  count_low_ = pelk_search_scan::text_begin(buffer_);
  return false;
}

std::string pelk_text_search::counter_text() const {
  if (pattern_.empty()) return std::string();
  if (!has_current()) return find_ == find_none ? "no match" : "";
  if (!counted_) return "";
  char text[64];
  snprintf(text, sizeof text, "%lld of %lld", newer_ + 1, total_);
  return text;
}
