// Backing memory for the scrollback's texts and render nodes. A long
// session stores several times the bytes it receives, so most of the cost
// of appending is the first touch of fresh pages; taking that memory in
// 2 MiB regions the kernel may back with huge pages makes it a fraction.
// Slabs are handed out by size and recycled, never returned to the system.
// User-interface thread only.
#pragma once

#include <cstddef>

// A slab of slab_bytes (a multiple of 4096, at most 1 MiB), 16-byte aligned.
void* display_arena_take_slab(size_t slab_bytes);
// Gives a slab back for reuse by a later take of the same size.
void display_arena_give_slab(void* slab, size_t slab_bytes);
// Bytes taken from the system so far.
size_t display_arena_reserved();
