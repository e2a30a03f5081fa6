// Appending, wrapping, relayout, clearing and the scroll primitives of the
// text buffer, with every glyph 10 pixels wide.
#include <gtest/gtest.h>

#include "display/text_buffer.h"
#include "tests/display/test_support.h"

namespace {

// One row of the wrapping table: the appends go in order into a fresh buffer of the given width.
// The vectors lines and hard must have the same length, since one index reads both and only the
// size of lines is checked.
struct wrap_case {
  const char* name;
  std::vector<std::string> appends;
  int width;
  std::vector<std::string> lines;
  std::vector<int> hard;  // hard_newline per line
};

TEST(TextBuffer, WrapsLikeTheExamples) {
  const std::string thirty(30, 'w');
  const std::vector<wrap_case> cases = {
      {"break after the space that fits", {"aaaa bbbb cccc"}, 100, {"aaaa ", "bbbb cccc"}, {0, 0}},
      {"long word cut to 9+9+9+3",
       {thirty},
       100,
       {"wwwwwwwww", "wwwwwwwww", "wwwwwwwww", "www"},
       {0, 0, 0, 0}},
      {"overflowing space is no break point",
       {"aaaaaaaaa bbb"},
       100,
       {"aaaaaaaaa", " bbb"},
       {0, 0}},
      {"empty middle line", {"ab\n\ncd"}, 100, {"ab", "", "cd"}, {1, 1, 0}},
      {"leading newlines skipped once", {"\n\nHello", "\nX"}, 100, {"Hello", "X"}, {1, 0}},
      {"trailing newline leaves empty line", {"one\n"}, 100, {"one", ""}, {1, 0}},
      {"no width fits nothing", {"abcdef"}, 0, {"abcdef"}, {0}},
      {"break across chunks", {"aaaa ", "bbbb ", "cc"}, 100, {"aaaa ", "bbbb cc"}, {0, 0}},
  };
  for (const wrap_case& c : cases) {
    SCOPED_TRACE(c.name);
    pelk_text_buffer b;
    set_up_buffer(b, c.width, 100);
    for (const std::string& s : c.appends) b.append_text(s.c_str());
    std::vector<line_view> got = lines_of(b);
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].text, c.lines[i]) << "line " << i;
      EXPECT_EQ(got[i].hard_newline, c.hard[i]) << "line " << i;
    }
  }
}

TEST(TextBuffer, EmptyMiddleLineIsEmptyAndEndedByItsNewline) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 100);
  b.append_text("ab\n\ncd");
  const pelk_textctrl_line* middle = b.line_at(1);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->hard_newline, 1u);
  EXPECT_EQ(b.line_length(1), 0);
  EXPECT_EQ(b.line_length(0), 2);
  // Starts with other text to show that line_text replaces the string even when the line is empty.
  std::string text = "x";
  b.line_text(1, text);
  EXPECT_EQ(text, "");
  // The empty line adds its own line end to a copy and nothing else; a click
  // on it lands at its start (lines are 10 high, the last one at y 90).
  const struct {
    pelk_text_position start, end;
    const char* copied;
  } copies[] = {
      {{0, 0}, {2, 1}, "ab\r\n\r\ncd"},
      {{1, 0}, {1, 0}, ""},
      {{1, 0}, {2, 0}, "\r\nc"},
      {{0, 1}, {1, 0}, "b\r\n"},
  };
  for (const auto& c : copies) {
    ASSERT_EQ(b.collect_text(c.start, c.end, text), 1);
    EXPECT_EQ(text, c.copied);
  }
  EXPECT_EQ(b.translate_xy_to_line_and_offset(35, 85), (pelk_text_position{1, 0}));
}

