#include "display/chunk_pool.h"

#include <cstdlib>
#include <cstring>

#include "display/out_of_memory.h"
#include "display/page_arena.h"
#include "support/debug_log.h"
#include "support/fixed_text.h"

namespace {

constexpr int chunk_block_bytes = 262144;
constexpr int text_slab_bytes = 16384;
constexpr int text_class_step = 8;
constexpr int text_class_limit = 256;  // largest pooled text, terminator included
constexpr int text_class_count = text_class_limit / text_class_step;

long long chunk_bytes_reserved = 0;
long long text_bytes_reserved = 0;
long long text_heap_bytes = 0;
long long chunks_in_use = 0;
long long text_bytes_in_use = 0;

// Chunk objects: a LIFO free list of returned objects, refilled with
// 256 KiB blocks of the page arena. A fresh block is carved one object at a
// time instead of being threaded into a list up front, so its memory is
// touched once, when a chunk is filled, and sits in huge pages where the
// system has them: first touches of fresh 4 KiB pages were most of the cost
// of a growing scrollback.
struct chunk_object_pool {
  void* free_list = nullptr;
  char* carve_next = nullptr;
  char* carve_end = nullptr;
};
chunk_object_pool chunk_pool;
constexpr int chunk_object_size = (int)((sizeof(pelk_textctrl_chunk) + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*));

void chunk_pool_refill() {
  const int count = chunk_block_bytes / chunk_object_size;
  if (library_log_would_write(LOG_VERBOSE)) {
    pelk_fixed_text msg;
    msg.appendf("Allocating %6d objects of size %6d (%9lld bytes), type '%s'", count, chunk_object_size,
                (long long)count * chunk_object_size, "class pelk_textctrl_chunk");
    library_log(msg.c_str(), LOG_VERBOSE);
  }
  char* block = static_cast<char*>(display_arena_take_slab(chunk_block_bytes));
  if (!block) display_out_of_memory("class pelk_textctrl_chunk", chunk_block_bytes);
  chunk_pool.carve_next = block;
  chunk_pool.carve_end = block + (size_t)count * chunk_object_size;
  chunk_bytes_reserved += (long long)count * chunk_object_size;
}

pelk_textctrl_chunk* chunk_take() {
  if (void* object = chunk_pool.free_list) {
    chunk_pool.free_list = *static_cast<void**>(object);
    // After a clear the free list is scattered over memory: fetch the next
    // object while this one is being filled.
    __builtin_prefetch(chunk_pool.free_list, 1);
    return static_cast<pelk_textctrl_chunk*>(object);
  }
  if (chunk_pool.carve_next == chunk_pool.carve_end) chunk_pool_refill();
  void* object = chunk_pool.carve_next;
  chunk_pool.carve_next += chunk_object_size;
  return static_cast<pelk_textctrl_chunk*>(object);
}

void chunk_give(pelk_textctrl_chunk* chunk) {
  *reinterpret_cast<void**>(chunk) = chunk_pool.free_list;
  chunk_pool.free_list = chunk;
}

// Texts of one size class: a free list of returned texts, refilled with
// slabs from the page arena carved one text at a time (like chunk objects).
struct text_pool {
  void* free_list = nullptr;
  char* carve_next = nullptr;
  char* carve_end = nullptr;
};
text_pool text_pools[text_class_count];

void* text_take(int c) {
  text_pool& p = text_pools[c];
  if (void* object = p.free_list) {
    p.free_list = *static_cast<void**>(object);
    // After a clear the free list is scattered over memory: fetch the next
    // object while this one is being filled.
    __builtin_prefetch(p.free_list, 1);
    return object;
  }
  const int size = (c + 1) * text_class_step;
  if (p.carve_end - p.carve_next < size) {
    p.carve_next = static_cast<char*>(display_arena_take_slab(text_slab_bytes));
    if (!p.carve_next) display_out_of_memory("chunk text", text_slab_bytes);
    p.carve_end = p.carve_next + text_slab_bytes / size * size;
    text_bytes_reserved += text_slab_bytes;
  }
  void* object = p.carve_next;
  p.carve_next += size;
  return object;
}

void text_give(int c, void* object) {
  *static_cast<void**>(object) = text_pools[c].free_list;
  text_pools[c].free_list = object;
}

// Index of the size class holding length bytes plus the terminator, or -1.
inline int text_class(int length) {
  int bytes = length + 1;
  if (bytes > text_class_limit) return -1;
  return (bytes + text_class_step - 1) / text_class_step - 1;
}

}  // namespace

char* pelk_chunk_text_alloc(int length) {
  if (length < 0) length = 0;
  int c = text_class(length);
  if (c < 0) {
    text_heap_bytes += length + 1;
    char* text = static_cast<char*>(malloc((size_t)length + 1));
    if (!text) {
      // Same policy as the chunk blocks: without memory the client cannot go on.
      display_out_of_memory("chunk text", length + 1);
    }
    return text;
  }
  text_bytes_in_use += (c + 1) * text_class_step;
  return static_cast<char*>(text_take(c));
}

void pelk_chunk_text_free(char* text, int length) {
  if (!text) return;
  int c = text_class(length);
  if (c < 0) {
    text_heap_bytes -= length + 1;
    free(text);
    return;
  }
  text_bytes_in_use -= (c + 1) * text_class_step;
  text_give(c, text);
}

pelk_textctrl_chunk* pelk_chunk_create(const char* bytes, int length, const pelk_color& color) {
  if (length < 0) length = 0;
  pelk_textctrl_chunk* chunk = chunk_take();
  chunk->color = color;
  chunk->text = pelk_chunk_text_alloc(length);
  if (length > 0) memcpy(chunk->text, bytes, (size_t)length);
  chunk->text[length] = 0;
  chunk->next = nullptr;
  chunk->width = 0;
  chunks_in_use++;
  return chunk;
}

void pelk_chunk_destroy(pelk_textctrl_chunk* chunk) {
  if (!chunk) return;
  pelk_chunk_text_free(chunk->text, (int)strlen(chunk->text));
  chunk->text = nullptr;
  chunks_in_use--;
  chunk_give(chunk);
}

void pelk_chunk_truncate(pelk_textctrl_chunk* chunk, int length) {
  int old_length = (int)strlen(chunk->text);
  if (length > old_length) length = old_length;
  if (length < 0) length = 0;
  char* fresh = pelk_chunk_text_alloc(length);
  memcpy(fresh, chunk->text, (size_t)length);
  fresh[length] = 0;
  pelk_chunk_text_free(chunk->text, old_length);
  chunk->text = fresh;
}

pelk_chunk_pool_stats pelk_chunk_pool_get_stats() {
  return {chunks_in_use, chunk_bytes_reserved, text_bytes_reserved, text_heap_bytes, text_bytes_in_use};
}
