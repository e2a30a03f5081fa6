/*
 * Checks the text helpers, mostly with tables of input and expected result. The word functions
 * work on the first word of a C string and end it at white space, so the tables mix in trailing
 * text, letter case, empty strings and null pointers. The copying and converting functions are
 * also checked for what they leave in the target when the input is bad or does not fit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/fixed_text.h"
#include "support/strings.h"
#include "tests/support/log_capture.h"

namespace {

TEST(NextArg, WalksWordByWord) {
  const char* text = "  first \t\n  second third";
  // The result is the rest of the text from the second word on, not a single word, so it can be
  // passed straight back in to walk the line. Trailing blanks give null, not a pointer to an empty
  // rest.
  const char* second = next_arg(text);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second), "second third");
  const char* third = next_arg(second);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(std::string(third), "third");
  EXPECT_EQ(next_arg(third), nullptr);
  EXPECT_EQ(next_arg("single"), nullptr);
  EXPECT_EQ(next_arg("single   "), nullptr);
  EXPECT_EQ(next_arg("   "), nullptr);
  EXPECT_EQ(next_arg(""), nullptr);
}

TEST(NextArg, NullLogsAndReturnsNull) {
  log_capture log;
  EXPECT_EQ(next_arg(nullptr), nullptr);
  EXPECT_TRUE(log.contains("Error in next_arg(), NULL pointer passed in.\n"));
}

// Shared by two tests: for word_equals() expected is 0 or 1, for is_prefix() it is the length of
// the matched word.
struct word_case {
  const char* a;
  const char* b;
  int expected;
};

// Two empty strings are equal, but a null pointer matches nothing.
TEST(WordEquals, ComparesFirstWordsWithoutAsciiCase) {
  const word_case cases[] = {
      {"Connection:", "connection: keep-alive", 1},
      {"close", "closed", 0},
      {"closed", "close", 0},
      {"close", "CLOSE\tnow", 1},
      {"look", "look\nmore", 1},
      {"", "", 1},
      {"", "x", 0},
      // Only A to Z fold; other bytes must match exactly.
      {"\xC4hre", "\xE4hre", 0},
      {"a_b", "A_B", 1},
      {nullptr, "x", 0},
      {"x", nullptr, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_equals(c.a, c.b), c.expected)
        << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
}

TEST(WordEquals, ComparesAtMost400Characters) {
  std::string a(450, 'x');
  std::string b(400, 'x');
  // The strings differ from index 400 on, just past the limit, so they count as equal. A
  // difference at index 399, the last one compared, must be noticed.
  b += std::string(50, 'y');
  EXPECT_EQ(word_equals(a.c_str(), b.c_str()), 1);
  b[399] = 'y';
  EXPECT_EQ(word_equals(a.c_str(), b.c_str()), 0);
}

// Only the first word of the first argument counts, so "HTTP/ extra" still gives 5. An empty word
// gives 0, the same as no match.
TEST(IsPrefix, ReturnsWordLengthWhenTextStartsWithIt) {
  const word_case cases[] = {
      {"HTTP/", "HTTP/1.1 200 OK", 5},
      {"http/", "HTTP/1.1", 5},
      {"HTTP/ extra", "HTTP/1.1", 5},
      {"HTTPS", "HTTP/1.1", 0},
      {"longer", "long", 0},
      {"", "anything", 0},
      {nullptr, "x", 0},
      {"x", nullptr, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_prefix(c.a, c.b), c.expected)
        << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
}

TEST(IsAbbrev, MatchesFromMinimumOrWholeWord) {
  struct {
    const char* typed;
    const char* full;
    // Fewest characters that must be typed. Zero and negative values still require one, as the
    // empty rows show.
    int minimum;
    // Number of characters matched, 0 for no match: "res now" gives 3 because the word ends at the
    // blank.
    int expected;
  } cases[] = {
      {"re", "restart", 2, 2},
      {"r", "restart", 2, 0},
      {"restarts", "restart", 2, 0},
      {"restart", "restart", 2, 7},
      {"RESt", "restart", 2, 4},
      {"res now", "restart", 2, 3},
      {"log", "login", 4, 0},
      {"logi", "login", 4, 4},
      {"qu", "quit", 3, 0},
      {"qui", "quit", 3, 3},
      // The whole word is accepted even below the minimum.
      {"go", "go", 4, 2},
      {"rx", "restart", 2, 0},
      {"r", "restart", 0, 1},
      {"r", "restart", -3, 1},
      {"", "restart", 0, 0},
      {"  ", "restart", 0, 0},
      {nullptr, "restart", 2, 0},
      {"re", nullptr, 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_abbrev(c.typed, c.full, c.minimum), c.expected)
        << (c.typed ? c.typed : "null") << " / " << (c.full ? c.full : "null") << " / "
        << c.minimum;
  }
}

TEST(AnyWordEquals, FindsWordInList) {
  EXPECT_EQ(any_word_equals("gzip", "deflate,gzip"), 0);  // a comma does not separate words
  EXPECT_EQ(any_word_equals("gzip", "deflate  GZIP chunked"), 1);
  EXPECT_EQ(any_word_equals("chunked", "  gzip\tchunked"), 1);
  EXPECT_EQ(any_word_equals("x", ""), 0);
  EXPECT_EQ(any_word_equals(nullptr, "x"), 0);
  EXPECT_EQ(any_word_equals("x", nullptr), 0);
}

TEST(ParseInt, LeadingNumberLikeAtoi) {
  struct {
    const char* text;
    int ok;
    // Numbers that are too large stop at the int limit. The lowest int is written as -2147483647 -
    // 1 because 2147483648 does not fit an int literal.
    int value;
  } cases[] = {
      {"-5", 1, -5},
      {"-x", 0, 0},
      {"+", 1, 0},
      {"+7", 1, 7},
      {"12abc", 1, 12},
      {"0", 1, 0},
      {"007", 1, 7},
      {"2147483647", 1, 2147483647},
      {"-2147483648", 1, -2147483647 - 1},
      {"99999999999999", 1, 2147483647},
      {"abc", 0, 0},
      {" 5", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    // An arbitrary start value that shows whether a refused text leaves the output untouched.
    // Unlike atoi(), a leading blank is refused; a lone "+" is accepted as 0 while a lone "-" is
    // not.
    int out = 12345;
    EXPECT_EQ(parse_int(c.text, &out), c.ok) << (c.text ? c.text : "null");
    EXPECT_EQ(out, c.ok ? c.value : 12345) << (c.text ? c.text : "null");
  }
}

TEST(SafeStrcpy, NeverWritesPastSize) {
  log_capture log;
  char buf[16];
  // The fill makes stray writes visible: size 8 allows seven characters and the terminator, so
  // bytes 8 to 15 must still be '#'.
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(safe_strcpy(buf, "0123456789", 8), 0);
  EXPECT_STREQ(buf, "0123456");
  for (size_t i = 8; i < sizeof buf; i++) EXPECT_EQ(buf[i], '#') << i;
  EXPECT_TRUE(log.contains("Error in safe_strcpy(), src overflow. String was: ->0123456789<-\n"));

  memset(buf, '#', sizeof buf);
  // Seven characters and the terminator fill the size exactly, which is not an overflow.
  EXPECT_EQ(safe_strcpy(buf, "1234567", 8), 1);
  EXPECT_STREQ(buf, "1234567");
  EXPECT_EQ(buf[8], '#');

  EXPECT_EQ(safe_strcpy(buf, "", 1), 1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(safe_strcpy(buf, "x", 1), 0);
  EXPECT_STREQ(buf, "");
}

TEST(SafeStrcpy, BadArgumentsLogAndReturnZero) {
  log_capture log;
  char buf[4] = "abc";
  EXPECT_EQ(safe_strcpy(nullptr, "x", 4), 0);
  EXPECT_EQ(safe_strcpy(buf, "x", 0), 0);
  EXPECT_EQ(safe_strcpy(buf, "x", -1), 0);
  // A size of zero or less leaves the target alone, whereas a null source with a usable size
  // empties it.
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(safe_strcpy(buf, nullptr, 4), 0);
  EXPECT_STREQ(buf, "");
  std::string text = log.text();
  EXPECT_NE(text.find("Error in safe_strcpy(), NULL dest.\n"), std::string::npos);
  EXPECT_NE(text.find("Error in safe_strcpy(), dest too short.\n"), std::string::npos);
  EXPECT_NE(text.find("Error in safe_strcpy(), NULL src.\n"), std::string::npos);
}

TEST(ToProgramText, KeepsPrintableAsciiAndReplacesEachCodePoint) {
  struct {
    // A std::string carries its length, which lets a row hold a zero byte in the middle.
    std::string in;
    std::string out;
  } cases[] = {
      {"say hello", "say hello"},
      {"tab\there\r\n", "tab\there\r\n"},
      {std::string("nul\0bel\x07", 8), "nul.bel."},
      {"\x7f", "."},
      {"caf\xC3\xA9", "caf."},  // 2-byte code point
      {"\xE2\x82\xAC"
       "5",
       ".5"},                       // euro sign, 3 bytes
      {"\xF0\x9F\x98\x80!", ".!"},  // emoji, 4 bytes
      {"\xC3", "."},                // truncated sequence
      {"\x80\x80x", "..x"},         // stray continuation bytes
      {"\xE2\x82x", ".x"},          // cut short, next char kept
  };
  for (const auto& c : cases) {
    // Old content shows that the output is replaced and not appended to.
    std::string out = "old";
    to_program_text(c.in.data(), c.in.size(), out);
    EXPECT_EQ(out, c.out);
  }
  std::string out = "old";
  to_program_text(nullptr, 3, out);
  EXPECT_EQ(out, "");
}

TEST(Base64Append, StandardAlphabetAndPadding) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"user:pa\xff?>", "dXNlcjpwYf8/Pg=="},
  };
  for (const auto& c : cases) {
    pelk_fixed_text buf;
    // The prefix must survive, since the encoded text is added behind it. Three bytes become four
    // characters; one byte left over is padded with "==", two with "=".
    buf.append("Basic ");
    EXPECT_EQ(base64_append(buf, c.in), 1) << c.in;
    EXPECT_EQ(std::string(buf.c_str()), std::string("Basic ") + c.out);
  }
}

TEST(Base64Append, FullBufferIsCutAndReported) {
  pelk_fixed_text buf;
  // 5000 bytes would encode to 1667 * 4 = 6668 characters. What fits is kept and the return value
  // reports the cut.
  std::string big(5000, 'a');
  EXPECT_EQ(base64_append(buf, big.c_str()), 0);
  EXPECT_EQ(buf.length(), pelk_fixed_text::capacity - 1);
}

}  // namespace