TEST(TextBuffer, CutAtTheEndOfAnAppendStartsTheLowerLineWithTheNext) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 100);
  b.append_text("aaaaaaaaa");
  // Nine glyphs take 90 pixels and the b would make 100, so the break falls exactly between the
  // two appends, with no space to break at.
  b.append_text("bc");
  std::vector<line_view> got = lines_of(b);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "aaaaaaaaa");
  EXPECT_EQ(got[1].text, "bc");
  // Widths of the laid-out lines follow their text.
  EXPECT_EQ(b.text_width(got[0].text.c_str()), 90);
  EXPECT_EQ(b.text_width(got[1].text.c_str()), 20);
  // A soft break: both lines hold their bytes only, and the lower line's
  // offsets start at its first byte for copies and clicks alike.
  EXPECT_EQ(got[0].hard_newline, 0);
  EXPECT_EQ(got[1].hard_newline, 0);
  EXPECT_EQ(b.line_length(0), 9);
  EXPECT_EQ(b.line_length(1), 2);
  const struct {
    pelk_text_position start, end;
    const char* copied;
  } copies[] = {
      {{0, 0}, {1, 1}, "aaaaaaaaabc"},
      {{1, 0}, {1, 0}, "b"},
      {{0, 8}, {1, 0}, "ab"},
  };
  std::string text;
  for (const auto& c : copies) {
    ASSERT_EQ(b.collect_text(c.start, c.end, text), 1);
    EXPECT_EQ(text, c.copied);
  }
  EXPECT_EQ(b.translate_xy_to_line_and_offset(15, 95), (pelk_text_position{1, 1}));
  EXPECT_EQ(b.translate_xy_to_line_and_offset(5, 95), (pelk_text_position{1, 0}));
}

// A tab fills up to the next multiple of 8: five characters take 3 spaces, eight take a full 8. A
// carriage return stays in the text but restarts the column, so the "c" after it is followed by 7
// spaces. The bytes above 127 here each become one ASCII character.
TEST(TextBuffer, ExpandsTabsAndTransliterates) {
  struct tab_case {
    const char* input;
    const char* expected;
  };
  const tab_case cases[] = {
      {"\tX", "        X"},
      {"abcde\tX", "abcde   X"},
      {"abcdefgh\tX", "abcdefgh        X"},
      {"ab\rc\tX", "ab\rc       X"},
      {"\xe9\x93\x80\xff\xa6", "e\"Ey|"},
      {"\xc0\xd0\xdf\xf7\xbf", "ADS/?"},
  };
  for (const tab_case& c : cases) {
    SCOPED_TRACE(c.input);
    pelk_text_buffer b;
    set_up_buffer(b, 100000, 100);
    b.append_text(c.input);
    EXPECT_EQ(texts_of(b)[0], c.expected);
  }
  // The column runs on across appends and is reset by a newline.
  pelk_text_buffer b;
  set_up_buffer(b, 100000, 100);
  b.append_text("abc");
  b.append_text("\tX\n\tY");
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"abc     X", "        Y"}));
}

TEST(TextBuffer, CutsOneAppendAt5999Characters) {
  pelk_text_buffer b;
  set_up_buffer(b, 1000000, 100);
  std::string big(7000, 'z');
  b.append_text(big.c_str());
  EXPECT_EQ(texts_of(b)[0].size(), 5999u);
  pelk_text_buffer t;
  set_up_buffer(t, 1000000, 100);
  // The limit applies after tabs are expanded: 1000 tabs would be 8000 spaces, and the cut comes
  // inside the 750th tab, as 749 * 8 = 5992.
  std::string tabs(1000, '\t');
  t.append_text(tabs.c_str());
  EXPECT_EQ(texts_of(t)[0], std::string(5999, ' '));
}

TEST(TextBuffer, GrowsTheLineTableWithoutLosingLines) {
  pelk_text_buffer b;
  set_up_buffer(b, 1000, 100);
  EXPECT_EQ(b.line_capacity(), 65536);
  char text[32];
  for (int i = 0; i <= 65536; i++) {
    snprintf(text, sizeof text, "line %d\n", i);
    b.append_text(text);
  }
  EXPECT_EQ(b.last_line(), 65537);
  EXPECT_EQ(b.line_capacity(), 131072);
  std::string s;
  b.line_text(0, s);
  EXPECT_EQ(s, "line 0");
  b.line_text(65535, s);
  EXPECT_EQ(s, "line 65535");
  b.line_text(65536, s);
  EXPECT_EQ(s, "line 65536");
  EXPECT_EQ(b.line_at(131072), nullptr);
  EXPECT_EQ(b.line_at(-1), nullptr);
}

