/*
 * Carves large malloc blocks into equal objects and chains them into a ready-made free list. A
 * request is rounded to a usable size, turned into an object count, allocated with a hidden header
 * that links the block into a process-wide list, and then threaded object by object. Atomic totals
 * and an atomic list head are the only shared state.
 */
#include "support/bulk_allocate.h"

#include <atomic>
#include <cstdlib>

#include "support/debug_log.h"
#include "support/fixed_text.h"

namespace {

std::atomic<int64_t> total_bytes{0};
std::atomic<int64_t> total_blocks{0};

// Every block starts with a header linking it to the previous block, so
// blocks stay reachable for the life of the process (and leak checkers
// see them as held, not lost).
constexpr size_t block_header = 16;
std::atomic<void*> block_list{nullptr};

// Pushes the block without a lock: a failed exchange reloads previous with the current head, so
// the link must be written again on each try.
char* allocate_block(int64_t bytes) {
  char* raw = static_cast<char*>(malloc(block_header + static_cast<size_t>(bytes)));
  if (!raw) return nullptr;
  void* previous = block_list.load();
  do {
    *reinterpret_cast<void**>(raw) = previous;
  } while (!block_list.compare_exchange_weak(previous, raw));
  return raw + block_header;
}

}  // namespace

// With 8-byte pointers, 20 becomes 24 and anything below 8 becomes 8. The upper limit also keeps
// the rounding sum from overflowing an int.
int pelk_bulk_object_size(int object_size) {
  const int word = static_cast<int>(sizeof(void*));
  if (object_size < word) return word;
  if (object_size > max_object_size) return 0;
  return (object_size + word - 1) / word * word;
}

void* pelk_bulk_allocate(int object_size, const char* type_name, int block_bytes) {
  if (!type_name) type_name = "(null)";
  int size = pelk_bulk_object_size(object_size);
  if (size == 0) {
    pelk_fixed_text msg;
    msg.appendf("Error in pelk_bulk_allocate(), object size %d too large, type '%s'.", object_size,
                type_name);
    library_log(msg.c_str(), LOG_ERROR);
    return nullptr;
  }
  // For example, 4096 bytes at size 24 give 170 objects and a 4080-byte block.
  int count = block_bytes / size;
  if (count < 1) count = 1;
  int64_t bytes = static_cast<int64_t>(count) * size;
  {
    pelk_fixed_text msg;
    msg.appendf("Allocating %6d objects of size %6d (%9lld bytes), type '%s'", count, size,
                static_cast<long long>(bytes), type_name);
    library_log(msg.c_str(), LOG_VERBOSE);
  }
  // Reports the current request; "then" says what happens next.
  auto report_failure = [&](const char* then) {
    pelk_fixed_text msg;
    msg.appendf(
        "Error in pelk_bulk_allocate(), malloc failed for %6d objects of size %6d (%9lld bytes), type '%s'.  %s",
        count, size, static_cast<long long>(bytes), type_name, then);
    library_log(msg.c_str(), LOG_STARTUP_FAILURE);
  };
  char* block = allocate_block(bytes);
  if (!block) {
    report_failure("Trying single object.");
    count = 1;
    bytes = size;
    block = allocate_block(bytes);
    if (!block) {
      report_failure("Failing and exiting.");
      exit(1);
    }
  }
  // Counts object bytes only, without the block header.
  total_bytes += bytes;
  total_blocks += 1;
  for (int i = 0; i < count; i++) {
    char* object = block + static_cast<int64_t>(i) * size;
    pelk_bulk_set_next(object, i + 1 < count ? object + size : nullptr);
  }
  return block;
}

int64_t pelk_bulk_total_bytes() { return total_bytes; }
int64_t pelk_bulk_total_blocks() { return total_blocks; }
