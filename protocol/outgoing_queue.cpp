/*
 * Keeps the unsent bytes packed at the start of the buffer, so append() is one copy and consume()
 * shifts the rest down.
 */
#include "protocol/outgoing_queue.h"

#include <cstring>

#include "support/debug_log.h"

int pelk_outgoing_queue::append(const char* text, int length) {
  if (!text || length <= 0) return 0;
  int space = capacity - pending_;
  if (length > space) {
    if (debug_level >= 2)
      debug_log("Error in append_outgoing_string() - not enough space in outgoing buffer?\n");
    length = space;
  }
  if (length > 0) {
    memcpy(buffer_ + pending_, text, length);
    pending_ += length;
  }
  return length;
}

int pelk_outgoing_queue::append(const char* text) {
  if (!text) return 0;
  // Looking one byte past capacity is enough to make an overlong string register as cut.
  return append(text, static_cast<int>(strnlen(text, capacity + 1)));
}

void pelk_outgoing_queue::consume(int n) {
  if (n <= 0) return;
  if (n >= pending_) {
    pending_ = 0;
    return;
  }
  memmove(buffer_, buffer_ + n, pending_ - n);
  pending_ -= n;
}