TEST(TextBuffer, ScrollPositionFollowsUnlessScrolledBack) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 100);
  const char* appends[] = {"one\n", "aaaa bbbb cccc dddd eeee", "\n", "x\ny\n"};
  for (const char* a : appends) {
    b.append_text(a);
    EXPECT_EQ(b.scroll_position(), b.last_line()) << a;
  }
  int held = b.scroll_position();
  b.set_scrolled_back(1);
  for (const char* a : appends) {
    b.append_text(a);
    EXPECT_EQ(b.scroll_position(), held) << a;
  }
  // Shows that lines were really added while the view was held; otherwise the loop above would
  // prove nothing.
  EXPECT_GT(b.last_line(), held);
}

TEST(TextBuffer, TopAnchoredAppendsDoNotMoveTheView) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 100);
  b.set_top_anchored(1);
  b.append_text("a\nb\nc\n");
  EXPECT_EQ(b.scroll_position(), 0);
}

TEST(TextBuffer, RelayoutsOnlyOnWidthChange) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 100);
  pelk_color red{255, 0, 0}, black{0, 0, 0};
  b.append_text("aaaa ");
  b.set_colors(red, black);
  b.append_text("bbbb cccc\nend");
  // A relayout starts the view from line 0 again; while scrolled back no
  // append moves it, so a view left on line 1 shows whether one ran.
  b.set_scrolled_back(1);
  b.scroll_to(1);
  EXPECT_EQ(b.set_client_size(100, 50), 0);
  EXPECT_EQ(b.scroll_position(), 1);  // nothing rebuilt
  b.set_scrolled_back(0);
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"aaaa ", "bbbb cccc", "end"}));

  EXPECT_EQ(b.set_client_size(200, 50), 1);
  // The 14 glyphs take 140 of 200 pixels, so the soft break disappears while the hard newline
  // keeps "end" apart.
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"aaaa bbbb cccc", "end"}));
  EXPECT_EQ(colored_runs(b, 0), "ffffff:aaaa |ff0000:bbbb cccc");
  EXPECT_EQ(colored_runs(b, 1), "ff0000:end");
  EXPECT_EQ(b.scroll_position(), 1);
}

TEST(TextBuffer, WrapWidthBelowTheClientWidthBreaksLinesShort) {
  pelk_text_buffer b;
  set_up_buffer(b, 200, 100);
  b.append_text("aaaa bbbb cccc dddd\nend");
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"aaaa bbbb cccc dddd", "end"}));
  EXPECT_EQ(b.set_wrap_width(100), 1);
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"aaaa ", "bbbb ", "cccc dddd", "end"}));
  // Appends wrap at it too; a wider client keeps it.
  b.append_text(" eeee ffff");
  const std::vector<std::string> short_lines = {"aaaa ", "bbbb ", "cccc dddd", "end eeee ", "ffff"};
  EXPECT_EQ(texts_of(b), short_lines);
  EXPECT_EQ(b.set_client_size(300, 100), 1);
  EXPECT_EQ(texts_of(b), short_lines);
  // Wider than the client, or none: the client width counts again.
  EXPECT_EQ(b.set_wrap_width(100), 0);
  EXPECT_EQ(b.set_wrap_width(0), 1);
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"aaaa bbbb cccc dddd", "end eeee ffff"}));
  EXPECT_EQ(b.set_wrap_width(400), 0);
}

TEST(TextBuffer, ClearReturnsToTheInitialTextState) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 100);
  b.append_text("abc\tdef\nmore\nlines\n");
  b.set_scrolled_back(1);
  b.clear();
  EXPECT_FALSE(b.has_text());
  b.append_text("\n\nx");
  EXPECT_EQ(b.last_line(), 0);
  EXPECT_EQ(b.scroll_position(), 0);
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"x"}));
  EXPECT_EQ(b.is_scrolled_back(), 1);  // clear keeps the flag
  b.clear();
  b.append_text("\tT");  // tab column restarted
  // Without the restart the column would still be 1 after the x, and the tab would give 7 spaces.
  EXPECT_EQ(texts_of(b)[0], "        T");
}

