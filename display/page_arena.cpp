/*
 * Cuts slabs of whole 4096-byte pages from 2 MiB regions by moving region_next forward. A slab
 * given back joins the recycled list for its page count, and a take looks there before it cuts new
 * memory.
 */
#include "display/page_arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "display/out_of_memory.h"
#include "support/debug_log.h"

namespace {

constexpr size_t region_bytes = 2u << 20;
constexpr size_t max_slab = 1u << 20;
constexpr int size_steps = (int)(max_slab / 4096);

// The link occupies the first bytes of the free slab itself, so giving a slab back overwrites its
// contents.
struct free_slab {
  free_slab* next;
};

char* region_next = nullptr;
char* region_end = nullptr;
size_t reserved = 0;
free_slab* recycled[size_steps + 1];

void new_region() {
  void* p = mmap(nullptr, region_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) display_out_of_memory("scrollback text region", (long long)region_bytes);
#ifdef MADV_HUGEPAGE
  // Advice only: without huge pages the region works the same.
  madvise(p, region_bytes, MADV_HUGEPAGE);
#endif
  region_next = static_cast<char*>(p);
  region_end = region_next + region_bytes;
  reserved += region_bytes;
}

}  // namespace

void* display_arena_take_slab(size_t slab_bytes) {
  // Rounds up to whole pages: 5000 becomes 8192, which is step 2.
  slab_bytes = (slab_bytes + 4095) / 4096 * 4096;
  if (slab_bytes == 0 || slab_bytes > max_slab) return nullptr;
  size_t step = slab_bytes / 4096;
  if (free_slab* s = recycled[step]) {
    recycled[step] = s->next;
    return s;
  }
  // The tail of a region too short for this slab is left unused (at most
  // one slab's worth per region).
  if (!region_next || (size_t)(region_end - region_next) < slab_bytes) new_region();
  void* slab = region_next;
  region_next += slab_bytes;
  return slab;
}

void display_arena_give_slab(void* slab, size_t slab_bytes) {
  if (!slab) return;
  // The size must round to the same step as at the take, since it alone picks the list.
  slab_bytes = (slab_bytes + 4095) / 4096 * 4096;
  size_t step = slab_bytes / 4096;
  if (step == 0 || step > (size_t)size_steps) return;
  free_slab* s = static_cast<free_slab*>(slab);
  s->next = recycled[step];
  recycled[step] = s;
}

size_t display_arena_reserved() { return reserved; }
