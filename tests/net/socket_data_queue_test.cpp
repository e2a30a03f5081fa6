// The byte queue at its buffer edges and limits, and the shared pool.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/socket_data_queue.h"

namespace {

// The tests build their lengths from this, so they keep hitting the buffer edges if the size
// changes; only the 4073 in a note below assumes 4072.
constexpr int B = private_socket_queue_buffer::data_size;

std::string pattern(int n, int seed = 0) {
  std::string s((size_t)n, 0);
  // The seed shifts the starting letter, so seed 5 begins at 'f' and two runs can be told apart.
  for (int i = 0; i < n; i++) s[(size_t)i] = (char)('a' + (i + seed) % 26);
  return s;
}

std::string drain(pelk_socket_data_queue& q, int piece) {
  std::string out;
  std::vector<char> buf((size_t)piece);
  // Stops at the first read that gives nothing, so a read shorter than piece is fine.
  for (int n; (n = q.read_block(buf.data(), piece)) > 0;) out.append(buf.data(), (size_t)n);
  return out;
}

TEST(SocketDataQueue, BufferEdgesAndOddReadSizesKeepEveryByteInOrder) {
  pelk_socket_data_queue q;
  const std::string first = pattern(B);
  EXPECT_EQ(B, q.write_bytes(first.data(), B));
  // Filling a buffer to its last byte must not fetch the next one early.
  EXPECT_EQ(1, q.buffer_count());
  EXPECT_EQ(1, q.put_char('!'));  // the 4073rd byte starts a second buffer
  EXPECT_EQ(2, q.buffer_count());
  const std::string more = pattern(3 * B + 17, 5);
  EXPECT_EQ((int)more.size(), q.write_bytes(more.data(), (int)more.size()));
  // 8189 bytes is more than two buffers hold (8144), so buffer edges fall inside a single request.
  EXPECT_EQ(first + "!" + more, drain(q, 8192 - 3));
  EXPECT_TRUE(q.is_empty());
}

TEST(SocketDataQueue, ReadingANotFullBufferEmptyKeepsItForLaterWrites) {
  pelk_socket_data_queue q;
  EXPECT_EQ(5, q.write_text("hello"));
  char buf[16];
  EXPECT_EQ(5, q.read_block(buf, sizeof buf));
  EXPECT_TRUE(q.is_empty());
  EXPECT_EQ(1, q.buffer_count());  // kept: the producer may still append
  EXPECT_EQ(0, q.read_block(buf, sizeof buf));
  EXPECT_EQ(6, q.write_text(" world"));
  EXPECT_EQ(1, q.buffer_count());
  EXPECT_EQ(6, q.read_block(buf, sizeof buf));
  EXPECT_EQ(" world", std::string(buf, 6));
}

TEST(SocketDataQueue, LimitRefusesTheNextBufferUntilAFullOneIsRead) {
  pelk_socket_data_queue q;
  q.set_buffer_limit(1);
  const std::string data = pattern(B + 10);
  // Only what fits is taken: 4072 of the 4082 bytes, and the caller keeps the other 10.
  EXPECT_EQ(B, q.write_bytes(data.data(), (int)data.size()));
  EXPECT_EQ(1, q.is_full());
  EXPECT_EQ(0, q.put_char('x'));
  std::string got = drain(q, 1000);
  EXPECT_EQ(data.substr(0, B), got);
  EXPECT_EQ(0, q.is_full());
  // A buffer that was filled and then read is given up, unlike the part-filled one in the test
  // above; that is what makes room under the limit.
  EXPECT_EQ(0, q.buffer_count());
  EXPECT_EQ(1, q.put_char('x'));
  q.reset();
  EXPECT_TRUE(q.is_empty());
  EXPECT_EQ(0, q.buffer_count());
}

TEST(SocketDataQueue, BuffersReturnToThePoolAndAreReusedAcrossThreads) {
  {
    pelk_socket_data_queue q;
    const std::string data = pattern(4 * B);
    q.write_bytes(data.data(), (int)data.size());
  }
  const int pooled = private_socket_queue_buffer::pooled_count();
  // At least, not exactly: the pool is shared by the whole process and may hold buffers from
  // earlier tests.
  EXPECT_GE(pooled, 4);
  // Queues on several threads share the pool; every queue keeps its bytes.
  std::vector<std::thread> threads;
  // Ints, not bools: vector<bool> packs its elements into shared words, and threads writing
  // neighbours would race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([t, &ok] {
      for (int round = 0; round < 200; round++) {
        pelk_socket_data_queue q;
        // Length and letters differ by thread, so a buffer handed to two queues at once would show
        // up as wrong bytes.
        const std::string data = pattern(2 * B + t * 31 + round, t);
        q.write_bytes(data.data(), (int)data.size());
        if (drain(q, 777) != data) return;
      }
      ok[(size_t)t] = 1;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::vector<int>(4, 1), ok);
}

}  // namespace
