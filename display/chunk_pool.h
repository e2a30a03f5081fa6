// Coloured text runs of the scrollback and the pools they come from.
//
// Chunk objects come from one LIFO free list refilled in 256 KiB blocks of
// the page arena (carved as needed, so fresh memory is touched once), so a
// client that runs for days does not allocate per run. Chunk texts come
// from free lists by size class (8-byte steps up to 256 bytes; longer texts
// use the heap), which keeps a stored run close to its real length.
// Everything here runs on the user-interface thread only.
#pragma once

#include "display/display_color.h"

// Fields ordered so the object takes 32 bytes.
struct pelk_textctrl_chunk {
  pelk_color color;
  int width;  // pixel width of text under the owner's glyph widths
  char* text;  // owned, NUL-terminated
  pelk_textctrl_chunk* next;
};

// A chunk holding a copy of exactly length bytes of bytes in colour,
// unlinked, width 0.
pelk_textctrl_chunk* pelk_chunk_create(const char* bytes, int length, const pelk_color& color);
// Frees the text and returns the chunk object to the pool.
void pelk_chunk_destroy(pelk_textctrl_chunk* chunk);
// Replaces the chunk's text by a fresh copy of its first length bytes.
void pelk_chunk_truncate(pelk_textctrl_chunk* chunk, int length);

// Text storage: room for length bytes plus the terminator.
char* pelk_chunk_text_alloc(int length);
void pelk_chunk_text_free(char* text, int length);

// Process-wide totals for the memory benchmark and tests.
struct pelk_chunk_pool_stats {
  long long chunks_in_use;
  long long chunk_bytes_reserved;  // bytes taken for chunk objects
  long long text_bytes_reserved;   // bytes taken for pooled texts
  long long text_heap_bytes;       // bytes of texts beyond the pooled sizes
  long long text_bytes_in_use;     // pooled bytes held by live texts
};
pelk_chunk_pool_stats pelk_chunk_pool_get_stats();
