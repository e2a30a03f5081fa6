// Searching the scrollback's stored text: the matcher's case rules, matches
// across soft wraps, colour runs, store blocks and text stored twice (tabs),
// the walk from the newest match to the oldest and back with its counter,
// text arriving and old text released while a search is open, and the
// matches the painter marks on the page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/ansi_display_core.h"
#include "display/memory_blocks.h"
#include "display/text_search.h"
#include "tests/display/test_support.h"

namespace {

std::vector<size_t> offsets(const std::string& haystack, const std::string& needle,
                            bool match_case) {
  pelk_search_pattern p;
  p.set(needle.data(), needle.size(), match_case);
  std::vector<size_t> out;
  p.find_all(reinterpret_cast<const unsigned char*>(haystack.data()), haystack.size(),
             [&](size_t at) { out.push_back(at); });
  return out;
}

TEST(SearchPattern, CaseRulesAndPlaces) {
  struct pattern_case {
    const char* haystack;
    const char* needle;
    bool match_case;
    std::vector<size_t> expected;
  } cases[] = {
      {"The Rat bites the rat.", "rat", false, {4, 18}},
      {"The Rat bites the rat.", "rat", true, {18}},
      {"The Rat bites the rat.", "RAT", false, {4, 18}},
      {"aaaa", "aa", false, {0, 1, 2}},  // overlapping matches all count
      {"x[1]x [1]", "[1]", true, {1, 6}},
      {"zebra at the end: quiz", "quiz", false, {18}},
      {"short", "longer than it", false, {}},
      {"Umlaut \xc3\x9c", "\xc3\x9c", false, {7}},  // bytes >= 0x80 compare exactly
      {"a long line with the word near its end, far past sixteen bytes: quartz",
       "QUARTZ",
       false,
       {64}},
      {"no such thing here at all", "dragon", false, {}},
      {"anything", "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle);
    EXPECT_EQ(offsets(c.haystack, c.needle, c.match_case), c.expected);
  }
}

// Runs a search to its end in small steps, so that every step boundary is
// crossed.
void settle(pelk_text_search& s) {
  for (int i = 0; i < 1000000 && s.step(97); i++) {
  }
}

class TextSearch : public ::testing::Test {
 protected:
  void SetUp() override { set_up_buffer(text, 1000, 100); }  // 99 bytes a line
  // Where the current match starts on the display lines.
  pelk_text_position current() const { return text.position_of(search.current().start); }
  recording_buffer text;
  pelk_text_search search{text};
};

TEST_F(TextSearch, WalksFromTheNewestToTheOldestAndBack) {
  text.append_text("ruby one\nnothing\nRUBY two\nthird ruby\n");
  search.set_query("ruby", false);
  settle(search);
  EXPECT_EQ(search.counter_text(), "1 of 3");
  EXPECT_EQ(current(), (pelk_text_position{3, 6}));
  struct move_case {
    bool older;
    const char* counter;
    pelk_text_position at;
  } moves[] = {
      {true, "2 of 3", {2, 0}},  {true, "3 of 3", {0, 0}},  {true, "3 of 3", {0, 0}},  // stays
      {false, "2 of 3", {2, 0}}, {false, "1 of 3", {3, 6}}, {false, "1 of 3", {3, 6}},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.counter);
    m.older ? search.older() : search.newer();
    settle(search);
    EXPECT_EQ(search.counter_text(), m.counter);
    EXPECT_EQ(current(), m.at);
  }
  search.set_query("RUBY", true);
  settle(search);
  EXPECT_EQ(search.counter_text(), "1 of 1");
  EXPECT_EQ(current(), (pelk_text_position{2, 0}));
  search.set_query("emerald", false);
  settle(search);
  EXPECT_EQ(search.counter_text(), "no match");
  search.set_query("", false);
  EXPECT_FALSE(search.active());
  EXPECT_EQ(search.counter_text(), "");
  EXPECT_FALSE(search.step());
}

TEST_F(TextSearch, FindsMatchesAcrossWrapsRunsBlocksAndCopies) {
  struct place_case {
    const char* name;
    std::function<void(pelk_text_buffer&)> fill;
    const char* needle;
    pelk_text_position at;
  } cases[] = {
      // 9 bytes a line: "abcdefghi" | "jklmno"; the word crosses the wrap.
      {"soft wrap", [](pelk_text_buffer& b) { b.append_text("abcdefghijklmno"); }, "hijkl", {0, 7}},
      {"colour runs",
       [](pelk_text_buffer& b) {
         b.append_text("a gre");
         b.set_colors(pelk_color(255, 0, 0), pelk_color(0, 0, 0));
         b.append_text("en ");
         b.append_text("dragon");
       },
       "green dragon",
       {0, 2}},
      {"store blocks",
       [](pelk_text_buffer& b) {
         b.set_wrap_enabled(0);
         const std::string dots(4000, '.');
         for (uint64_t left; (left = pelk_text_store::block_bytes - 3 - b.text_store().end());)
           b.append_text(dots.data(), (int)(left < dots.size() ? left : dots.size()));
         b.append_text("needle\n");
       },
       "needle",
       {0, (int)pelk_text_store::block_bytes - 3}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording_buffer b;
    set_up_buffer(b, 100, 100);
    c.fill(b);
    pelk_text_search s(b);
    s.set_query(c.needle, false);
    settle(s);
    EXPECT_EQ(b.position_of(s.current().start), c.at);
    EXPECT_EQ(s.counter_text(), "1 of 1");
  }
}

TEST_F(TextSearch, TextStoredTwiceIsSearchedOnce) {
  // A tab makes the buffer keep its own expanded copy beside the render
  // list's; the search reads the buffer's text only.
  pelk_ansi_display_core display(&text);
  const std::string shown = "gold\tcoins\nmore gold here\n";
  display.display_ansi_text(shown.data(), (int)shown.size());
  search.set_query("gold", false);
  settle(search);
  EXPECT_EQ(search.counter_text(), "1 of 2");
  search.set_query("d    c", false);  // across the expanded tab
  settle(search);
  EXPECT_EQ(search.counter_text(), "1 of 1");
  EXPECT_EQ(current(), (pelk_text_position{0, 3}));
}

TEST_F(TextSearch, NewTextCountsAndReleasedTextIsForgotten) {
  text.append_text("old mark\nmiddle mark\n");
  search.set_query("mark", false);
  settle(search);
  search.older();
  settle(search);
  ASSERT_EQ(search.counter_text(), "2 of 2");
  // A match arriving in two pieces counts once, and the current one moves
  // down the order.
  text.append_text("new ma");
  text.append_text("rk\n");
  settle(search);
  EXPECT_EQ(search.counter_text(), "3 of 3");
  EXPECT_EQ(current(), (pelk_text_position{0, 4}));
  // Cleared: the current match is gone and nothing is left to find.
  text.clear();
  settle(search);
  EXPECT_EQ(search.counter_text(), "no match");
  text.append_text("a mark again\n");
  search.set_query("mark", false);
  settle(search);
  EXPECT_EQ(search.counter_text(), "1 of 1");
}

TEST_F(TextSearch, OldLinesReleasedAtTheMemoryLimit) {
  display_set_memory_limit(1u << 20);
  {
    recording_buffer b;
    set_up_buffer(b, 800, 200);
    pelk_text_search s(b);
    b.append_text("first marker line\n");
    s.set_query("marker", false);
    settle(s);
    ASSERT_EQ(s.counter_text(), "1 of 1");
    // Enough text to release the first block: the match goes with it.
    std::string filler(60, 'x');
    filler += "\n";
    for (int i = 0; i < 40000 && b.text_store().releases() == 0; i++) b.append_text(filler.c_str());
    ASSERT_GT(b.text_store().releases(), 0);
    b.append_text("last marker line\n");
    settle(s);
    EXPECT_EQ(s.counter_text(), "1 of 1");
    EXPECT_EQ(b.position_of(s.current().start).line, b.last_line() - 1);
  }
  display_set_memory_limit(0);
}

TEST_F(TextSearch, VisibleMatchesIncludeOnesCrossingThePageEdge) {
  for (int i = 0; i < 30; i++) text.append_text("xx spark x\n");  // one line each
  text.append_text("sparkling");                                  // last line
  search.set_query("spark", false);
  settle(search);
  EXPECT_EQ(search.counter_text(), "1 of 31");
  std::vector<int> lines;
  search.for_each_visible(20, 25, [&](const pelk_search_hit& hit) {
    lines.push_back(text.position_of(hit.start).line);
  });
  EXPECT_EQ(lines, (std::vector<int>{20, 21, 22, 23, 24, 25}));
  // A match that starts on the line above the page shows on its first line.
  recording_buffer b;
  set_up_buffer(b, 100, 100);
  b.append_text("abcdefghijklmnopqrst");
  pelk_text_search s(b);
  s.set_query("hijkl", false);
  settle(s);
  int seen = 0;
  s.for_each_visible(1, 1, [&](const pelk_search_hit&) { seen++; });
  EXPECT_EQ(seen, 1);
}

}  // namespace
