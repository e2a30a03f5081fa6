/*
 * Chains nodes in a power-of-two array of buckets, so that hash & mask_ picks the bucket. add
 * saves the item's hash in its node and doubles the array once it is more than half full; find and
 * remove each walk one chain. Only the nodes are freed here, not the items. A failed first
 * allocation leaves buckets_ null, which add, find, remove and clear test first.
 */
#include "support/pointer_hash.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "support/debug_log.h"
#include "support/fixed_text.h"

namespace {

inline uint32_t oaat_step(uint32_t h, uint8_t byte) {
  h += byte;
  h *= 1025;  // h += h << 10
  h ^= h >> 6;
  return h;
}

}  // namespace

uint32_t pelk_one_at_a_time_hash(const char* text, size_t length) {
  uint32_t h = 0x5D3B915Du;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length; i++) h = oaat_step(h, p[i]);
  uint32_t n = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; i++) h = oaat_step(h, static_cast<uint8_t>(n >> (8 * i)));
  h *= 9;  // h += h << 3
  h ^= h >> 11;
  h *= 32769;  // h += h << 15
  return h;
}

uint32_t pelk_one_at_a_time_hash(const char* text) {
  if (!text) text = "";
  return pelk_one_at_a_time_hash(text, strlen(text));
}

VoidPointerHashTable::VoidPointerHashTable(item_hash_function item_hash, key_hash_function key_hash,
                                           match_function matches)
    : item_hash_(item_hash), key_hash_(key_hash), matches_(matches) {
  buckets_ = static_cast<node**>(calloc(initial_buckets, sizeof(node*)));
  if (!buckets_) {
    library_log("Error in VoidPointerHashTable(), initial table alloc failed.",
                LOG_STARTUP_FAILURE);
    return;
  }
  mask_ = initial_buckets - 1;
}

VoidPointerHashTable::~VoidPointerHashTable() {
  clear();
  free(buckets_);
}

// Relinks the existing nodes by their saved hash, so growing allocates nothing per item and
// doesn't call item_hash_. If the larger array can't be had, the old one stays whole and in use.
void VoidPointerHashTable::expand() {
  uint32_t new_size = (mask_ + 1) * 2;
  node** bigger = static_cast<node**>(calloc(new_size, sizeof(node*)));
  if (!bigger) {
    pelk_fixed_text msg;
    msg.appendf(
        "Error in VoidPointerHashTable::expand_hash_table(), unable to allocate table of size %u.  Using old table.",
        new_size);
    library_log(msg.c_str(), LOG_USAGE);
    return;
  }
  uint32_t new_mask = new_size - 1;
  for (uint32_t b = 0; b <= mask_; b++) {
    node* n = buckets_[b];
    while (n) {
      node* next = n->next;
      // A hash of 0x1A3 sat in bucket 0xA3 under mask 0xFF and moves to bucket 0x1A3 under mask
      // 0x1FF.
      node*& head = bigger[n->hash & new_mask];
      n->next = head;
      head = n;
      n = next;
    }
  }
  free(buckets_);
  buckets_ = bigger;
  mask_ = new_mask;
}

int VoidPointerHashTable::add(void* item) {
  if (!buckets_ || !item || !item_hash_) return 0;
  // With 256 buckets the 130th add doubles the table, as count_ is then 129. This must come before
  // b is computed, because it changes mask_.
  if (static_cast<uint32_t>(count_) > (mask_ + 1) / 2) expand();
  uint32_t h = item_hash_(item);
  uint32_t b = h & mask_;
  int length = 0;
  for (node* n = buckets_[b]; n; n = n->next, length++) {
    // Only the same pointer is a duplicate. Different items with equal keys both stay, and find
    // returns the one nearer the head.
    if (n->item == item) {
      library_log("Error in VoidPointerHashTable::add(), attempt to add duplicate thing.",
                  LOG_ERROR);
      return 0;
    }
  }
  if (length > long_bucket) {
    pelk_fixed_text msg;
    msg.appendf("Error in VoidPointerHashTable::add(), found %d things in bucket %u.", length, b);
    library_log(msg.c_str(), LOG_BUCKET);
  }
  node* fresh = new (std::nothrow) node{h, item, buckets_[b]};
  if (!fresh) {
    library_log("Error in VoidPointerHashTable::add(), node alloc failed.", LOG_ERROR);
    return 0;
  }
  buckets_[b] = fresh;
  count_++;
  return 1;
}

void* VoidPointerHashTable::find(const void* key) const {
  if (!buckets_ || !key_hash_ || !matches_) return nullptr;
  for (node* n = buckets_[key_hash_(key) & mask_]; n; n = n->next) {
    if (matches_(n->item, key)) return n->item;
  }
  return nullptr;
}

int VoidPointerHashTable::remove(void* item) {
  if (!buckets_ || !item || !item_hash_) return 0;
  // The item is hashed again here, so it must still be readable and hash as it did when added.
  // link points at whatever leads to n, so a chain's head is unlinked like any other node.
  node** link = &buckets_[item_hash_(item) & mask_];
  for (node* n = *link; n; link = &n->next, n = n->next) {
    if (n->item == item) {
      *link = n->next;
      delete n;
      count_--;
      return 1;
    }
  }
  return 0;
}

void VoidPointerHashTable::clear() {
  if (!buckets_) return;
  for (uint32_t b = 0; b <= mask_; b++) {
    node* n = buckets_[b];
    while (n) {
      node* next = n->next;
      delete n;
      n = next;
    }
    buckets_[b] = nullptr;
  }
  count_ = 0;
}
