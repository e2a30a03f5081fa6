/*
 * Carves one heap block into equal slots, each starting with a pointer to the next, so the
 * returned block is also the head of a ready free list.
 */
#include "display/bulk_alloc.h"

#include <cstdlib>

#include "support/debug_log.h"

void* display_bulk_allocate(int object_size, const char* type_name, int block_bytes, int* count) {
  int size = object_size < 4 ? 4 : (object_size + 3) / 4 * 4;
  // A free slot stores its link in itself, so with 8-byte pointers a 3-byte object rounds to 4 and
  // then grows to 8.
  if (size < (int)sizeof(void*)) size = (int)sizeof(void*);
  int n = block_bytes / size;
  if (n < 1) n = 1;
  if (debug_level >= 3)
    debug_log("Allocating %6d objects of size %6d (%9d bytes), type '%s'\n", n, size, n * size, type_name);
  char* block = static_cast<char*>(malloc((size_t)n * size));
  if (!block) {
    if (debug_level >= 1)
      debug_log("Error in pelk_bulk_allocate(), malloc failed for %6d objects of size %6d (%9d bytes), type '%s'.  Trying single object.\n",
                n, size, n * size, type_name);
    // The loop and *count must describe the smaller block, so n drops before linking.
    n = 1;
    block = static_cast<char*>(malloc((size_t)size));
    if (!block) display_out_of_memory(type_name, size);
  }
  for (int i = 0; i < n; i++) {
    void* next = i + 1 < n ? block + (size_t)(i + 1) * size : nullptr;
    *reinterpret_cast<void**>(block + (size_t)i * size) = next;
  }
  *count = n;
  return block;
}

void display_out_of_memory(const char* what, long long bytes) {
  if (debug_level >= 1)
    debug_log("Error in pelk_bulk_allocate(), malloc failed for %lld bytes, type '%s'.  Failing and exiting.\n", bytes,
              what);
  exit(1);
}
