/*
 * Pins down the exact output of the generators as well as their ranges. The pelk_random tests
 * mostly start from the fixed state of a new object or of init(), so an expected number depends on
 * how many draws came before it. The process-wide generators keep their state between tests, so
 * their tests seed or rekey first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/random.h"

namespace {

TEST(PelkRandom, FirstValuesAfterInit) {
  pelk_random r;
  // One step is a multiply and add in 64 bits: the low half is the value drawn, the high half the
  // new carry.
  const uint64_t product = 809430660ull * 123456789ull + 362436ull;
  EXPECT_EQ(r.next(), static_cast<uint32_t>(product));
  EXPECT_EQ(r.carry(), static_cast<uint32_t>(product >> 32));
  const uint32_t expected[] = {4161915722u, 2486896948u, 4201678858u, 1546165613u};
  for (uint32_t e : expected) EXPECT_EQ(r.next(), e);
  r.init();
  EXPECT_EQ(r.next(), 3206204568u);
}

TEST(PelkRandom, SeedSavesStateThatRewindRestores) {
  pelk_random r;
  r.seed(1700000000u);
  // Braces evaluate the calls from left to right, so the vector holds the draws in order.
  std::vector<uint32_t> first = {r.next(), r.next(), r.next()};
  EXPECT_EQ(first, (std::vector<uint32_t>{217478314u, 2192764161u, 556493292u}));
  r.rewind();
  EXPECT_EQ((std::vector<uint32_t>{r.next(), r.next(), r.next()}), first);

  pelk_random a, b, c;
  a.seed(1, 2);
  b.seed(1, 2);
  c.seed(1, 2, 3);
  EXPECT_EQ(a.next(), b.next());
  EXPECT_NE(a.next(), c.next());
}

TEST(PelkRandom, RangeUsesTwoFormulas) {
  pelk_random r;
  // The first value is 3206204568, whose upper 16 bits are 48922; 489220000 / 65536 cuts to 7464,
  // plus 1.
  EXPECT_EQ(r.range(10000), 7465);  // (10000 * (first >> 16)) / 65536 + 1
  r.init();
  EXPECT_EQ(r.range(10001), 9692);  // draws twice
  // This is the third value of the sequence, so range(10001) used up the first two.
  EXPECT_EQ(r.next(), 2486896948u);
  r.init();
  EXPECT_EQ(r.range(2000000000), 1938032665);
}

TEST(PelkRandom, RangesStayInBounds) {
  pelk_random r;
  r.seed(99);
  for (int i = 0; i < 20000; i++) {
    ASSERT_EQ(r.range(1), 1);
    int v = r.range(6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    int big = r.range(1000000);
    ASSERT_GE(big, 1);
    ASSERT_LE(big, 1000000);
    ASSERT_LT(r.below(3), 3);
    ASSERT_EQ(r.below(1), 0);
    int wide = r.below(100000);
    ASSERT_GE(wide, 0);
    ASSERT_LT(wide, 100000);
    double u = r.unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  r.init();
  // Those bits are 52376, and 1000 * 52376 / 65536 cuts to 799.
  EXPECT_EQ(r.below(1000), 799);  // low 16 bits of the first value
}

TEST(PelkRandom, Dice) {
  pelk_random r;
  EXPECT_EQ(r.dice(501, 6), 0);
  EXPECT_EQ(r.dice(0, 6), 0);
  EXPECT_EQ(r.dice(-2, 6), 0);
  EXPECT_EQ(r.dice(500, 1), 500);
  EXPECT_GT(r.dice(500, 2000000000), 0);  // the sum saturates instead of overflowing
  EXPECT_LE(r.range(-1000000), 1);        // nonsense, but defined
  for (int i = 0; i < 1000; i++) {
    int v = r.dice(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 18);
  }
}

TEST(ProcessGenerators, RekeyGivesTheSameSequenceForTheSameKey) {
  background_random_rekey(42);
  std::vector<uint32_t> first = {background_random_next(), background_random_next(),
                                 background_random_next()};
  EXPECT_EQ(first, (std::vector<uint32_t>{8593038u, 2411340753u, 3367827164u}));
  // Moves the generator on, so that a rekey has to discard its position too.
  for (int i = 0; i < 17; i++) background_random_next();
  background_random_rekey(43);
  uint32_t other = background_random_next();
  EXPECT_NE(other, first[0]);
  background_random_rekey(42);
  EXPECT_EQ((std::vector<uint32_t>{background_random_next(), background_random_next(),
                                   background_random_next()}),
            first);
}

TEST(ProcessGenerators, ApplicationWrappersStayInRange) {
  random_seed_at_startup(1700000000u);
  for (int i = 0; i < 10000; i++) {
    float u = random_unit();
    ASSERT_GE(u, 0.0f);
    // A double just below 1 can round to exactly 1.0f, which this would catch.
    ASSERT_LT(u, 1.0f);
    ASSERT_LT(random_below(7), 7);
  }
  // Seeding the application generator leaves the background one alone.
  background_random_rekey(42);
  EXPECT_EQ(background_random_next(), 8593038u);
}

}  // namespace
