#include "display/block_reserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <system_error>

#include "support/debug_log.h"

void display_unmap_blocks(void** blocks, size_t n, size_t block_bytes) {
  std::sort(blocks, blocks + n, std::less<void*>());
  size_t i = 0;
  while (i < n) {
    char* start = static_cast<char*>(blocks[i]);
    size_t run = 1;
    while (i + run < n && blocks[i + run] == start + run * block_bytes) run++;
    if (munmap(start, run * block_bytes) != 0 && debug_level >= 1)
      debug_log("Warning in display_unmap_blocks(), munmap of %zu blocks failed.\n", run);
    i += run;
  }
}

display_block_reserve::display_block_reserve(size_t capacity, size_t block_bytes)
    : capacity_(capacity ? capacity : 1),
      block_bytes_(block_bytes),
      low_water_((capacity_ + 1) / 2),
      ready_(new void*[capacity_]) {}

display_block_reserve::~display_block_reserve() { release(); }

void* display_block_reserve::take() {
  // Before the lock: in a forked child the thread is gone, and the lock may
  // have been held by it at the fork. (started_ and owner_ are the taking
  // thread's own.)
  if (start_failed_ || (started_ && owner_ != getpid())) return nullptr;
  std::unique_lock<std::mutex> hold(lock_);
  void* block = count_ > 0 ? ready_[--count_] : nullptr;
  if (count_ < low_water_) {
    wanted_ = true;
    if (!started_) {
      stopping_ = false;
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        start_failed_ = true;
        if (debug_level >= 1)
          debug_log("Warning in display_block_reserve::take(), no thread for the block reserve.\n");
        return block;
      }
      started_ = true;
      owner_ = getpid();
    } else if (sleeping_) {
      // Told after the lock is let go, so the thread does not wake into it.
      sleeping_ = false;
      hold.unlock();
      wake_.notify_one();
    }
  }
  return block;
}

void display_block_reserve::run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    sleeping_ = true;
    wake_.wait(hold, [this] { return stopping_ || wanted_; });
    sleeping_ = false;
    if (stopping_) return;
    wanted_ = false;
    // Only fresh mappings, outside the lock: a take meanwhile waits for
    // nothing but a few stores. One block a call, as the window's thread
    // maps them, so none becomes part of a huge page.
    while (!stopping_ && count_ < capacity_) {
      hold.unlock();
      void* block = mmap(nullptr, block_bytes_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      hold.lock();
      if (block == MAP_FAILED) {
        refusals_++;
        break;
      }
      ready_[count_++] = block;
    }
  }
}

void display_block_reserve::release() {
  if (started_ && owner_ != getpid()) return;
  std::unique_lock<std::mutex> hold(lock_);
  if (started_) {
    stopping_ = true;
    hold.unlock();
    wake_.notify_one();
    thread_.join();
    hold.lock();
    started_ = false;
  }
  display_unmap_blocks(ready_.get(), count_, block_bytes_);
  count_ = 0;
  wanted_ = false;
  sleeping_ = false;
}

size_t display_block_reserve::ready() const {
  std::lock_guard<std::mutex> hold(lock_);
  return count_;
}

long long display_block_reserve::refusals() const {
  std::lock_guard<std::mutex> hold(lock_);
  return refusals_;
}
