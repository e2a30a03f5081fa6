/*
 * Tests a text buffer with a fixed capacity of 5999 characters, where an append that does not fit
 * is cut and returns 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/fixed_text.h"

namespace {

TEST(FixedText, AppendsAreCutAt5999Characters) {
  pelk_fixed_text t;
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.append(std::string(5990, 'a').c_str()), 1);
  // Adds 9 characters to 5990, reaching the capacity without a cut.
  EXPECT_EQ(t.appendf("%d-%s", 12345, "xyz"), 1);  // exactly fills the 5999 characters
  EXPECT_EQ(t.length(), 5999);
  EXPECT_TRUE(t.full());
  EXPECT_EQ(t.append_char('z'), 0);
  // Adding nothing to a full buffer loses nothing, so it still succeeds.
  EXPECT_EQ(t.append(""), 1);
  EXPECT_EQ(t.length(), 5999);
  EXPECT_EQ(std::string(t.c_str()).substr(5990), "12345-xyz");
}

TEST(FixedText, NullAppendsNullMarker) {
  pelk_fixed_text t;
  EXPECT_EQ(t.append(nullptr), 1);
  EXPECT_EQ(t.append(nullptr, 3), 1);
  EXPECT_STREQ(t.c_str(), "(null)(null)");
  t.clear();
  EXPECT_EQ(t.length(), 0);
  EXPECT_STREQ(t.c_str(), "");
  EXPECT_EQ(t.append("ab\0cd", 5), 1);  // explicit lengths may hold zero bytes
  EXPECT_EQ(t.length(), 5);
}

TEST(FixedText, LongFormattedAppendIsCut) {
  pelk_fixed_text t;
  t.append("x");
  std::string big(7000, 'b');
  EXPECT_EQ(t.appendf("%s", big.c_str()), 0);
  // One x and the first 5998 of the 7000 letters are kept.
  EXPECT_EQ(t.length(), 5999);
}

}  // namespace