TEST(TextBuffer, ScrollPrimitivesClamp) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 200);  // 20 visible lines
  for (int i = 0; i < 50; i++) b.append_text("l\n");
  ASSERT_EQ(b.last_line(), 50);
  struct scroll_case {
    int top;
    int target;
    int expected;
  };
  // Bottom-anchored, the target is held to the last line plus a view, 50 + 20 = 70; top-anchored,
  // to the last line, 50. A negative target becomes 0.
  const scroll_case cases[] = {{0, -5, 0}, {0, 30, 30}, {0, 100, 70}, {1, 100, 50}, {1, 10, 10}};
  for (const scroll_case& c : cases) {
    b.set_top_anchored(c.top);
    b.scroll_to(c.target);
    EXPECT_EQ(b.scroll_position(), c.expected) << c.top << " " << c.target;
  }
  int position, range, page;
  b.set_top_anchored(0);
  b.scroll_to(50);
  b.get_scroll_info(&position, &range, &page);
  // Bottom-anchored, the thumb is the scroll position less the page, 50 - 20 = 30, so thumb 10
  // scrolls to 30.
  EXPECT_EQ(position, 30);
  EXPECT_EQ(range, 50);
  EXPECT_EQ(page, 20);
  EXPECT_EQ(b.scroll_to_thumb(10), 30);
  EXPECT_EQ(b.scroll_position(), 30);
  // Changing the anchor leaves the scroll position at 30, which is now the thumb position itself.
  // The range becomes 50 + 20 + 1 = 71.
  b.set_top_anchored(1);
  b.get_scroll_info(&position, &range, &page);
  EXPECT_EQ(position, 30);
  EXPECT_EQ(range, 71);
  EXPECT_EQ(b.scroll_to_thumb(10), 10);
}

TEST(TextBuffer, VisibleLinesAndCellSize) {
  pelk_text_buffer b;
  EXPECT_EQ(b.get_visible_line_count(), 20);  // no font yet
  set_up_buffer(b, 100, 95);
  // 95 / 10 leaves half a line, which is not counted; the height of 3 below still gives 1 line and
  // not 0.
  EXPECT_EQ(b.get_visible_line_count(), 9);
  b.set_client_size(100, 3);
  EXPECT_EQ(b.get_visible_line_count(), 1);
  pelk_glyph_metrics m = fixed_metrics(7, 15);
  m.widths['W'] = 9;
  m.widths[200] = 30;  // outside the printable range: not counted
  b.set_glyph_metrics(m);
  int w, h;
  b.get_cell_size(&w, &h);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 15);
}

// Where lines break depends only on the bytes, not on how they were
// appended: random text in random pieces, with uneven and zero glyph widths,
// lays out exactly as a relayout of the whole text does.
TEST(TextBuffer, AppendsLayOutAsARelayoutDoes) {
  uint32_t seed = 77;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const char alphabet[] = "aaaabbbccd    \n\t\x01\xe9.";
  for (int round = 0; round < 40; round++) {
    pelk_glyph_metrics m = fixed_metrics();
    for (int c = 0; c < 256; c++) m.widths[c] = (int)next(16);
    const int width = (int)next(120);
    pelk_text_buffer b;
    b.set_glyph_metrics(m);
    b.set_client_size(width, 100);
    for (int piece = 0; piece < 60; piece++) {
      std::string s;
      for (int i = (int)next(40); i > 0; i--) s += alphabet[next(sizeof alphabet - 1)];
      b.set_colors(pelk_color{(int)next(3), 0, 0}, pelk_color{});
      b.append_text(s.c_str());
    }
    std::vector<line_view> appended = lines_of(b);
    std::vector<std::string> colours;
    for (int i = 0; i <= b.last_line(); i++) colours.push_back(colored_runs(b, i));
    b.set_client_size(width + 1, 100);
    b.set_client_size(width, 100);
    std::vector<line_view> relaid = lines_of(b);
    ASSERT_EQ(appended.size(), relaid.size()) << "round " << round << " width " << width;
    for (size_t i = 0; i < relaid.size(); i++) {
      EXPECT_EQ(appended[i].text, relaid[i].text) << "round " << round << " line " << i;
      EXPECT_EQ(appended[i].hard_newline, relaid[i].hard_newline)
          << "round " << round << " line " << i;
      EXPECT_EQ(colours[i], colored_runs(b, (int)i)) << "round " << round << " line " << i;
    }
  }
}

