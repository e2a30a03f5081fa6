#include "input/automation/trigger_stage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether eight bytes are all plain text (32..126): no byte below 32 and
// none at 127 or above.
bool plain8(const char* p) {
  uint64_t w;
  memcpy(&w, p, sizeof(w));
  const uint64_t ones = 0x0101010101010101u;
  const uint64_t high = 0x8080808080808080u;
  const uint64_t below = (w - 32 * ones) & ~w & high;
  const uint64_t above = ((w + ones) | w) & high;
  return (below | above) == 0;
}

// The end of the run of plain text from at: the first byte below 32 or at
// 127 or above, else length. Sixteen bytes a step, the rest eight and one.
int plain_run_end(const char* raw, int at, int length) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(32);
  const __m128i del = _mm_set1_epi8(127);
  while (at + 16 <= length) {
    // Signed bytes: those at 128 and above are negative, so below 32 too.
    const __m128i v = _mm_loadu_si128((const __m128i*)(raw + at));
    const __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));
    const unsigned mask = (unsigned)_mm_movemask_epi8(bad);
    if (mask) return at + __builtin_ctz(mask);
    at += 16;
  }
#endif
  while (at + 8 <= length && plain8(raw + at)) at += 8;
  while (at < length && (unsigned char)raw[at] >= 32 && (unsigned char)raw[at] <= 126) ++at;
  return at;
}

// Bytes the display shows (and the judged text counts).
bool shown_byte(unsigned char c) { return (c >= 28 && c <= 126) || c == '\t' || c >= 128; }

// The end of the run of shown bytes (shown_byte) from at, at most limit.
int shown_run_end(const char* raw, int at, int limit) {
#if defined(__SSE2__)
  const __m128i control = _mm_set1_epi8(28);
  const __m128i minus = _mm_set1_epi8(-1);
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i del = _mm_set1_epi8(127);
  while (at + 16 <= limit) {
    // Signed bytes: those at 128 and above (shown) are negative.
    const __m128i v = _mm_loadu_si128((const __m128i*)(raw + at));
    const __m128i low = _mm_and_si128(_mm_cmplt_epi8(v, control), _mm_cmpgt_epi8(v, minus));
    const __m128i bad =
        _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(v, tab), low), _mm_cmpeq_epi8(v, del));
    const unsigned mask = (unsigned)_mm_movemask_epi8(bad);
    if (mask) return at + __builtin_ctz(mask);
    at += 16;
  }
#endif
  while (at < limit && shown_byte((unsigned char)raw[at])) ++at;
  return at;
}

// Writes "ESC [ value m" (value in the two hex digits the interpreter
// reads, one when it is below 16) to out; its length.
int put_code(char* out, unsigned value) {
  static const char hex[] = "0123456789abcdef";
  int n = 0;
  out[n++] = 27;
  out[n++] = '[';
  if (value >= 16) out[n++] = hex[value >> 4 & 15];
  out[n++] = hex[value & 15];
  out[n++] = 'm';
  return n;
}

}  // namespace

void pelk_line_verdict::add_span(int begin, int end, int bright, int color) {
  if (span_count == max_spans || begin >= end) return;
  for (int i = 0; i < span_count; ++i) {
    const span& s = spans[i];
    if (begin < s.end && end > s.begin) {
      // Keep what lies before the earlier span, or after it.
      if (begin < s.begin) end = s.begin;
      else begin = s.end;
      if (begin >= end) return;
    }
  }
  int at = span_count;
  while (at > 0 && spans[at - 1].begin > begin) {
    spans[at] = spans[at - 1];
    --at;
  }
  spans[at] = {begin, end, bright, color};
  ++span_count;
}

pelk_trigger_stage::pelk_trigger_stage(pelk_line_judge& judge, pelk_stage_sink& sink)
    : judge_(judge), sink_(sink) {}

void pelk_trigger_stage::show(const char* text, int length) {
  if (length <= 0) return;
  // Gathered, so the display takes a read's text in one piece however many
  // of its lines were changed.
  if (shown_length_ + length > (int)sizeof(shown_)) emit();
  if (length > (int)sizeof(shown_)) {
    sink_.stage_show(text, length);
    return;
  }
  memcpy(shown_ + shown_length_, text, (size_t)length);
  shown_length_ += length;
}

void pelk_trigger_stage::emit() {
  if (shown_length_ == 0) return;
  const int n = shown_length_;
  shown_length_ = 0;
  sink_.stage_show(shown_, n);
}

