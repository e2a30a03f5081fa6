// A few scrollback blocks mapped and faulted in ahead of need by a thread of
// their own, so a flood's scrollback growth never waits for the kernel on
// the window's thread: the kernel allocating, zeroing and entering fresh
// pages took about a third of the time of a scrollback growing at full
// speed, and that work now happens on another core.
//
// The window's thread takes a ready block under a short lock and never
// waits for the thread: with the reserve empty it maps a block itself. The
// thread only maps fresh memory and sleeps while the reserve holds at least
// half its capacity. The ready blocks are not counted as in use by a
// scrollback (at most capacity of them, resident), and release() gives them
// back to the system.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

class display_block_reserve {
 public:
  // Blocks of block_bytes (a multiple of the page size); the thread starts
  // at the first take.
  display_block_reserve(size_t capacity, size_t block_bytes);
  ~display_block_reserve();
  display_block_reserve(const display_block_reserve&) = delete;
  display_block_reserve& operator=(const display_block_reserve&) = delete;

  // A ready block (page-aligned, zeroed, resident), or null when none is
  // ready, the thread could not start, or this is a forked child.
  void* take();
  // Stops the thread and unmaps the ready blocks; a later take starts over.
  void release();
  // Blocks ready now.
  size_t ready() const;
  size_t capacity() const { return capacity_; }
  // Mappings the system refused the thread (it then sleeps until the next
  // take finds the reserve below half).
  long long refusals() const;

 private:
  void run();

  const size_t capacity_;
  const size_t block_bytes_;
  const size_t low_water_;
  std::unique_ptr<void*[]> ready_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
  // Touched by the taking thread only, read before the lock.
  pid_t owner_ = 0;  // the process the thread runs in
  bool started_ = false;
  bool start_failed_ = false;
  // Under the lock.
  size_t count_ = 0;
  long long refusals_ = 0;
  bool wanted_ = false;
  bool sleeping_ = false;
  bool stopping_ = false;
};

// Unmaps n blocks of block_bytes, sorting the list: neighbours go back in one
// call (each munmap flushes the TLB, half a millisecond on some machines).
void display_unmap_blocks(void** blocks, size_t n, size_t block_bytes);
