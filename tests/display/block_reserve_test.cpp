// Blocks mapped ahead of need by a thread: what the window's thread takes is
// fresh, whole and its own while the thread refills; a release stops the
// thread whatever it is doing; a forked child never waits on a lock the
// thread held; and the scrollback's reserve goes after a clear and once no
// scrollback holds a block. Run under ThreadSanitizer too.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "display/block_reserve.h"
#include "display/memory_blocks.h"

namespace {

constexpr size_t block = 65536;

// Polls for the condition: true once it holds, false after ms.
template <class F>
bool wait_until(F cond, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// What the scrollback does: a ready block, else one mapped here.
void* take_or_map(display_block_reserve& reserve, int& from_reserve) {
  if (void* b = reserve.take()) {
    from_reserve++;
    return b;
  }
  void* b = mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return b == MAP_FAILED ? nullptr : b;
}

TEST(BlockReserve, BlocksTakenWhileItRefillsAreFreshAndApart) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  display_block_reserve reserve(8, block);
  int from_reserve = 0;
  std::vector<void*> taken;
  taken.push_back(take_or_map(reserve, from_reserve));
  ASSERT_TRUE(wait_until([&] { return reserve.ready() == reserve.capacity(); }, 10000));
  // Far more than the reserve holds, so takes race the refilling thread.
  for (int i = 0; i < 200; i++) taken.push_back(take_or_map(reserve, from_reserve));
  EXPECT_GE(from_reserve, 8);
  for (size_t i = 0; i < taken.size(); i++) {
    ASSERT_NE(taken[i], nullptr);
    ASSERT_EQ((uintptr_t)taken[i] % page, 0u);
    unsigned char* bytes = static_cast<unsigned char*>(taken[i]);
    for (size_t at = 0; at < block; at += page / 2)
      ASSERT_EQ(bytes[at] | bytes[block - 1], 0) << "block " << i << " was not fresh";
    // Stamped through, so two blocks that overlap show below.
    for (size_t at = 0; at < block; at += sizeof(size_t)) memcpy(bytes + at, &i, sizeof i);
  }
  for (size_t i = 0; i < taken.size(); i++) {
    size_t first = 0, last = 0;
    memcpy(&first, taken[i], sizeof first);
    memcpy(&last, static_cast<const char*>(taken[i]) + block - sizeof last, sizeof last);
    EXPECT_EQ(first, i);
    EXPECT_EQ(last, i);
  }
  for (void* b : taken) munmap(b, block);
  EXPECT_EQ(reserve.refusals(), 0);
}

TEST(BlockReserve, ReleaseStopsTheThreadAndAReserveStartsAgain) {
  display_block_reserve reserve(16, block);
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    // Released right away, while the thread is still mapping.
    void* b = reserve.take();
    if (b) munmap(b, block);
    reserve.release();
    EXPECT_EQ(reserve.ready(), 0u);
    b = reserve.take();
    if (b) munmap(b, block);
    ASSERT_TRUE(wait_until([&] { return reserve.ready() == reserve.capacity(); }, 10000));
  }
  // Destroyed full, its thread asleep.
}

TEST(BlockReserve, AForkedChildTakesNothingAndDoesNotHang) {
  display_block_reserve reserve(8, block);
  // Forks while the thread refills, so some catch it holding the lock.
  for (int round = 0; round < 20; round++) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 6; i++)
      if (void* b = reserve.take()) munmap(b, block);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // No thread here: the lock it may have held must not be waited on.
      for (int i = 0; i < 50; i++)
        if (reserve.take()) _exit(2);
      reserve.release();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(BlockReserve, TheScrollbacksReserveGoesAfterAClearAndWhenNoBlockIsHeld) {
  ASSERT_EQ(display_memory_in_use(), 0u);
  struct clear_case {
    const char* name;
    size_t kept;  // blocks still held after the trim
  };
  const clear_case cases[] = {{"a clear, one block kept", 1}, {"the last scrollback gone", 0}};
  for (const clear_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<void*> held;
    for (int i = 0; i < 48; i++) {
      held.push_back(display_block_take());
      ASSERT_NE(held.back(), nullptr);
    }
    ASSERT_TRUE(wait_until([] { return display_memory_ready() > 0; }, 10000));
    EXPECT_LE(display_memory_ready(), 32 * display_block_bytes);
    for (size_t i = c.kept; i < held.size(); i++) display_block_give(held[i]);
    display_blocks_trim();
    EXPECT_EQ(display_memory_ready(), 0u);
    for (size_t i = 0; i < c.kept; i++) display_block_give(held[i]);
    display_blocks_trim();
    EXPECT_EQ(display_memory_in_use(), 0u);
  }
}

}  // namespace
