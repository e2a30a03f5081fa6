// A queue of small fixed-size records in memory blocks (memory_blocks.h):
// appended at the back, dropped from the front, indexed from the front.
// Room is reserved before records are added, so adding never fails half
// way; a reservation that cannot get memory fails with nothing changed.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "display/memory_blocks.h"

template <class T>
class pelk_block_array {
  static_assert(std::is_trivially_copyable<T>::value, "records are copied as bytes");
  static_assert(display_block_bytes % sizeof(T) == 0, "records fill a block exactly");

 public:
  static constexpr size_t per_block = display_block_bytes / sizeof(T);

  pelk_block_array() = default;
  ~pelk_block_array() {
    release_blocks(0);
    free(blocks_);
  }
  pelk_block_array(const pelk_block_array&) = delete;
  pelk_block_array& operator=(const pelk_block_array&) = delete;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  T& operator[](size_t i) {
    size_t k = head_ + i;
    return blocks_[k / per_block][k % per_block];
  }
  const T& operator[](size_t i) const {
    size_t k = head_ + i;
    return blocks_[k / per_block][k % per_block];
  }
  T& back() { return (*this)[count_ - 1]; }
  const T& back() const { return (*this)[count_ - 1]; }

  bool has_room(size_t n) const { return block_count_ * per_block - head_ - count_ >= n; }
  // Room for n more records. False (nothing changed but blocks already
  // taken, which stay for later) when no block could be had.
  bool reserve(size_t n) {
    while (!has_room(n)) {
      if (block_count_ == block_capacity_) {
        size_t capacity = block_capacity_ ? block_capacity_ * 2 : 16;
        T** grown = static_cast<T**>(realloc(blocks_, capacity * sizeof(T*)));
        if (!grown) return false;
        blocks_ = grown;
        block_capacity_ = capacity;
      }
      T* block = static_cast<T*>(display_block_take());
      if (!block) return false;
      blocks_[block_count_++] = block;
    }
    return true;
  }
  // Adds a record; room must have been reserved.
  void push_back(const T& value) {
    size_t k = head_ + count_;
    blocks_[k / per_block][k % per_block] = value;
    count_++;
  }
  // Drops the first n records; blocks left empty go back (room reserved
  // beyond the last record stays).
  void pop_front(size_t n) {
    if (n > count_) n = count_;
    head_ += n;
    count_ -= n;
    size_t emptied = head_ / per_block;
    if (emptied) {
      for (size_t i = 0; i < emptied; i++) display_block_give(blocks_[i]);
      memmove(blocks_, blocks_ + emptied, (block_count_ - emptied) * sizeof(T*));
      block_count_ -= emptied;
      head_ -= emptied * per_block;
    }
  }
  // Drops the last n records (blocks stay for what comes next).
  void pop_back(size_t n) { count_ = n >= count_ ? 0 : count_ - n; }
  // Gives back the blocks beyond the last record.
  void shrink() {
    release_blocks(count_ ? (head_ + count_ + per_block - 1) / per_block : 0);
    if (!count_) head_ = 0;
  }
  // Drops every record and gives every block back.
  void clear() {
    release_blocks(0);
    head_ = count_ = 0;
  }
  // Bytes in blocks held.
  size_t bytes_reserved() const { return block_count_ * display_block_bytes; }

  // Index of the first record for which before(record) is false, in a
  // queue ordered so that before holds for a prefix.
  template <class F>
  size_t partition_point(F&& before) const {
    size_t low = 0, high = count_;
    while (low < high) {
      size_t mid = low + (high - low) / 2;
      if (before((*this)[mid])) low = mid + 1;
      else high = mid;
    }
    return low;
  }

 private:
  void release_blocks(size_t keep) {
    for (size_t i = keep; i < block_count_; i++) display_block_give(blocks_[i]);
    if (block_count_ > keep) block_count_ = keep;
  }

  T** blocks_ = nullptr;
  size_t block_count_ = 0;
  size_t block_capacity_ = 0;
  size_t head_ = 0;  // index of the first record in blocks_[0]
  size_t count_ = 0;
};
