// Painting the buffer into a bitmap with solid block glyphs: where lines
// land when bottom- and top-anchored, colours of runs and the selection.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/text_painter.h"
#include "display/text_search.h"
#include "panels/bitmap.h"
#include "panels/glyph_set.h"
#include "tests/display/test_support.h"

namespace {

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font.fill_block_glyphs(7, 15);
    text.set_glyph_metrics(pelk_metrics_from_glyphs(font, 0));
    text.set_client_size(100, 100);
  }
  // Full coverage blends to within one step of the colour.
  static bool near(const pelk_color& a, const pelk_color& b) {
    return abs(a.r - b.r) <= 1 && abs(a.g - b.g) <= 1 && abs(a.b - b.b) <= 1;
  }
  // The first row (from the top) that holds the colour c, or -1.
  int first_row_with(const pelk_color& c) {
    for (int y = 0; y < bitmap.GetHeight(); y++)
      for (int x = 0; x < bitmap.GetWidth(); x++)
        if (near(bitmap.GetPixelColor(x, y), c)) return y;
    return -1;
  }
  pelk_glyph_set font;
  recording_buffer text;
  pelk_bitmap bitmap{100, 100};
};

TEST_F(PainterTest, MetricsComeFromTheGlyphs) {
  pelk_glyph_metrics m = pelk_metrics_from_glyphs(font, 0);
  EXPECT_EQ(m.widths['a'], 7);
  EXPECT_EQ(m.widths['\t'], 0);
  EXPECT_EQ(m.widths[200], 0);
  EXPECT_EQ(m.height, 15);
  EXPECT_EQ(pelk_metrics_from_glyphs(font, 1).height, 14);  // compact mode
}

TEST_F(PainterTest, BottomAnchoredLastLineSitsAtTheBottom) {
  const pelk_color red(255, 0, 0), green(0, 255, 0);
  text.set_colors(red, pelk_color(0, 0, 10));
  text.append_text("up\n");
  text.set_colors(green, pelk_color(0, 0, 10));
  text.append_text("down");
  pelk_paint_text(text, bitmap, font);
  EXPECT_EQ(bitmap.GetPixelColor(99, 0), pelk_color(0, 0, 10));  // cleared with the background
  EXPECT_EQ(first_row_with(green), 100 - 15 - 1);
  EXPECT_EQ(first_row_with(red), 100 - 30 - 1);
  EXPECT_TRUE(near(bitmap.GetPixelColor(1, 100 - 15 - 1), green));  // text starts at x = 1
  EXPECT_EQ(bitmap.GetPixelColor(0, 100 - 15 - 1), pelk_color(0, 0, 10));
}

TEST_F(PainterTest, NewestLinesPaintWhereverTheViewIs) {
  // The lower part of a split display: scrolled back, its bitmap shorter
  // than the buffer's client height, it still ends with the newest line.
  const pelk_color red(255, 0, 0), green(0, 255, 0);
  text.set_colors(red, pelk_color(0, 0, 10));
  for (int i = 0; i < 20; i++) text.append_text("old\n");
  text.set_scrolled_back(1);
  text.scroll_to(3);
  text.set_colors(green, pelk_color(0, 0, 10));
  text.append_text("new");
  pelk_bitmap lower(100, 40);
  bitmap = lower;
  pelk_paint_text_end(text, bitmap, font);
  EXPECT_EQ(first_row_with(green), 40 - 15 - 1);
  EXPECT_EQ(first_row_with(red), 0);    // the line above, cut at the top
  pelk_paint_text(text, bitmap, font);  // the history part shows line 3 last
  EXPECT_EQ(first_row_with(green), -1);
}

TEST_F(PainterTest, TopAnchoredFirstLineSitsAtTheTop) {
  const pelk_color red(255, 0, 0);
  text.set_top_anchored(1);
  text.set_colors(red, pelk_color(0, 0, 0));
  text.append_text("first\nsecond");
  pelk_paint_text(text, bitmap, font);
  EXPECT_EQ(first_row_with(red), 0);
  text.scroll_to(1);
  pelk_paint_text(text, bitmap, font);
  EXPECT_TRUE(near(bitmap.GetPixelColor(1, 0), red));  // now "second" at the top
  EXPECT_EQ(bitmap.GetPixelColor(1, 20), pelk_color(0, 0, 0));
}

