/*
 * Keeps text in blocks of equal size, found through a pointer table: the byte at a position lies
 * in table entry pos / block_bytes - first_block_. Space is reserved before bytes are appended,
 * and when no block can be had, the views are asked to drop their oldest text. Blocks below the
 * lowest position a view still refers to are then given back. Positions keep their meaning
 * throughout, because only first_block_ moves.
 */
#include "display/text_store.h"

#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"

pelk_text_store::~pelk_text_store() {
  for (size_t i = 0; i < block_count_; i++) display_block_give(blocks_[i]);
  free(blocks_);
  display_blocks_trim();
}

void pelk_text_store::add_user(pelk_text_store_user* user) {
  for (auto*& slot : users_)
    if (!slot) {
      slot = user;
      return;
    }
}

void pelk_text_store::remove_user(pelk_text_store_user* user) {
  for (auto*& slot : users_)
    if (slot == user) slot = nullptr;
  collect();
}

uint64_t pelk_text_store::oldest_referenced() const {
  uint64_t oldest = pelk_text_store_user::nothing;
  for (const pelk_text_store_user* user : users_)
    if (user) {
      uint64_t o = user->oldest_text();
      if (o < oldest) oldest = o;
    }
  return oldest;
}

bool pelk_text_store::add_block() {
  // An empty table starts again at the block that end_ falls in, so entry 0 matches the next byte
  // appended even after earlier blocks were given back.
  if (block_count_ == 0) first_block_ = end_ / block_bytes;
  if (block_count_ == block_capacity_) {
    size_t capacity = block_capacity_ ? block_capacity_ * 2 : 16;
    char** grown = static_cast<char**>(realloc(blocks_, capacity * sizeof(char*)));
    if (!grown) return false;
    blocks_ = grown;
    block_capacity_ = capacity;
  }
  char* block = static_cast<char*>(display_block_take());
  if (!block) return false;
  blocks_[block_count_++] = block;
  return true;
}

bool pelk_text_store::reserve_blocks(size_t n) {
  if (n == 0) return true;
  // The block of the last new byte: 20 bytes appended 10 before the end of block 0 need block 1
  // too. It is an absolute number, so it stays right when release_oldest() moves first_block_.
  const uint64_t last = (end_ + n - 1) / block_bytes;
  for (;;) {
    if (block_count_ && first_block_ + block_count_ > last) return true;
    if (!add_block() && !release_oldest()) return false;
  }
}

uint64_t pelk_text_store::append_across(const char* bytes, size_t n) {
  const uint64_t at = end_;
  while (n > 0) {
    size_t room = 0;
    char* to = const_cast<char*>(piece(end_, n, &room));
    memcpy(to, bytes, room);
    bytes += room;
    n -= room;
    end_ += room;
  }
  return at;
}

void pelk_text_store::copy_out(uint64_t pos, size_t n, char* out) const {
  while (n > 0) {
    size_t k = 0;
    const char* from = piece(pos, n, &k);
    memcpy(out, from, k);
    out += k;
    pos += k;
    n -= k;
  }
}

void pelk_text_store::collect() {
  // The block holding the end stays: room reserved for the next append.
  const uint64_t oldest = oldest_referenced();
  // With no view referring to text, oldest is the largest uint64_t and end_ becomes the limit.
  const uint64_t limit = oldest < end_ ? oldest : end_;
  size_t drop = 0;
  while (drop < block_count_ && (first_block_ + drop + 1) * block_bytes <= limit) drop++;
  if (drop) {
    for (size_t i = 0; i < drop; i++) display_block_give(blocks_[i]);
    memmove(blocks_, blocks_ + drop, (block_count_ - drop) * sizeof(char*));
    block_count_ -= drop;
    first_block_ += drop;
  }
  // The views gave their table blocks back before: all go in one trim.
  display_blocks_trim();
}

bool pelk_text_store::release_oldest() {
  const uint64_t oldest = oldest_referenced();
  if (oldest >= end_) {
    size_t had = block_count_;
    collect();
    return block_count_ < had;
  }
  // Cuts at the end of the block holding the oldest text, so that whole block can be freed. True
  // may be returned with no block freed; the views have still moved forward, so a caller's retry
  // loop comes to an end.
  uint64_t cut = (oldest / block_bytes + 1) * block_bytes;
  if (cut > end_) cut = end_;
  if (releases_++ == 0 && debug_level >= 1)
    debug_log(
        "pelk_textctrl - scrollback memory limit of %llu MB reached, releasing the oldest lines.\n",
        (unsigned long long)(display_memory_limit() >> 20));
  for (pelk_text_store_user* user : users_)
    if (user) user->release_text_before(cut);
  collect();
  return true;
}