// Runs handed on together (as a display hands on one read) show as the
// same runs handed on one at a time: leading newlines skipped, runs of one
// colour joined, a run before the last one's end shown as a copy.
TEST(TextBuffer, StoredRunsInOneGoShowAsOneAtATime) {
  struct piece {
    std::string text;
    uint32_t rgb;
    int again;  // >= 0: shows piece again (its stored text) instead
  };
  const std::vector<piece> pieces = {{"\n\nfirst words", 0x112233, -1},
                                     {" and more", 0x112233, -1},
                                     {" then\n", 0x445566, -1},
                                     {"a longer line that wraps twice ", 0x445566, -1},
                                     {"over the width\nend", 0x778899, -1},
                                     {" after\n", 0x112233, -1},
                                     {"", 0x778899, 1}};
  pelk_text_buffer one, together;
  set_up_buffer(one, 100, 100);
  set_up_buffer(together, 100, 100);
  std::vector<uint64_t> at_one, at_together;
  std::vector<pelk_stored_run> runs;
  for (const piece& p : pieces) {
    const std::string& text = p.again >= 0 ? pieces[(size_t)p.again].text : p.text;
    uint64_t pos_one = 0, pos_together = 0;
    if (p.again >= 0) {
      pos_one = at_one[(size_t)p.again];
      pos_together = at_together[(size_t)p.again];
    } else {
      ASSERT_TRUE(one.store().reserve(text.size()) && together.store().reserve(text.size()));
      pos_one = one.store().append(text.data(), text.size());
      pos_together = together.store().append(text.data(), text.size());
    }
    at_one.push_back(pos_one);
    at_together.push_back(pos_together);
    one.set_colors(pelk_color_from_rgb((int)p.rgb), pelk_color{});
    one.append_stored_text(text.data(), (int)text.size(), pos_one);
    const size_t newline = text.rfind('\n');
    runs.push_back({pos_together, (uint32_t)text.size(), p.rgb,
                    newline == std::string::npos ? -1 : (int)(text.size() - newline - 1)});
  }
  ASSERT_TRUE(together.reserve_runs(runs.size(), 200));
  together.append_stored_runs(runs.data(), runs.size());
  ASSERT_EQ(together.last_line(), one.last_line());
  for (int i = 0; i <= one.last_line(); i++)
    EXPECT_EQ(colored_runs(together, i), colored_runs(one, i)) << i;
  EXPECT_EQ(together.run_count(), one.run_count());
}

// A font whose printable characters share one width is laid out by whole
// runs of them; the lines are those of the byte-by-byte sum.
TEST(TextBuffer, OneWidthFontBreaksWhereAnyOtherWould) {
  const std::string text =
      "short words and a verylongwordthatdoesnotfitanywhere then more words\n"
      "\n  two  spaces   and\ttabs\t\there, a line of exactly the width!!\nend";
  pelk_text_buffer uniform, mixed;
  pelk_glyph_metrics m = fixed_metrics(7, 15);
  uniform.set_glyph_metrics(m);
  m.widths[(unsigned char)'~'] = 9;  // not in the text: only the fast way is lost
  mixed.set_glyph_metrics(m);
  for (int width : {60, 140, 147, 148, 300}) {
    uniform.clear();
    mixed.clear();
    uniform.set_client_size(width, 100);
    mixed.set_client_size(width, 100);
    for (size_t at = 0; at < text.size(); at += 17) {
      const std::string part = text.substr(at, 17);
      uniform.append_text(part.c_str());
      mixed.append_text(part.c_str());
    }
    EXPECT_EQ(texts_of(uniform), texts_of(mixed)) << width;
  }
}

TEST(TextBuffer, WrappingSwitchedOnBreaksTheLastLineAtTheNextAppend) {
  pelk_text_buffer b;
  set_up_buffer(b, 100, 100);
  b.set_wrap_enabled(0);
  b.append_text("aaaa bbbb cccc dddd");
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"aaaa bbbb cccc dddd"}));
  b.set_wrap_enabled(1);
  EXPECT_EQ(b.last_line(), 0);  // a plain setter: nothing moves yet
  // The append lays out the whole last line, old text included: "cccc dddde" would need 100
  // pixels, so the word being extended moves to a line of its own.
  b.append_text("e");
  EXPECT_EQ(texts_of(b), (std::vector<std::string>{"aaaa ", "bbbb ", "cccc ", "dddde"}));
}

// Bottom-anchored, 10 lines of 10 pixels; the text fills lines 0..2.
class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_up_buffer(b, 100, 100);
    b.append_text("aaaa bbbb cccc\nxyz");  // "aaaa ", "bbbb cccc", "xyz"
  }
  void mouse(int kind, int x, int y, bool left) {
    pelk_mouse_input in;
    in.kind = kind;
    in.x = x;
    in.y = y;
    in.left_held = left;
    b.handle_mouse(in);
  }
  recording_buffer b;
};

