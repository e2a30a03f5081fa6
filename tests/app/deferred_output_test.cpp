/*
 * Exercises a holder that keeps printed text and a web address until someone takes them. Text
 * accumulates across prints while a newer address replaces the older one, and taking either
 * empties its slot, so a second take returns false.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/deferred_output.h"

namespace {

TEST(DeferredOutput, TextIsShownOnceAsOneMessage) {
  pelk_deferred_output q;
  std::string text;
  EXPECT_FALSE(q.take_text(&text));
  q.print("one ");
  q.print("two");
  ASSERT_TRUE(q.take_text(&text));
  EXPECT_EQ(text, "one two");
  EXPECT_FALSE(q.take_text(&text));
  // An empty print still asks for a (blank) message.
  q.print("");
  ASSERT_TRUE(q.take_text(&text));
  EXPECT_EQ(text, "");
}

TEST(DeferredOutput, BrowserFailureNamesTheAddress) {
  pelk_deferred_output q;
  q.browser_failed("http://example.invalid/x");
  std::string text;
  ASSERT_TRUE(q.take_text(&text));
  EXPECT_EQ(text, "\n\nSorry, but I can't seem open your browser.\n\nhttp://example.invalid/x\n\n");
}

TEST(DeferredOutput, TextPastTheBufferIsCutNotLost) {
  pelk_deferred_output q;
  // Eight chunks make 8000 characters, more than the buffer keeps. Taking the cut text must also
  // make room again, which the later print shows.
  const std::string chunk(1000, 'a');
  for (int i = 0; i < 8; i++) q.print(chunk.c_str());
  std::string text;
  ASSERT_TRUE(q.take_text(&text));
  EXPECT_EQ(text.size(), size_t(pelk_fixed_text::capacity - 1));
  q.print("after");
  ASSERT_TRUE(q.take_text(&text));
  EXPECT_EQ(text, "after");
}

TEST(DeferredOutput, LatestUrlWinsAndLongOnesAreCut) {
  pelk_deferred_output q;
  std::string url;
  // A null address leaves nothing pending.
  q.open_url(nullptr);
  EXPECT_FALSE(q.take_url(&url));
  q.open_url("http://first.invalid");
  q.open_url("http://second.invalid");
  EXPECT_STREQ(q.pending_url(), "http://second.invalid");
  ASSERT_TRUE(q.take_url(&url));
  EXPECT_EQ(url, "http://second.invalid");
  EXPECT_FALSE(q.take_url(&url));

  // The prefix makes this seven characters longer than the limit, so exactly the last seven must
  // go.
  const std::string longest = "http://" + std::string(pelk_deferred_output::max_url_length, 'x');
  q.open_url(longest.c_str());
  ASSERT_TRUE(q.take_url(&url));
  EXPECT_EQ(url, longest.substr(0, pelk_deferred_output::max_url_length));
}

}  // namespace
