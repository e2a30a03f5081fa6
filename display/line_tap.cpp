/*
 * Cuts runs of shown text at newlines and gathers each line with its colours and origins until it
 * is complete. A line may span several add calls; end_line then reports it to the listeners in
 * order and resets the counts for the next one. Listeners are not owned, so each must be removed
 * before it is destroyed.
 */
#include "display/line_tap.h"

#include <cstring>

#include "support/debug_log.h"

bool pelk_line_assembler::add_listener(pelk_line_listener* listener) {
  if (!listener) return false;
  if (listener_count_ == max_listeners) {
    debug_log("line tap: no room for another listener (%d)\n", max_listeners);
    return false;
  }
  listeners_[listener_count_++] = listener;
  return true;
}

// Takes out the first match only and closes the gap, keeping the call order: removing index 1 of 4
// moves two pointers down.
void pelk_line_assembler::remove_listener(pelk_line_listener* listener) {
  for (int i = 0; i < listener_count_; ++i) {
    if (listeners_[i] != listener) continue;
    memmove(listeners_ + i, listeners_ + i + 1,
            sizeof listeners_[0] * (size_t)(listener_count_ - i - 1));
    --listener_count_;
    return;
  }
}

void pelk_line_assembler::add(const char* text, int length, uint32_t rgb, uint32_t attributes,
                              int origin) {
  // Text shown while nobody listens is lost, so a listener added in mid-line gets only the rest of
  // that line.
  if (!listener_count_ || !text || length <= 0) return;
  const char* end = text + length;
  while (text < end) {
    const char* newline = static_cast<const char*>(memchr(text, '\n', (size_t)(end - text)));
    const char* stop = newline ? newline : end;
    append_piece(text, (int)(stop - text), rgb, attributes, origin);
    // Without a newline the text stays pending: "ab\ncd" reports "ab" and keeps "cd".
    if (!newline) return;
    // An empty line is whoever ended it; a newline never adds to a line's
    // origin otherwise (the echo of a command ends the prompt before it).
    if (!origin_) origin_ = origin;
    end_line();
    text = newline + 1;
  }
}

void pelk_line_assembler::append_piece(const char* text, int length, uint32_t rgb,
                                       uint32_t attributes, int origin) {
  if (length <= 0) return;
  // Set before the room check, so even text that is dropped counts towards the line's origin.
  origin_ |= origin;
  const int room = max_line - length_;
  // With 16380 bytes held, a run of 10 has room for 4: those are kept and the line is marked cut.
  int take = length < room ? length : room;
  if (take < length) cut_ = true;
  if (take <= 0) return;
  pelk_shown_piece* last = piece_count_ ? &pieces_[piece_count_ - 1] : nullptr;
  if (last && last->rgb == rgb && last->attributes == attributes && last->origin == origin &&
      last->offset + last->length == (uint32_t)length_) {
    last->length += (uint32_t)take;
  } else if (piece_count_ < max_pieces) {
    pieces_[piece_count_++] = {(uint32_t)length_, (uint32_t)take, rgb, attributes, origin};
  } else if (last) {
    // Out of pieces: the rest of the line keeps the last colour.
    last->length += (uint32_t)take;
  }
  memcpy(text_ + length_, text, (size_t)take);
  length_ += take;
}

// Points into the assembler's own arrays, and the text has no terminating zero: use length.
pelk_shown_line pelk_line_assembler::pending() const {
  pelk_shown_line line;
  line.text = text_;
  line.length = length_;
  line.pieces = pieces_;
  line.piece_count = piece_count_;
  line.origin = origin_;
  line.cut = cut_;
  return line;
}

void pelk_line_assembler::end_line() {
  const pelk_shown_line line = pending();
  // The counts are reset only after this loop, so a listener must not add text from line_shown.
  for (int i = 0; i < listener_count_; ++i) listeners_[i]->line_shown(line);
  length_ = 0;
  piece_count_ = 0;
  origin_ = 0;
  cut_ = false;
}

void pelk_line_assembler::report_hidden(const char* text, int length) {
  if (!text || length < 0) return;
  for (int i = 0; i < listener_count_; ++i) listeners_[i]->line_hidden(text, length);
}

// The pending line is discarded without line_shown, and the state is already empty when the
// listeners hear of it.
void pelk_line_assembler::cleared() {
  length_ = 0;
  piece_count_ = 0;
  origin_ = 0;
  cut_ = false;
  for (int i = 0; i < listener_count_; ++i) listeners_[i]->display_cleared();
}
