#include "display/memory_blocks.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "support/debug_log.h"

namespace {

// Blocks kept for reuse instead of going back to the system: a scrollback
// at its limit releases and takes blocks all the time.
constexpr int spare_capacity = 8;
// Below this the limit is not lowered further: the scrollback must be able
// to show the newest text.
constexpr size_t smallest_limit = 4u << 20;

void* spares[spare_capacity];
int spare_count = 0;
size_t in_use = 0;
size_t limit_set = 0;
size_t limit_automatic = 0;
size_t limit_lowered = 0;  // after a refusal; 0 = none

size_t page_bytes() {
  long p = sysconf(_SC_PAGESIZE);
  return p > 0 ? (size_t)p : 4096;
}

// Address space the process maps now, from /proc/self/statm (pages).
size_t mapped_now() {
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long pages = 0;
  int ok = fscanf(f, "%llu", &pages);
  fclose(f);
  return ok == 1 ? (size_t)pages * page_bytes() : 0;
}

}  // namespace

size_t display_default_memory_limit() {
  long pages = sysconf(_SC_PHYS_PAGES);
  size_t physical = pages > 0 ? (size_t)pages * page_bytes() : (size_t)1 << 32;
  size_t limit = physical / 4;
  struct rlimit as;
  if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) {
    size_t cap = (size_t)as.rlim_cur;
    size_t used = mapped_now();
    size_t headroom = cap > used ? (cap - used) / 2 : 0;
    if (headroom < limit) limit = headroom;
  }
  return limit < smallest_limit ? smallest_limit : limit;
}

size_t display_memory_limit() {
  size_t limit = limit_set;
  if (!limit) {
    if (!limit_automatic) limit_automatic = display_default_memory_limit();
    limit = limit_automatic;
  }
  if (limit_lowered && limit_lowered < limit) limit = limit_lowered;
  return limit;
}

void display_set_memory_limit(size_t bytes) {
  limit_set = bytes;
  limit_lowered = 0;
}

size_t display_memory_in_use() { return in_use; }

void* display_block_take() {
  if (in_use + display_block_bytes > display_memory_limit()) return nullptr;
  void* block;
  if (spare_count > 0) {
    block = spares[--spare_count];
  } else {
    block = mmap(nullptr, display_block_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
      size_t lowered = in_use / 4 * 3;
      if (lowered < smallest_limit) lowered = smallest_limit;
      if (!limit_lowered || lowered < limit_lowered) {
        limit_lowered = lowered;
        if (debug_level >= 1)
          debug_log("Warning in display_block_take(), the system refused memory; scrollback limit lowered to %llu "
                    "MB.\n",
                    (unsigned long long)(lowered >> 20));
      }
      return nullptr;
    }
  }
  in_use += display_block_bytes;
  return block;
}

void display_block_give(void* block) {
  if (!block) return;
  in_use -= display_block_bytes;
  if (spare_count < spare_capacity) {
    spares[spare_count++] = block;
    return;
  }
  munmap(block, display_block_bytes);
}
