/*
 * Covers the block allocator and its pool, the growing pointer array, the string hash with the
 * pointer hash table built on such hashes, and the conversion of an offset to an angle. Allocator
 * totals are counted for the whole process, so the tests compare differences and not absolute
 * values. The containers store pointers only, so the items under test stay at fixed addresses
 * while a container uses them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/bulk_allocate.h"
#include "support/compass.h"
#include "support/pointer_array.h"
#include "support/pointer_hash.h"
#include "tests/support/log_capture.h"

namespace {

// Size 10 rounds up to 16, and 100 bytes hold 6 such objects. A block too small for one object
// still yields one, as with 3 bytes for size 8. Size 0 becomes 8, the room needed for the link.
TEST(BulkAllocate, ChainsObjectsInAddressOrder) {
  struct {
    int object_size;
    int block_bytes;
    int size;
    int count;
  } cases[] = {
      // Sizes round up to whole pointers so every object holds its link.
      {10, 100, 16, 6}, {16, 100, 16, 6}, {1, 3, 8, 1}, {0, 64, 8, 8}, {40, 10, 40, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pelk_bulk_object_size(c.object_size), c.size);
    int64_t bytes_before = pelk_bulk_total_bytes();
    int64_t blocks_before = pelk_bulk_total_blocks();
    char* first =
        static_cast<char*>(pelk_bulk_allocate(c.object_size, "test_object", c.block_bytes));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(void*), 0u);
    int n = 0;
    for (void* p = first; p; p = pelk_bulk_next(p)) {
      EXPECT_EQ(p, first + n * c.size);
      // Overwrites everything after the link. If objects overlapped, a later link would be damaged
      // and the walk would go wrong.
      memset(static_cast<char*>(p) + sizeof(void*), 0xAB,
             static_cast<size_t>(c.size) - sizeof(void*));
      n++;
      // Also stops the walk if the chain runs in a circle.
      ASSERT_LE(n, c.count);
    }
    EXPECT_EQ(n, c.count) << c.object_size << "/" << c.block_bytes;
    EXPECT_EQ(pelk_bulk_total_bytes() - bytes_before, static_cast<int64_t>(c.count) * c.size);
    EXPECT_EQ(pelk_bulk_total_blocks() - blocks_before, 1);
  }
}

TEST(BulkAllocate, LogsEachBlock) {
  log_capture log;
  pelk_bulk_allocate(10, "text_chunk", 100);
  EXPECT_TRUE(log.contains(
      "Allocating      6 objects of size     16 (       96 bytes), type 'text_chunk'\n"));
}

TEST(BulkAllocate, OversizedObjectIsRefused) {
  log_capture log;
  // Rounding this size up to a whole pointer would exceed the range of int, so it has to be
  // refused beforehand.
  EXPECT_EQ(pelk_bulk_allocate(2147483647, "huge", 100), nullptr);
  EXPECT_TRUE(log.contains(
      "Error in pelk_bulk_allocate(), object size 2147483647 too large, type 'huge'.\n"));
  pelk_bulk_pool pool("huge", 100, max_object_size + 1);
  EXPECT_EQ(pool.take(), nullptr);
}

TEST(BulkPool, RefillsWhenEmptyAndReusesReturnedObjects) {
  pelk_bulk_pool pool("pooled", 64, 24);
  int64_t blocks_before = pelk_bulk_total_blocks();
  std::vector<void*> taken;
  // Objects of 24 bytes fit twice into 64, so five of them need three blocks, with one object left
  // over in the last.
  for (int i = 0; i < 5; i++) taken.push_back(pool.take());  // 2 per block of 64
  EXPECT_EQ(pelk_bulk_total_blocks() - blocks_before, 3);
  pool.give_back(taken[2]);
  // The returned object comes back first, ahead of the one still unused in the third block.
  EXPECT_EQ(pool.take(), taken[2]);
}

TEST(PointerArray, GrowsPastInnerRoomKeepingOrder) {
  pelk_pointer_array array;
  static char items[300];
  EXPECT_EQ(array.get(0), nullptr);
  for (int i = 0; i < 300; i++) ASSERT_EQ(array.append(&items[i]), 1);
  EXPECT_EQ(array.count(), 300);
  EXPECT_EQ(array.capacity(), 512);
  for (int i = 0; i < 300; i++) EXPECT_EQ(array.get(i), &items[i]) << i;
  // An index outside the current count gives null, which is also why index 0 gives null after
  // clear().
  EXPECT_EQ(array.get(-1), nullptr);
  EXPECT_EQ(array.get(300), nullptr);
  array.clear();
  EXPECT_EQ(array.count(), 0);
  EXPECT_EQ(array.get(0), nullptr);
}

TEST(OneAtATimeHash, KnownValues) {
  // Fixed results pin the algorithm, so any change to it is noticed.
  EXPECT_EQ(pelk_one_at_a_time_hash(""), 447547777u);
  EXPECT_EQ(pelk_one_at_a_time_hash("a"), 1519329944u);
  EXPECT_EQ(pelk_one_at_a_time_hash("sounds/rain.ogg"), 870977811u);
  // An explicit length hashes only that many characters, here just the folder name.
  EXPECT_EQ(pelk_one_at_a_time_hash("sounds/rain.ogg", 6), pelk_one_at_a_time_hash("sounds"));
}

struct named {
  std::string name;
};

// Must give the same value as hash_key for the same text; otherwise an item is stored in one
// bucket and looked up in another.
uint32_t hash_named(const void* item) {
  return pelk_one_at_a_time_hash(static_cast<const named*>(item)->name.c_str());
}
uint32_t hash_key(const void* key) {
  return pelk_one_at_a_time_hash(static_cast<const char*>(key));
}
int matches(const void* item, const void* key) {
  return static_cast<const named*>(item)->name == static_cast<const char*>(key);
}
// Puts every item in one bucket, to test long chains.
uint32_t same_hash(const void*) { return 7; }

TEST(VoidPointerHashTable, DoublesAtThe130thItemAndFindsEverything) {
  VoidPointerHashTable table(hash_named, hash_key, matches);
  // Sized once and never grown, because the table keeps the addresses of the elements.
  std::vector<named> items(1000);
  for (size_t i = 0; i < items.size(); i++) items[i].name = "file" + std::to_string(i) + ".ogg";
  EXPECT_EQ(table.bucket_count(), 256);
  for (int i = 0; i < 129; i++) ASSERT_EQ(table.add(&items[i]), 1);
  EXPECT_EQ(table.bucket_count(), 256);
  // With 129 items present, one more than half of the 256 buckets, the next add doubles the table.
  // The same rule doubles it at the 258th and 514th item, which gives the 2048 buckets expected at
  // the end.
  ASSERT_EQ(table.add(&items[129]), 1);
  EXPECT_EQ(table.bucket_count(), 512);
  for (int i = 0; i < 130; i++) EXPECT_EQ(table.find(items[i].name.c_str()), &items[i]) << i;

  for (size_t i = 130; i < items.size(); i++) ASSERT_EQ(table.add(&items[i]), 1);
  EXPECT_EQ(table.count(), 1000);
  EXPECT_EQ(table.bucket_count(), 2048);
  for (size_t i = 0; i < items.size(); i++)
    EXPECT_EQ(table.find(items[i].name.c_str()), &items[i]) << i;
  EXPECT_EQ(table.find("missing.ogg"), nullptr);
}

TEST(VoidPointerHashTable, RemoveDuplicateAndClear) {
  log_capture log;
  VoidPointerHashTable table(hash_named, hash_key, matches);
  named a{"a"}, b{"b"}, a_again{"a"};
  EXPECT_EQ(table.add(&a), 1);
  EXPECT_EQ(table.add(&b), 1);
  // Duplicates are recognized by address and not by key, so the same pointer is refused here while
  // a_again is accepted below.
  EXPECT_EQ(table.add(&a), 0);
  EXPECT_TRUE(
      log.contains("Error in VoidPointerHashTable::add(), attempt to add duplicate thing.\n"));
  // A different item with an equal key is a separate entry.
  EXPECT_EQ(table.add(&a_again), 1);
  EXPECT_EQ(table.count(), 3);

  EXPECT_EQ(table.remove(&a_again), 1);
  EXPECT_EQ(table.remove(&a_again), 0);
  // Removal goes by address as well: the other item with the key "a" must remain and be found.
  EXPECT_EQ(table.find("a"), &a);
  EXPECT_EQ(table.remove(&a), 1);
  EXPECT_EQ(table.find("a"), nullptr);
  EXPECT_EQ(table.find("b"), &b);
  EXPECT_EQ(table.add(nullptr), 0);

  table.clear();
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.find("b"), nullptr);
  EXPECT_EQ(table.add(&b), 1);
}

TEST(VoidPointerHashTable, ReportsLongBuckets) {
  log_capture log;
  VoidPointerHashTable table(same_hash, same_hash, matches);
  std::vector<named> items(52);
  for (size_t i = 0; i < items.size(); i++) items[i].name = std::to_string(i);
  // 51 items share the bucket without a report. The next add finds those 51 and reports them, yet
  // still stores its item.
  for (int i = 0; i < 51; i++) table.add(&items[i]);
  EXPECT_FALSE(log.contains("things in bucket"));
  EXPECT_EQ(table.add(&items[51]), 1);
  EXPECT_TRUE(log.contains("Error in VoidPointerHashTable::add(), found 51 things in bucket 7.\n"));
  EXPECT_EQ(table.find("0"), &items[0]);  // first match in the shared bucket
}

TEST(CompassAngle, QuadrantsAndWrap) {
  struct {
    int dx, dy, angle;
  } cases[] = {
      {0, 0, 90},    {1, 1, 45},      {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315},
      {0, 5, 90},    {0, -5, 270},    {5, 0, 0},    {-5, 0, 180},  {2, 1, 27},
      {1000, -1, 0}, {-1000, 1, 180}, {1, 2, 63},   {-3, -4, 233},
  };
  for (const auto& c : cases) EXPECT_EQ(compass_angle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

}  // namespace