TEST_F(PainterTest, SelectedRunsGetTheHighlight) {
  // Glyphs fully cover their cells, so paint the highlight through a gap:
  // a glyph set with a one-pixel transparent column.
  pelk_glyph_set gapped;
  std::vector<uint8_t> coverage(7 * 15, 255);
  for (int y = 0; y < 15; y++) coverage[(size_t)y * 7 + 6] = 0;
  for (int c = 32; c <= 126; c++) gapped.set_glyph(c, 7, 15, coverage.data());
  text.set_glyph_metrics(pelk_metrics_from_glyphs(gapped, 0));
  text.append_text("abcdef");
  pelk_mouse_input in;
  in.kind = pelk_mouse_input::left_down;
  in.left_held = true;
  in.x = 10;  // offset 1
  in.y = 90;
  text.handle_mouse(in);
  in.kind = pelk_mouse_input::left_up;
  in.left_held = false;
  in.x = 24;  // offset 3
  text.handle_mouse(in);
  ASSERT_EQ(text.clipboard.back(), "bcd");
  pelk_paint_text(text, bitmap, gapped);
  int y = 100 - 15 - 1;
  EXPECT_EQ(bitmap.GetPixelColor(1 + 6, y), pelk_color(0, 0, 0));        // gap of 'a': not selected
  EXPECT_EQ(bitmap.GetPixelColor(1 + 7 + 6, y), pelk_selection_color);   // gap of 'b'
  EXPECT_EQ(bitmap.GetPixelColor(1 + 21 + 6, y), pelk_selection_color);  // gap of 'd'
  EXPECT_EQ(bitmap.GetPixelColor(1 + 28 + 6, y), pelk_color(0, 0, 0));   // gap of 'e'
}

TEST_F(PainterTest, SearchMatchesAreMarkedTheCurrentOneApart) {
  pelk_glyph_set gapped;  // as above: the background shows in each cell's last column
  std::vector<uint8_t> coverage(7 * 15, 255);
  for (int y = 0; y < 15; y++) coverage[(size_t)y * 7 + 6] = 0;
  for (int c = 32; c <= 126; c++) gapped.set_glyph(c, 7, 15, coverage.data());
  text.set_glyph_metrics(pelk_metrics_from_glyphs(gapped, 0));
  const pelk_color white(255, 255, 255), black(0, 0, 0);
  text.set_colors(white, black);
  text.append_text("ab ab ab");
  pelk_text_search search(text);
  search.set_query("ab", false);
  while (search.step()) {
  }
  const int y = 100 - 15 - 1;
  auto gap = [&](int cell) { return bitmap.GetPixelColor(1 + 7 * cell + 6, y); };
  auto body = [&](int cell) { return bitmap.GetPixelColor(1 + 7 * cell + 2, y); };
  // Without the search on the buffer nothing is marked.
  pelk_paint_text(text, bitmap, gapped);
  EXPECT_EQ(gap(0), black);
  text.set_search(&search);
  pelk_paint_text(text, bitmap, gapped);
  // The newest "ab" is current: its own background and text colour.
  EXPECT_EQ(gap(6), pelk_current_match_color);
  EXPECT_EQ(body(6), pelk_current_match_text);
  for (int cell : {0, 1, 3, 4}) {
    EXPECT_EQ(gap(cell), pelk_match_color) << cell;
    EXPECT_TRUE(near(body(cell), white)) << cell;
  }
  EXPECT_EQ(gap(2), black);  // the blank between two matches
  search.older();
  while (search.step()) {
  }
  pelk_paint_text(text, bitmap, gapped);
  EXPECT_EQ(gap(3), pelk_current_match_color);
  EXPECT_EQ(gap(6), pelk_match_color);
  text.set_search(nullptr);
}

}  // namespace
