// The group display's record, heights and picture without the toolkit
// (glyphs are solid 7 by 13 blocks, so the rows are 11 and 20 high).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panels/glyph_set.h"
#include "panels/group_rows.h"
#include "tests/support/log_capture.h"

namespace {

const pelk_color frame(48, 48, 192), black(0, 0, 0);
const pelk_color hp_dark(160, 0, 0), hp_bright(255, 64, 128);

pelk_glyph_set block_font() {
  pelk_glyph_set f;
  f.fill_block_glyphs(7, 13);
  return f;
}

std::string names(const pelk_group& g) {
  std::string s;
  for (const pelk_group_row& r : g.rows()) s += std::to_string(r.kind) + ":" + r.name + "|";
  return s;
}

TEST(Group, RowsKindsAndNames) {
  struct row {
    const char* payload;
    const char* rows;
    int logged_offset;  // -1 for no log line
  };
  const row rows[] = {
      {"1 2 3 4 5 6 Bob\n7 8 9 10 11 12 .wolf companion\n", "0:Bob|1:wolf companion|", -1},
      {"1 2 3 4 5 6 -pack mule-\n1 2 3 4 5 6 .x.\n", "2:pack mule|1:x|", -1},
      {"1 2 3 4 5 6 Bob.\n", "0:Bob.|", -1},  // a normal name keeps its end
      {"1 2 3 4 5 Bob\n1 2 3 4 5 6 Ann\n", "", 5},
      {"1 2 3 4 5 6 Bob\nx 2 3 4 5 6 Ann\n1 2 3 4 5 6 Cy", "0:Bob|", 0},
      {"1 2 3 4 5 6 Bob\n\n1 2 3 4 5 6 Ann\n", "0:Bob|", -1},  // an empty line ends it
      {"", "", -1},
      {"-1 +2 -3 4 5 6\tTab Name", "0:Tab Name|", -1},
      {"1 2 3 4 5 6", "0:|", -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.payload);
    pelk_group g;
    log_capture log(2);
    g.update(r.payload);
    EXPECT_EQ(names(g), r.rows);
    if (r.logged_offset >= 0)
      EXPECT_EQ(log.count("pelk_group_display::parse_update_line() - bad value at offset " +
                          std::to_string(r.logged_offset) + ".\n"),
                1);
    else EXPECT_EQ(log.text(), "");
  }
  pelk_group g;
  g.update("10 20 30 40 50 60 Ann");
  const pelk_group_row& a = g.rows()[0];
  EXPECT_EQ(a.values[0], 10);
  EXPECT_EQ(a.values[5], 60);
  // Names are kept to their field, and the same list again is no change.
  const std::string long_line = "1 2 3 4 5 6 " + std::string(300, 'n');
  EXPECT_TRUE(g.update(long_line.c_str()));
  EXPECT_EQ(strlen(g.rows()[0].name), size_t(pelk_group_row::name_size - 1));
  EXPECT_FALSE(g.update(long_line.c_str()));
}

TEST(Group, EveryCutOfAPayloadParsesSafely) {
  const std::string whole =
      "95 110 40 60 80 100 Bryn\n30 40 0 0 20 20 .wolf companion\n50 50 0 0 60 60 -pack mule\n";
  for (size_t n = 0; n <= whole.size(); n++) {
    pelk_group g;
    g.update(whole.substr(0, n).c_str());
    ASSERT_LE(g.rows().size(), 3u) << n;
    for (const pelk_group_row& r : g.rows())
      ASSERT_LT(strlen(r.name), size_t(pelk_group_row::name_size));
  }
}

TEST(Group, HeightFromItsRows) {
  pelk_group g;
  g.measure(block_font());
  EXPECT_EQ(g.small_height(), 11);
  EXPECT_EQ(g.full_height(), 20);
  g.update("1 2 3 4 5 6 Bob\n7 8 9 10 11 12 .wolf\n");
  EXPECT_EQ(g.preferred_height(), 20 + 11 + 2 + 1 + 6);
  g.update("1 2 3 4 5 6 Bob\n1 2 3 4 5 6 Ann\n");
  EXPECT_EQ(g.preferred_height(), 2 * 20 + 2 + 1);
}

TEST(Group, SeparatorAboveTheFirstEntryAfterIt) {
  const pelk_glyph_set font = block_font();
  pelk_group g;
  g.measure(font);
  g.update("1 2 3 4 5 6 Ann\n1 2 3 4 5 6 Bob\n50 50 0 0 60 60 -pack mule\n");
  pelk_bitmap b(160, g.preferred_height());
  g.paint(b, font, PELK_GROUP_COLUMN, 2, 0, frame);
  // Rows at y 1 and 22; the separator one pixel after the second row ends.
  const int y = 1 + 21 + 21 + 1;
  EXPECT_EQ(b.GetPixelColor(2, y), frame);
  EXPECT_EQ(b.GetPixelColor(157, y), frame);
  EXPECT_EQ(b.GetPixelColor(80, y - 1), black);
  // The frame around the whole display, corners black.
  EXPECT_EQ(b.GetPixelColor(0, 5), frame);
  EXPECT_EQ(b.GetPixelColor(0, 0), black);
  EXPECT_EQ(g.row_at(1), 0);
  EXPECT_EQ(g.row_at(22), 1);
  EXPECT_EQ(g.row_at(y + 1), -1);  // on the separator
  EXPECT_EQ(g.row_at(y + 3), 2);
  EXPECT_EQ(g.row_at(y + 3 + 12), -1);  // below the last row
}

// Pixels of the hp bar's dark colour in the first row.
int hp_pixels(const pelk_bitmap& b, int rows) {
  int n = 0;
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < b.GetWidth(); x++) n += b.GetPixelColor(x, y) == hp_dark;
  return n;
}