void pelk_trigger_stage::set_graphics(ansi* a, unsigned v) {
  if (v == 0) {
    a->attr = a->color = 0;
  } else if (v == 1 || v == 2 || v == 5 || v == 7) {
    a->attr = (int)v;
  } else if (v == 0x22) {
    a->attr = 0;
  } else if (v >= 0x31 && v <= 0x37) {
    a->color = (int)v;
  }
}

int pelk_trigger_stage::take_plain(const char* raw, int at, int length) {
#if defined(__SSE2__)
  // Sixteen bytes a step, copied before they are looked at: the bytes past
  // the run land after the line's end, where the next ones overwrite them.
  const __m128i below = _mm_set1_epi8(32);
  const __m128i del = _mm_set1_epi8(127);
  while (at + 16 <= length && line_length_ + 16 <= max_line) {
    const __m128i v = _mm_loadu_si128((const __m128i*)(raw + at));
    _mm_storeu_si128((__m128i*)(line_ + line_length_), v);
    const __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));
    const unsigned mask = (unsigned)_mm_movemask_epi8(bad);
    if (mask) {
      const int n = __builtin_ctz(mask);
      line_length_ += n;
      return at + n;
    }
    line_length_ += 16;
    at += 16;
  }
#endif
  const int end = plain_run_end(raw, at, length);
  const int room = max_line - line_length_;
  const int n = end - at < room ? end - at : room;
  memcpy(line_ + line_length_, raw + at, (size_t)n);
  line_length_ += n;
  return end;
}

void pelk_trigger_stage::text(const char* raw, int length) {
  if (!raw || length <= 0) return;
  // The same reading of the bytes as the display's interpreter, so the text
  // judged is the text shown.
  line_begin_ = line_bytes_ == 0 ? 0 : -1;
  int emit_from = 0;
  ansi a = ansi_;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = (unsigned char)raw[i];
    if (a.mode == 0) {
      if (c >= 32 && c <= 126) {
        // Most bytes are plain text: the whole run at once.
        i = take_plain(raw, i, length) - 1;
      } else if ((c >= 28 && c <= 126) || c == '\t') {
        if (line_length_ < max_line) line_[line_length_++] = (char)c;
      } else if (c >= 128) {
        if (line_length_ < max_line) line_[line_length_++] = '.';
      } else if (c == 27) {
        // A colour code read whole while the chunk holds it.
        int j = i + 1;
        if (j < length && raw[j] == '[') {
          unsigned v = 0;
          for (++j; j < length && raw[j] >= '0' && raw[j] <= '9'; ++j)
            v = v * 16 + (unsigned)(raw[j] - '0');
          a.value = v;
          if (j < length) {
            if (raw[j] == 'm') set_graphics(&a, v);
          } else {
            a.mode = 2;  // the code goes on in the next chunk
          }
          i = j;
        } else {
          a.mode = 1;
        }
      } else if (c == '\n') {
        ansi_ = a;
        end_line(raw, i, &emit_from);
        continue;
      }
    } else if (a.mode == 1) {
      if (c == '[') {
        a.mode = 2;
        a.value = 0;
      } else {
        a.mode = 0;
        if (c == 'c') a.attr = a.color = 0;
      }
    } else if (c >= '0' && c <= '9') {
      a.value = a.value * 16 + (unsigned)(c - '0');
    } else {
      a.mode = 0;
      if (c == 'm') set_graphics(&a, a.value);
    }
  }
  ansi_ = a;

  if (line_begin_ < 0) {
    // No newline in the chunk: all of it continues the line under way.
    line_bytes_ += length;
    if (line_shown_) {
      show(raw, length);
    } else if (held_length_ + length <= max_held) {
      memcpy(held_ + held_length_, raw, (size_t)length);
      held_length_ += length;
    } else {
      flush();
      show(raw, length);
    }
  } else {
    show(raw + emit_from, line_begin_ - emit_from);
    // The rest is the start of a line: held back while it fits.
    const int n = length - line_begin_;
    line_bytes_ = n;
    if (n <= max_held) {
      memcpy(held_, raw + line_begin_, (size_t)n);
      held_length_ = n;
    } else {
      show(raw + line_begin_, n);
      line_shown_ = true;
    }
  }
  emit();
  judge_.stage_text_done();
}

