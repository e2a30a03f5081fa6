// The one stored copy of a display's text. Bytes are appended at the end
// and addressed by their position (counted since the store was made, so a
// position never names two bytes); the tables that make the scrollback (the
// text buffer's runs and lines, the render list) are views into it. When
// memory runs short the oldest block of text is released from every view
// and goes back to the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/memory_blocks.h"

// A view into a store: it tells the store what it still needs and lets go
// of old text when asked.
class pelk_text_store_user {
 public:
  static constexpr uint64_t nothing = UINT64_MAX;
  // Lowest store position the view still refers to; nothing when none.
  virtual uint64_t oldest_text() const = 0;
  // Drop everything before cut (the view may drop somewhat more, never less).
  virtual void release_text_before(uint64_t cut) = 0;

 protected:
  ~pelk_text_store_user() = default;
};

class pelk_text_store {
 public:
  static constexpr size_t block_bytes = display_block_bytes;

  pelk_text_store() = default;
  ~pelk_text_store();
  pelk_text_store(const pelk_text_store&) = delete;
  pelk_text_store& operator=(const pelk_text_store&) = delete;

  // Position of the next byte appended.
  uint64_t end() const { return end_; }
  // Room for n more bytes, releasing the oldest text when memory is short.
  // False when even that leaves no room.
  bool reserve(size_t n) { return has_room(n) || reserve_blocks(n); }
  // Whether n more bytes (n >= 1) fit in the blocks held (most appends fit
  // in the block that holds the end).
  bool has_room(size_t n) const {
    return block_count_ && (end_ + n - 1) / block_bytes < first_block_ + block_count_;
  }
  // Copies n bytes to the end (room must have been reserved); returns the
  // position of the first.
  uint64_t append(const char* bytes, size_t n) {
    const size_t offset = (size_t)(end_ % block_bytes);
    if (n == 0 || n > block_bytes - offset) return append_across(bytes, n);
    const uint64_t at = end_;
    copy_short(blocks_[at / block_bytes - first_block_] + offset, bytes, n);
    end_ += n;
    return at;
  }

  // The bytes from pos: the first and how many of at most n follow it in
  // memory (the text continues in the next piece).
  const char* piece(uint64_t pos, size_t n, size_t* contiguous) const {
    uint64_t block = pos / block_bytes;
    size_t offset = (size_t)(pos % block_bytes);
    size_t left = block_bytes - offset;
    *contiguous = n < left ? n : left;
    return blocks_[block - first_block_] + offset;
  }
  // Whether the byte at pos is still stored.
  bool holds(uint64_t pos) const {
    return block_count_ && pos / block_bytes >= first_block_ && pos < end_;
  }
  // Copies n bytes from pos to out.
  void copy_out(uint64_t pos, size_t n, char* out) const;

  // Views: at most four (a buffer and the render list of its display).
  void add_user(pelk_text_store_user* user);
  void remove_user(pelk_text_store_user* user);
  // Gives back blocks no view refers to any more.
  void collect();
  // Asks every view to release the text of the oldest block still in use,
  // then gives back what is free. False when there was nothing to release.
  bool release_oldest();
  // Takes a block for a view's table, releasing old text while memory is
  // short; false when nothing more can be released.
  template <class A>
  bool reserve_records(A& table, size_t n) {
    while (!table.reserve(n))
      if (!release_oldest()) return false;
    return true;
  }

  // How many times old text was released for lack of memory.
  long long releases() const { return releases_; }
  // Bytes in text blocks held.
  size_t bytes_reserved() const { return block_count_ * block_bytes; }

 private:
  // memcpy without the call for the few bytes a colour run usually has:
  // overlapping moves of fixed size.
  static void copy_short(char* to, const char* from, size_t n) {
    if (n > 32) {
      memcpy(to, from, n);
    } else if (n >= 16) {
      memcpy(to, from, 16);
      memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      memcpy(to, from, 8);
      memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      memcpy(to, from, 4);
      memcpy(to + n - 4, from + n - 4, 4);
    } else {
      for (size_t i = 0; i < n; i++) to[i] = from[i];
    }
  }
  uint64_t oldest_referenced() const;
  bool reserve_blocks(size_t n);
  uint64_t append_across(const char* bytes, size_t n);
  bool add_block();

  char** blocks_ = nullptr;  // blocks_[i] holds block first_block_ + i
  size_t block_count_ = 0;
  size_t block_capacity_ = 0;
  uint64_t first_block_ = 0;
  uint64_t end_ = 0;
  pelk_text_store_user* users_[4] = {};
  long long releases_ = 0;
};
