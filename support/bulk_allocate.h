// Bulk allocation of fixed-size objects for free-list pools. Each call
// returns a new block of objects chained through their first pointer-sized
// word; blocks are never freed.
#pragma once

#include <cstdint>

// Object size is rounded up to a multiple of the pointer size (at least
// one pointer), so every object can hold its free-list link and keeps the
// alignment of pointers and 64-bit fields. Count = block_bytes / size, at
// least 1. Ends the process (status 1) when not even one object fits.
// Null (with a log line) for an object size above max_object_size.
constexpr int max_object_size = 1 << 28;
void* pelk_bulk_allocate(int object_size, const char* type_name, int block_bytes);

// The size pelk_bulk_allocate uses for object_size; 0 when too large.
int pelk_bulk_object_size(int object_size);

// Free-list link stored in an object's first word.
inline void* pelk_bulk_next(void* object) { return *static_cast<void**>(object); }
inline void pelk_bulk_set_next(void* object, void* next) { *static_cast<void**>(object) = next; }

// Process totals.
int64_t pelk_bulk_total_bytes();
int64_t pelk_bulk_total_blocks();

// A free-list pool of one object type, refilled one block at a time.
struct pelk_bulk_pool {
  void* free_list = nullptr;
  const char* type_name;
  int block_bytes;
  int object_size;

  pelk_bulk_pool(const char* type, int block, int size)
      : type_name(type), block_bytes(block), object_size(size) {}
  // Null only when the object size is unusable.
  void* take() {
    if (!free_list) free_list = pelk_bulk_allocate(object_size, type_name, block_bytes);
    void* object = free_list;
    if (!object) return nullptr;
    free_list = pelk_bulk_next(object);
    return object;
  }
  void give_back(void* object) {
    if (!object) return;
    pelk_bulk_set_next(object, free_list);
    free_list = object;
  }
};