TEST(Group, InvertedBarsShowWhatIsMissing) {
  const pelk_glyph_set font = block_font();
  pelk_group g;
  g.measure(font);
  g.update("100 100 50 50 10 10 Full\n");
  pelk_bitmap b(160, g.preferred_height());
  g.paint(b, font, PELK_GROUP_COLUMN, 2, 1, frame);
  EXPECT_EQ(hp_pixels(b, b.GetHeight()), 0);  // full health: empty bars
  g.paint(b, font, PELK_GROUP_COLUMN, 2, 0, frame);
  EXPECT_GT(hp_pixels(b, b.GetHeight()), 0);

  // Half health: column mode fills from the left, overlay from the right.
  g.update("50 100 50 50 10 10 Half\n");
  const int bw = (158 - 3) / 3 - 3;
  const int bar_y = 1 + 20 - (3 * 5) / 2;
  g.paint(b, font, PELK_GROUP_COLUMN, 2, 0, frame);
  EXPECT_EQ(b.GetPixelColor(1 + 3 + 1, bar_y), hp_bright);
  EXPECT_EQ(b.GetPixelColor(1 + 3 + bw / 2 - 1, bar_y), black);  // the painted part's inner end
  EXPECT_EQ(b.GetPixelColor(1 + 3 + bw - 2, bar_y + 1), black);
  g.paint(b, font, PELK_GROUP_OVERLAY, 2, 0, frame);
  EXPECT_EQ(b.GetPixelColor(1 + 3 + 1, bar_y + 1), black);
  EXPECT_EQ(b.GetPixelColor(1 + 3 + bw - 2, bar_y + 1), hp_dark);
}

TEST(Group, NamesWiderThanTheRowAreCutAtTheLeftEdge) {
  // Right-aligned in overlay mode, a long name starts left of the display;
  // its visible part still ends at the row's right end.
  const pelk_glyph_set font = block_font();
  pelk_group g;
  g.measure(font);
  g.update("95 110 40 60 80 108 0 60a-p 06 Bryn the Bold\n30 40 0 0 20 20 .wack mule-\n");
  pelk_bitmap b(73, g.preferred_height());
  g.paint(b, font, PELK_GROUP_OVERLAY, 2, 0, frame);
  EXPECT_NE(b.GetPixelColor(70, 3), black);  // the name's last block
  EXPECT_NE(b.GetPixelColor(2, 3), black);   // and its cut start
  pelk_bitmap one(1, 1);
  g.paint(one, font, PELK_GROUP_OVERLAY, 1, 1, frame);
  g.paint(one, font, PELK_GROUP_COLUMN, 2, 0, frame);
}

}  // namespace
