// Memory of the scrollback: its text and the tables over it come in blocks
// of 64 KiB mapped from the system and given back to it when freed (a few
// are kept for reuse, a few more are mapped ahead of need by a thread of
// their own), so memory returns after a clear or when old text is
// released. All blocks of all displays count against one limit; a take
// beyond it, or one the system refuses, returns null and the caller makes
// room by releasing its oldest text. User-interface thread only.
#pragma once

#include <cstddef>

constexpr size_t display_block_bytes = 65536;

// A block of display_block_bytes (page-aligned, contents undefined), or
// null when the limit is reached or the system has no memory left. A
// refusal by the system lowers the limit to three quarters of what is in
// use, so the rest of the program keeps room to work.
void* display_block_take();
// Gives a block back; it is kept for reuse until the next trim.
void display_block_give(void* block);
// Returns free blocks to the system, all but a few kept for reuse; done
// after a clear or a release, so a scrollback that let go of many blocks
// gives them back in a few calls.
void display_blocks_trim();

// While one lives, trims wait for its end: a clear that empties several
// tables one after another gives all their blocks back in one trim (the
// blocks of different tables lie interleaved).
class display_block_batch {
 public:
  display_block_batch();
  ~display_block_batch();
  display_block_batch(const display_block_batch&) = delete;
  display_block_batch& operator=(const display_block_batch&) = delete;
};

// Bytes in blocks handed out and not given back.
size_t display_memory_in_use();
// Bytes mapped and resident ahead of need (display/block_reserve.h): at most
// 2 MiB, outside the limit, given back after a clear and once no scrollback
// holds a block.
size_t display_memory_ready();
// The limit in force: the one set, else the automatic one.
size_t display_memory_limit();
// Sets the limit in bytes; 0 returns to the automatic limit.
void display_set_memory_limit(size_t bytes);
// The automatic limit: a quarter of physical memory, and no more than half
// of the address space the process may still take (prlimit, ulimit -v).
size_t display_default_memory_limit();
