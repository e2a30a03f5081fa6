/*
 * Cleans each incoming line into one scratch buffer, then copies it into two fixed rings: lines
 * kept for repeating and lines waiting to be said. A kept line, a finished report and a tick all
 * lead to kick(), which hands text to the engine through start() until one is accepted. speaking_
 * is the gate: while it is set, no waiting line moves.
 */
#include "app/core/speech_queue.h"

#include <cstdio>
#include <cstring>

namespace {

// The line as the service wants it: blanks at both ends gone, control
// bytes as blanks, the game's single-byte text as UTF-8, at most max bytes.
// Returns the length written (0 for a blank line).
int clean_line(const char* text, int length, char* out, int max) {
  int begin = 0;
  int end = length;
  auto blank = [](unsigned char c) { return c <= ' ' || c == 0x7f; };
  while (begin < end && blank((unsigned char)text[begin])) ++begin;
  while (end > begin && blank((unsigned char)text[end - 1])) --end;
  int n = 0;
  for (int i = begin; i < end; ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x80) {
      if (n + 1 > max) break;
      out[n++] = blank(c) ? ' ' : (char)c;
    } else {
      if (n + 2 > max) break;
      // Bytes from 0x80 up are read as Latin-1, so 0xe9 becomes 0xc3 0xa9. The room test admits
      // both bytes or neither, so a cut never splits a character.
      out[n++] = (char)(0xc0 | (c >> 6));
      out[n++] = (char)(0x80 | (c & 0x3f));
    }
  }
  out[n] = 0;
  return n;
}

}  // namespace

void pelk_speech_queue::add_line(const char* text, int length) {
  if (!text || length <= 0) return;
  const int n = clean_line(text, length, scratch_, max_text);
  if (n == 0) return;
  memcpy(recent_[recent_next_], scratch_, (size_t)n + 1);
  recent_next_ = (recent_next_ + 1) % recent_count;
  if (recent_count_ < recent_count) ++recent_count_;

  if (pending_count_ == max_pending) {
    // The oldest waiting line gives way: the newest text matters most.
    pending_first_ = (pending_first_ + 1) % max_pending;
    --pending_count_;
    ++skipped_;
  }
  // After a drop this is the slot just freed: first 0 and count 16 become 1 and 15, giving slot 0
  // again.
  const int slot = (pending_first_ + pending_count_) % max_pending;
  memcpy(pending_[slot], scratch_, (size_t)n + 1);
  pending_length_[slot] = n;
  ++pending_count_;
  kick();
}

void pelk_speech_queue::finished() {
  speaking_ = false;
  kick();
}

void pelk_speech_queue::kick() {
  while (!speaking_ && engine_.ready()) {
    if (skipped_ > 0) {
      char note[48];
      const int n = snprintf(note, sizeof note, "... %d %s skipped", skipped_,
                             skipped_ == 1 ? "line" : "lines");
      // Cleared before start(), so a refused note is lost rather than tried forever.
      skipped_ = 0;
      start(note, n);
      continue;
    }
    if (pending_count_ == 0) return;
    const int slot = pending_first_;
    pending_first_ = (pending_first_ + 1) % max_pending;
    --pending_count_;
    // A line the service refused is dropped, not retried.
    start(pending_[slot], pending_length_[slot]);
  }
}

bool pelk_speech_queue::start(const char* text, int length) {
  speaking_ = engine_.say(text);
  // Counted from the last tick: a line of 100 bytes gets 10000 + 15000 ms.
  if (speaking_) deadline_ms_ = now_ms_ + base_wait_ms + per_byte_ms * length;
  return speaking_;
}

void pelk_speech_queue::stop() {
  if (speaking_) engine_.cancel();
  speaking_ = false;
  pending_count_ = 0;
  pending_first_ = 0;
  skipped_ = 0;
}

bool pelk_speech_queue::reread(int n) {
  const char* line = recent(n);
  if (!line || !engine_.ready()) return false;
  if (speaking_) engine_.cancel();
  speaking_ = false;
  if (!start(line, (int)strlen(line))) {
    // The interrupted line is already cancelled, so the queue has to be restarted here.
    kick();
    return false;
  }
  return true;
}

void pelk_speech_queue::tick(int64_t now_ms) {
  now_ms_ = now_ms;
  if (speaking_ && now_ms >= deadline_ms_) finished();
  else kick();
}

const char* pelk_speech_queue::recent(int n) const {
  if (n < 1 || n > recent_count_) return nullptr;
  // Adding recent_count keeps the index from going negative: next 2 and n 5 give slot 7.
  return recent_[(recent_next_ - n + recent_count) % recent_count];
}