TEST_F(SelectionTest, TranslatesPointsToLinesAndOffsets) {
  struct point_case {
    int x, y, line, offset;
  };
  const point_case cases[] = {
      {5, 75, 0, 0},  {10, 75, 0, 0},  {11, 75, 0, 1}, {-7, 95, 2, 0},
      {95, 85, 1, 9}, {500, 95, 2, 3}, {5, 0, 0, 0},   {5, 500, 2, 0},
  };
  for (const point_case& c : cases) {
    pelk_text_position p = b.translate_xy_to_line_and_offset(c.x, c.y);
    EXPECT_EQ(p.line, c.line) << c.x << "," << c.y;
    EXPECT_EQ(p.offset, c.offset) << c.x << "," << c.y;
  }
}

TEST_F(SelectionTest, CopiesAcrossAWrappedLineWithHardBreaksOnly) {
  mouse(pelk_mouse_input::left_down, 25, 75, true);  // line 0, offset 2
  EXPECT_EQ(b.captures, 1);
  mouse(pelk_mouse_input::motion, 15, 95, true);  // line 2, offset 1
  mouse(pelk_mouse_input::left_up, 15, 95, false);
  EXPECT_EQ(b.captures, 0);
  ASSERT_FALSE(b.clipboard.empty());
  EXPECT_EQ(b.clipboard.back(), "aa bbbb cccc\r\nxy");
  EXPECT_TRUE(b.has_selection());
  EXPECT_EQ(b.selection_start(), (pelk_text_position{0, 2}));
  EXPECT_EQ(b.selection_end(), (pelk_text_position{2, 1}));
  // Dragging backwards orders the ends.
  mouse(pelk_mouse_input::left_down, 15, 95, true);
  mouse(pelk_mouse_input::left_up, 25, 85, false);
  EXPECT_EQ(b.clipboard.back(), "bb cccc\r\nxy");
}

TEST_F(SelectionTest, OneCharacterSelectsNothingTwoCopyBoth) {
  // x 2 and 8 both fall on offset 0, while 5 and 15 below fall on 0 and 1.
  mouse(pelk_mouse_input::left_down, 2, 75, true);
  mouse(pelk_mouse_input::left_up, 8, 75, false);
  EXPECT_FALSE(b.has_selection());
  EXPECT_TRUE(b.clipboard.empty());
  mouse(pelk_mouse_input::left_down, 5, 75, true);
  mouse(pelk_mouse_input::left_up, 15, 75, false);
  ASSERT_EQ(b.clipboard.size(), 1u);
  EXPECT_EQ(b.clipboard.back(), "aa");
}

TEST_F(SelectionTest, RunsSplitAtTheSelection) {
  mouse(pelk_mouse_input::left_down, 25, 85, true);  // line 1, offset 2
  mouse(pelk_mouse_input::left_up, 45, 85, false);   // line 1, offset 4
  std::string drawn;
  b.for_each_run(1, [&](const char* t, int n, const pelk_color&, bool selected) {
    drawn += selected ? "[" : "";
    drawn.append(t, (size_t)n);
    drawn += selected ? "]" : "";
  });
  EXPECT_EQ(drawn, "bb[bb ]cccc");
  b.clear_selection();
  EXPECT_FALSE(b.has_selection());
}

TEST_F(SelectionTest, DragOutsideStartsAutoscroll) {
  mouse(pelk_mouse_input::left_down, 25, 85, true);
  mouse(pelk_mouse_input::motion, 5, -50, true);
  // The speed grows with the distance outside: 50 pixels above give -1000 / 100 = -10, and 60
  // pixels below the height of 100 give 1200 / 100 = 12.
  EXPECT_EQ(b.autoscroll(), (-50 * 2 * 10) / 100);
  EXPECT_EQ(b.autoscroll_starts, 1);
  mouse(pelk_mouse_input::motion, 5, 160, true);
  EXPECT_EQ(b.autoscroll(), (60 * 2 * 10) / 100);
  mouse(pelk_mouse_input::motion, 5, 50, true);
  EXPECT_EQ(b.autoscroll(), 0);
}

}  // namespace
