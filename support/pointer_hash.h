// A chained hash table over pointers to items it does not own. Items are
// found by a key through three functions given at construction: the hash
// of an item, the hash of a key, and whether an item matches a key.
#pragma once

#include <cstddef>
#include <cstdint>

// The one-at-a-time hash of a name: its bytes, then the four bytes of its
// length, low byte first.
uint32_t pelk_one_at_a_time_hash(const char* text, size_t length);
uint32_t pelk_one_at_a_time_hash(const char* text);

class VoidPointerHashTable {
 public:
  typedef uint32_t (*item_hash_function)(const void* item);
  typedef uint32_t (*key_hash_function)(const void* key);
  typedef int (*match_function)(const void* item, const void* key);

  static constexpr int initial_buckets = 256;
  // A bucket longer than this is reported: the hash is doing badly.
  static constexpr int long_bucket = 50;

  VoidPointerHashTable(item_hash_function item_hash, key_hash_function key_hash,
                       match_function matches);
  ~VoidPointerHashTable();
  VoidPointerHashTable(const VoidPointerHashTable&) = delete;
  VoidPointerHashTable& operator=(const VoidPointerHashTable&) = delete;

  // 1 added, 0 for a null item, a duplicate or no memory.
  int add(void* item);
  // First item that matches key, or null.
  void* find(const void* key) const;
  // 1 removed, 0 when that exact pointer is not in the table.
  int remove(void* item);
  void clear();

  int count() const { return count_; }
  int bucket_count() const { return buckets_ ? static_cast<int>(mask_ + 1) : 0; }

 private:
  struct node {
    uint32_t hash;
    void* item;
    node* next;
  };

  void expand();

  node** buckets_ = nullptr;
  uint32_t mask_ = 0;
  int count_ = 0;
  item_hash_function item_hash_;
  key_hash_function key_hash_;
  match_function matches_;
};
