#include "display/memory_blocks.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "display/block_reserve.h"
#include "support/debug_log.h"

namespace {

// Free blocks kept for reuse once trimmed: a scrollback at its limit
// releases and takes blocks all the time.
constexpr size_t spare_capacity = 8;
// Below this the limit is not lowered further: the scrollback must be able
// to show the newest text.
constexpr size_t smallest_limit = 4u << 20;
// Blocks kept mapped and resident ahead of need by the reserve's thread
// (2 MiB): a round of a flood takes about 36 blocks a megabyte of text,
// and the thread refills half the reserve well before the window's
// thread has taken the other half.
constexpr size_t reserve_capacity = 32;

// Blocks given back and not yet unmapped (reused first by a take).
void** free_blocks = nullptr;
size_t free_count = 0;
size_t free_capacity = 0;
int batch_depth = 0;
bool trim_waiting = false;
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

// One reserve for the process, as the blocks and their limit are one for
// the process. Never destroyed: its thread may sleep in it at exit.
display_block_reserve& reserve() {
  static display_block_reserve* const r =
      new display_block_reserve(reserve_capacity, display_block_bytes);
  return *r;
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

size_t display_memory_ready() { return reserve().ready() * display_block_bytes; }

void* display_block_take() {
  if (in_use + display_block_bytes > display_memory_limit()) return nullptr;
  void* block;
  if (free_count > 0) {
    block = free_blocks[--free_count];
  } else if ((block = reserve().take()) != nullptr) {
    // Mapped and faulted in by the reserve's thread.
  } else {
    // None ready: mapped here, never waiting for the reserve's thread.
    // Populated at once: a block is filled before the next is taken, and
    // one fault per page cost a tenth of the scrollback's time while it grew.
    block = mmap(nullptr, display_block_bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED) {
      size_t lowered = in_use / 4 * 3;
      if (lowered < smallest_limit) lowered = smallest_limit;
      if (!limit_lowered || lowered < limit_lowered) {
        limit_lowered = lowered;
        if (debug_level >= 1)
          debug_log(
              "Warning in display_block_take(), the system refused memory; scrollback limit lowered to %llu "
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
  if (free_count == free_capacity) {
    size_t capacity = free_capacity ? free_capacity * 2 : 64;
    void** grown = static_cast<void**>(realloc(free_blocks, capacity * sizeof(void*)));
    if (!grown) {
      if (munmap(block, display_block_bytes) != 0 && debug_level >= 1)
        debug_log("Warning in display_block_give(), munmap failed.\n");
      return;
    }
    free_blocks = grown;
    free_capacity = capacity;
  }
  // Never more than were in use at once: a take reuses them first.
  free_blocks[free_count++] = block;
}

display_block_batch::display_block_batch() { batch_depth++; }

display_block_batch::~display_block_batch() {
  if (--batch_depth == 0 && trim_waiting) display_blocks_trim();
}

void display_blocks_trim() {
  if (batch_depth > 0) {
    trim_waiting = true;
    return;
  }
  trim_waiting = false;
  // The reserve and its thread go too when no scrollback holds memory any
  // more, and after a clear (a trim giving back more blocks than the
  // reserve holds): memory comes back then, the reserve with it; the next
  // take starts it again.
  const size_t unmap = free_count > spare_capacity ? free_count - spare_capacity : 0;
  if (in_use == 0 || unmap >= reserve_capacity) reserve().release();
  if (unmap == 0) return;
  // The highest addresses stay: sorted, the rest go back in a few calls.
  std::sort(free_blocks, free_blocks + free_count, std::less<void*>());
  display_unmap_blocks(free_blocks, unmap, display_block_bytes);
  memmove(free_blocks, free_blocks + unmap, spare_capacity * sizeof(void*));
  free_count = spare_capacity;
}
