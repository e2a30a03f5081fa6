/*
 * Checks how a link is recognised in a line of text and turned into a URL. find_link goes from a
 * clicked offset to the first and last index of the link around it, looks_like_address judges a
 * single word by its form, and pelk_link_url copies such a range into a caller's buffer, with a
 * scheme put in front where there is none. Ranges include their last character throughout. The
 * functions get all they need as arguments, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/link_finder.h"

namespace {

// The link under the first '^' of marks, or "" for none.
std::string link_at(const std::string& text, const std::string& marks) {
  // The marks line up under the text, so the column of the '^' is the clicked offset.
  const int offset = static_cast<int>(marks.find('^'));
  int first = -1, last = -1;
  if (!find_link(text.c_str(), static_cast<int>(text.size()), offset, &first, &last)) return "";
  return text.substr(first, last - first + 1);
}

TEST(LinkFinder, WordsAroundTheClick) {
  struct {
    std::string text, marks, link;
  } cases[] = {
      {"see www.vornhold.net now", "       ^", "www.vornhold.net"},
      {"see www.vornhold.net now", "                  ^", "www.vornhold.net"},
      {"see www.vornhold.net now", "^", ""},               // not on a link
      {"(http://x.org/a.)", "      ^", "http://x.org/a"},  // brackets and period trimmed
      {"(see http://x.org/a_(b))", "           ^", "http://x.org/a_(b)"},
      {"go to example.com/path, then", "        ^", "example.com/path"},
      {"name.de", "^", "name.de"},
      {"name.d", "^", ""},                                            // one letter
      {"name..de", "^", ""},                                          // double dot
      {"mail bob@example.com", "      ^", ""},                        // mail address
      {"http://bob@example.com/x", "^", "http://bob@example.com/x"},  // scheme: kept
      {"https://localhost", "  ^", ""},                               // scheme but no dot
      {"ftp://files.example.org/pub", "        ^", "ftp://files.example.org/pub"},
      {"example.com:8080/x", "^", "example.com:8080/x"},
      {"example.com:080/x", "^", ""},                  // port starting with 0
      {"x.toolong", "^", ""},                          // five letters
      {"foohttp://a.bc", "^", ""},                     // not an address as a whole...
      {"foohttp://a.bc", "        ^", "http://a.bc"},  // ...but the scheme starts a link
      {"(www.a.com/x(y))", " ^", "www.a.com/x(y)"},
      {"[www.a.com]).", " ^", "www.a.com"},
      {"\"www.a.com\"", " ^", "www.a.com"},  // quotes end the word
  };
  for (const auto& c : cases)
    EXPECT_EQ(link_at(c.text, c.marks), c.link) << c.text << " @" << c.marks.find('^');
}

TEST(LinkFinder, AddressRules) {
  EXPECT_EQ(looks_like_address("www.x"), 1);
  EXPECT_EQ(looks_like_address("http://a"), 1);
  EXPECT_EQ(looks_like_address("a.com"), 1);
  // The ending must be in lower case.
  EXPECT_EQ(looks_like_address("a.COM"), 0);
  EXPECT_EQ(looks_like_address("a.com:80"), 1);
  EXPECT_EQ(looks_like_address("a.com:x"), 0);
  // Without a prefix the ending may have four letters, as in "comx", but not five, as in "comxy".
  EXPECT_EQ(looks_like_address("a.comx/"), 1);
  EXPECT_EQ(looks_like_address("a.comxy/"), 0);
  EXPECT_EQ(looks_like_address("a.b.info/x"), 1);
}

TEST(LinkFinder, OverlongWordsAreRefusedNotCut) {
  // The word has 4 + 2000 + 4 = 2008 characters, and offset 5 lies within it.
  std::string text = "www." + std::string(2000, 'a') + ".com";
  int first = 0, last = 0;
  EXPECT_EQ(find_link(text.c_str(), static_cast<int>(text.size()), 5, &first, &last), 0);
}

TEST(LinkFinder, UrlGetsASchemeUnlessItHasOne) {
  char out[64];
  const char* text = "xx www.a.com yy https://b.org";
  ASSERT_EQ(pelk_link_url(text, 3, 11, out, sizeof out), 1);
  EXPECT_STREQ(out, "http://www.a.com");
  ASSERT_EQ(pelk_link_url(text, 16, 28, out, sizeof out), 1);
  EXPECT_STREQ(out, "https://b.org");
  EXPECT_EQ(pelk_link_url(text, 3, 11, out, 16), 0);  // would not fit
}

}  // namespace