void pelk_trigger_stage::end_line(const char* chunk, int newline, int* emit_from) {
  const int begin = line_begin_ >= 0 ? line_begin_ : 0;
  const int in_chunk = newline + 1 - begin;
  const bool held = line_begin_ < 0 && held_length_ > 0;
  const bool can_change = !line_shown_ && (!held || held_length_ + in_chunk <= max_held);
  verdict_.reset();
  judge_.judge_line(line_, line_length_, can_change, &verdict_);
  const bool change = can_change && (verdict_.gag || verdict_.span_count > 0);
  if (!change) {
    // Shown as it came: what was held goes first, the chunk's bytes follow
    // in one piece later.
    if (held) {
      show(held_, held_length_);
      held_length_ = 0;
    }
  } else {
    show(chunk + *emit_from, begin - *emit_from);
    const char* line = chunk + begin;
    int line_length = in_chunk;
    if (held) {
      memcpy(held_ + held_length_, chunk + begin, (size_t)in_chunk);
      line = held_;
      line_length = held_length_ + in_chunk;
    }
    if (verdict_.gag) {
      // Its colour codes still count for the text after it.
      if (ansi_.attr != line_start_.attr || ansi_.color != line_start_.color) {
        put_restore(ansi_);
      }
      emit();
      sink_.stage_hidden(line_, line_length_);
    } else {
      show_changed(line, line_length, verdict_);
    }
    held_length_ = 0;
    *emit_from = newline + 1;
  }
  line_begin_ = newline + 1;
  line_bytes_ = 0;
  line_length_ = 0;
  line_shown_ = false;
  line_start_ = ansi_;
}

void pelk_trigger_stage::show_changed(const char* raw, int length, const pelk_line_verdict& v) {
  ansi a = line_start_;
  int at = 0;    // offset in the judged text
  int span = 0;  // the next span
  bool inside = false;
  for (int i = 0; i < length; ++i) {
    if (!inside && span == v.span_count) {
      // Past the last span the line goes on as it came.
      put(raw + i, length - i);
      break;
    }
    const unsigned char c = (unsigned char)raw[i];
    if (a.mode == 0 && shown_byte(c)) {
      // A run of shown text at once, up to the next edge of a span.
      if (!inside && span < v.span_count && v.spans[span].begin == at) {
        char on[16];
        int n = put_code(on, v.spans[span].bright ? 1u : 0x22u);
        n += put_code(on + n, (unsigned)v.spans[span].color);
        put(on, n);
        inside = true;
      }
      int limit = length - i;
      if (inside) limit = std::min(limit, v.spans[span].end - at);
      else if (span < v.span_count && v.spans[span].begin > at)
        limit = std::min(limit, v.spans[span].begin - at);
      const int run = shown_run_end(raw, i + 1, i + limit) - i;
      put(raw + i, run);
      at += run;
      i += run - 1;
      if (inside && at == v.spans[span].end) {
        put_restore(a);
        inside = false;
        ++span;
      }
      continue;
    }
    bool code = false;
    if (a.mode == 0) {
      if (c == 27) {
        a.mode = 1;
        code = true;
      }
    } else if (a.mode == 1) {
      code = true;
      if (c == '[') {
        a.mode = 2;
        a.value = 0;
      } else {
        a.mode = 0;
        if (c == 'c') a.attr = a.color = 0;
      }
    } else {
      code = true;
      if (c >= '0' && c <= '9') {
        a.value = a.value * 16 + (unsigned)(c - '0');
      } else {
        a.mode = 0;
        if (c == 'm') {
          const unsigned val = a.value;
          if (val == 0) a.attr = a.color = 0;
          else if (val == 1 || val == 2 || val == 5 || val == 7) a.attr = (int)val;
          else if (val == 0x22) a.attr = 0;
          else if (val >= 0x31 && val <= 0x37) a.color = (int)val;
        }
      }
    }
    if (!(inside && code)) {
      // Inside a span the server's colour codes are followed, not shown.
      put((const char*)raw + i, 1);
    }
  }
  if (inside) put_restore(a);
}

void pelk_trigger_stage::put(const char* text, int length) { show(text, length); }

void pelk_trigger_stage::put_restore(const ansi& state) {
  char codes[24];
  int n = put_code(codes, 0);
  if (state.attr) n += put_code(codes + n, (unsigned)state.attr);
  if (state.color) n += put_code(codes + n, (unsigned)state.color);
  put(codes, n);
}

bool pelk_trigger_stage::flush() {
  if (held_length_ == 0) return false;
  const int n = held_length_;
  held_length_ = 0;
  line_shown_ = true;
  show(held_, n);
  emit();
  return true;
}

void pelk_trigger_stage::drop() {
  held_length_ = 0;
  line_bytes_ = 0;
  line_length_ = 0;
  line_shown_ = false;
  line_start_ = ansi_;
}

void pelk_trigger_stage::resync() {
  flush();
  ansi_ = ansi();
  line_start_ = ansi_;
  line_shown_ = true;
  line_bytes_ = 1;
  line_length_ = 0;
}
