// Terrain painting of the map bitmap and painting of the visible view and
// the title band, checked pixel by pixel and by golden hashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "panels/automap_core.h"
#include "panels/automap_terrain.h"
#include "panels/glyph_set.h"
#include "tests/panels/automap_fixture.h"

namespace {

const pelk_color black(0, 0, 0);
const pelk_color white(255, 255, 255);
// The marks are matched by exact colour. Several tests therefore put their rooms on terrain 23,
// which is black, so that terrain and speckles can't be mistaken for a wall, door or road.
const pelk_color green_door(0, 128, 0);
const pelk_color red_door(192, 0, 0);
const pelk_color road_edge(131, 90, 34);

// Folds whole 32-bit pixels, row by row, into one value. The xor comes before the multiplication,
// so the order of the pixels matters, and unsigned overflow wraps by definition. The bitmap's
// width and height are not mixed in, so only compare bitmaps of the same shape. The golden values
// depend on both constants and on this order.
uint64_t pixel_hash(const pelk_bitmap& b) {
  uint64_t h = 1469598103934665603ull;
  const uint32_t* p = b.pixels();
  for (size_t i = 0, n = size_t(b.GetWidth()) * size_t(b.GetHeight()); i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Both corners of the rectangle are included, so 1 to 3 covers three columns. A negative far
// corner means the last column or row; other bounds are not clipped, and callers must keep them
// inside the bitmap.
int count_color(const pelk_bitmap& b, pelk_color c, int x1 = 0, int y1 = 0, int x2 = -1,
                int y2 = -1) {
  if (x2 < 0) x2 = b.GetWidth() - 1;
  if (y2 < 0) y2 = b.GetHeight() - 1;
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (b.GetPixelColor(x, y) == c) ++n;
  return n;
}

// Paints into a fresh bitmap each time, so two calls share nothing but the grid and can be
// compared to prove that painting is repeatable. The side is 23 * s + 1, which is 254 at scale 11.
pelk_bitmap painted(const pelk_automap_grid& g, int s, bool connected = true) {
  pelk_bitmap b(automap_map_side(s), automap_map_side(s));
  paint_map(g, s, connected, b);
  return b;
}

// Rooms sit on odd cells, so cc(11, s) is the middle of a room, and cc(12, s) is the middle of the
// connector or corner between rooms 11 and 13.
int cc(int c, int s) { return automap_cell_centre(c, s); }

// Text blends its full-coverage pixels to 255/256 of the colour.
pelk_color text_color(pelk_color c) {
  // Integer division rounds down: 255 becomes 254, 128 becomes 127 and 96 becomes 95.
  return pelk_color(c.r * 255 / 256, c.g * 255 / 256, c.b * 255 / 256);
}

// The painted picture of the feature map is fixed: a change to any of
// these is a change to what players see. Regenerate on purpose only (the
// failure message prints the new value).
TEST(AutomapPaint, GoldenHashes) {
  const struct {
    int s;
    uint64_t hash;
  } goldens[] = {
      {7, 0x2a7860f8043879c2ull}, {11, 0x6557e06fc54b4a45ull}, {15, 0x22282761ad217a08ull}};
  const pelk_automap_grid g = feature_grid();
  for (const auto& golden : goldens) {
    const uint64_t got = pixel_hash(painted(g, golden.s));
    char text[32];
    // Printed as a C++ literal with its suffix, ready to go into the table. It needs 22 bytes with
    // the terminator, so 32 are enough.
    snprintf(text, sizeof text, "0x%016llxull", (unsigned long long)got);
    EXPECT_EQ(got, golden.hash) << "scale " << golden.s << " now paints " << text;
  }
}

// Closed corners around a room, as the server sends them (a corner of 0
// next to a room would be a diagonal passage).
void close_corners(pelk_automap_grid& g, int x, int y) {
  // Both diagonals of each corner are closed, as either one left at 0 could draw white passage
  // edges. Rooms that share a corner may both be passed in: the second call writes the same value
  // again.
  for (int cy : {y - 1, y + 1})
    for (int cx : {x - 1, x + 1}) {
      g.set(cx, cy, 0, PELK_MAP_WALL);
      g.set(cx, cy, 1, PELK_MAP_WALL);
    }
}

TEST(AutomapPaint, LoneRoomIsATexturedSquareThatNeverChanges) {
  for (int terrain : {3, 4}) {
    pelk_automap_grid g;
    g.set_room(11, 11, terrain, 0, 7);
    close_corners(g, 11, 11);
    const pelk_terrain_colours c = terrain_colours(terrain);
    for (int s : {7, 11, 15}) {
      SCOPED_TRACE(testing::Message() << "terrain " << terrain << " scale " << s);
      const pelk_bitmap a = painted(g, s);
      // Speckles must follow from the grid alone; any state carried from one painting to the next
      // would make these two differ.
      EXPECT_EQ(pixel_hash(a), pixel_hash(painted(g, s)));
      // The room's square is 2 * s pixels wide. At scale 11 it runs from 117 to 138, and the loops
      // below check 118 to 136, leaving out the blended edges.
      const int left = 11 * s + 1 - s / 2, right = left + 2 * s - 1;
      // Inside the edge blends (they reach one row or column into the
      // square at the top and left, two at the bottom and right): terrain
      // and its speckles only.
      int light = 0, dark = 0, other = 0;
      for (int y = left + 1; y < right - 1; ++y)
        for (int x = left + 1; x < right - 1; ++x) {
          const pelk_color p = a.GetPixelColor(x, y);
          // The main colour is tested first, so when the light shade is equal to it, light pixels
          // are never counted. That is why the check for light speckles is made only where the two
          // differ.
          if (p == c.main) continue;
          if (p == c.light) ++light;
          else if (p == c.dark) ++dark;
          else ++other;
        }
      EXPECT_EQ(other, 0);
      EXPECT_GT(dark, 0);
      if (c.light != c.main) {
        EXPECT_GT(light, 0);
      }
      // Nothing else anywhere: no walls, roads or markers.
      EXPECT_EQ(count_color(a, white), 0);
      // The box is the square with two more pixels on each side, 26 by 26 at scale 11. Black
      // pixels in the whole map must equal everything outside the box plus the black ones within
      // it, which holds only if each pixel outside is black: 64516 - 676 = 63840 of them.
      const int box = (right - left + 5) * (right - left + 5);
      EXPECT_EQ(count_color(a, black),
                a.GetWidth() * a.GetHeight() - box +
                    count_color(a, black, left - 2, left - 2, right + 2, right + 2));
    }
  }
  // Another seed, another texture.
  pelk_automap_grid one, other;
  // The corners stay open here, but they do so in both grids, so the seed is the only difference.
  one.set_room(11, 11, 3, 0, 7);
  other.set_room(11, 11, 3, 0, 8);
  EXPECT_NE(pixel_hash(painted(one, 11)), pixel_hash(painted(other, 11)));
}

TEST(AutomapPaint, NeighbouringTerrainsBlendAcrossTheirEdge) {
  pelk_automap_grid g;
  g.set_room(11, 11, 31, 0, 1);  // white
  g.set_room(11, 13, 23, 0, 2);  // black
  const int s = 11;
  const pelk_bitmap b = painted(g, s);
  // The sample column runs through the middle of both rooms, and y is the border between them.
  // Both terrains are grey shades, so the red channel alone tells the brightness.
  const int x = cc(11, s), y = cc(12, s);
  const int rows[3] = {b.GetPixelColor(x, y - 1).r, b.GetPixelColor(x, y).r,
                       b.GetPixelColor(x, y + 1).r};
  EXPECT_GT(rows[0], rows[1]);
  EXPECT_GT(rows[1], rows[2]);
  // With the strict order above, this shows a real gradient: one pixel to either side of the
  // border neither terrain has reached its pure colour.
  EXPECT_LT(rows[0], 255);
  EXPECT_GT(rows[2], 0);
  // A missing neighbour blends towards black.
  pelk_automap_grid lone;
  lone.set_room(11, 11, 31, 0, 1);
  const pelk_bitmap l = painted(lone, s);
  EXPECT_LT(l.GetPixelColor(x, y).r, 255);
  EXPECT_GT(l.GetPixelColor(x, y).r, 0);
}

TEST(AutomapPaint, ConnectorsDrawWallsDoorsAndJoints) {
  const int s = 11;
  // A wall is three rows thick and a door only one. The value 1 draws nothing between the corners
  // but still gets joints, while 0 leaves the way fully open.
  const struct {
    int value;
    int white_rows, green_rows, red_rows;
    bool joints;
  } rows[] = {{PELK_MAP_WALL, 3, 0, 0, true},
              {PELK_MAP_GREEN_DOOR, 0, 1, 0, true},
              {PELK_MAP_RED_DOOR, 0, 0, 1, true},
              {1, 0, 0, 0, true},
              {0, 0, 0, 0, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    pelk_automap_grid g;
    g.set_room(11, 11, 23, 0, 1);  // black terrain: only the marks show
    g.set_room(11, 13, 23, 0, 2);
    // Without this the corners would be 0, and a diagonal passage draws white edges that would be
    // taken for walls or joints.
    close_corners(g, 11, 11);
    close_corners(g, 11, 13);
    g.set(11, 12, 0, r.value);
    const pelk_bitmap b = painted(g, s);
    const int h = cc(11, s), y = cc(12, s);
    int white_rows = 0, green_rows = 0, red_rows = 0;
    // Takes one column through the middle of the connector, two rows to either side of the border,
    // and adds each match as 0 or 1.
    for (int dy = -2; dy <= 2; ++dy) {
      white_rows += b.GetPixelColor(h, y + dy) == white;
      green_rows += b.GetPixelColor(h, y + dy) == green_door;
      red_rows += b.GetPixelColor(h, y + dy) == red_door;
    }
    EXPECT_EQ(white_rows, r.white_rows);
    EXPECT_EQ(green_rows, r.green_rows);
    EXPECT_EQ(red_rows, r.red_rows);
    // The joints at both corners of the connector.
    for (int corner : {10, 12}) {
      // Two pixels in from the corner's centre, towards the connector: right of corner 10 and left
      // of corner 12.
      const int jx = cc(corner, s) + (corner == 10 ? 2 : -2);
      EXPECT_EQ(b.GetPixelColor(jx, y) == white, r.joints) << corner;
    }
  }
}

TEST(AutomapPaint, RoadsPathsAndWallsBetweenThem) {
  const int s = 11;
  // A road needs two road rooms with no wall between them. If one of the two has only a path, the
  // link is drawn as a path; a door doesn't interrupt it, and a room with neither flag gets no
  // link.
  const struct {
    int flags_a, flags_b, between;
    bool road, path;
  } rows[] = {
      {PELK_ROOM_ROAD, PELK_ROOM_ROAD, 0, true, false},
      {PELK_ROOM_ROAD, PELK_ROOM_ROAD, PELK_MAP_WALL, false, false},
      {PELK_ROOM_ROAD, PELK_ROOM_PATH, 0, false, true},
      {PELK_ROOM_PATH, PELK_ROOM_PATH, PELK_MAP_GREEN_DOOR, false, true},
      {PELK_ROOM_ROAD, 0, 0, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.flags_a << " " << r.flags_b << " " << r.between);
    pelk_automap_grid g;
    g.set_room(11, 11, 23, r.flags_a, 1);
    g.set_room(13, 11, 23, r.flags_b, 2);
    g.set(12, 11, 0, r.between);
    const pelk_bitmap b = painted(g, s);
    const int y = cc(11, s);
    // The strip goes from one room's centre to the other's, three rows high. At scale 11 a road
    // must show more than 22 edge pixels in it. A path must show 12 to 22 dots, too many for a few
    // stray pixels and too few to fill the strip's length.
    const int edge = count_color(b, road_edge, cc(11, s), y - 1, cc(13, s), y + 1);
    const int dots = count_color(b, pelk_color(92, 51, 23), cc(11, s), y - 1, cc(13, s), y + 1);
    EXPECT_EQ(edge > 2 * s, r.road);
    if (r.path) {
      EXPECT_GT(dots, s);
      EXPECT_LT(dots, 2 * s + 1);
    } else if (!r.road) {
      EXPECT_EQ(dots, 0);
    }
  }
  // Stable between repaints.
  const pelk_automap_grid f = feature_grid();
  EXPECT_EQ(pixel_hash(painted(f, s)), pixel_hash(painted(f, s)));
}

TEST(AutomapPaint, StarReplacesTheUpChevron) {
  // At scale 11 f is 4, so the chevron probes below are (cx - 3, cy - 6) for up and (cx + 3, cy +
  // 6) for down. On white terrain a black pixel there can only come from a marker.
  const int s = 11, f = s / 3 + 1;
  for (int flags : {int(PELK_ROOM_UP), PELK_ROOM_UP | PELK_ROOM_STAR, int(PELK_ROOM_DOWN),
                    int(PELK_ROOM_STAR)}) {
    SCOPED_TRACE(flags);
    pelk_automap_grid g;
    g.set_room(11, 11, 31, flags, 1);  // white terrain, pale speckles
    const pelk_bitmap b = painted(g, s);
    const int cx = cc(11, s), cy = cc(11, s);
    const bool chevron_up = (flags & PELK_ROOM_UP) && !(flags & PELK_ROOM_STAR);
    const bool chevron_down = (flags & PELK_ROOM_DOWN) && !(flags & PELK_ROOM_STAR);
    EXPECT_EQ(b.GetPixelColor(cx - f + 1, cy - s + 2 + f - 1) == black, chevron_up);
    EXPECT_EQ(b.GetPixelColor(cx + f - 1, cy + s - 2 - f + 1) == black, chevron_down);
    // The star's first point is straight above the centre, its second
    // 135 degrees further.
    const bool star = flags & PELK_ROOM_STAR;
    // Both probes lie near the tips, about 8.5 and 9 pixels from the centre, in directions where
    // the chevrons leave the pixel unpainted.
    EXPECT_EQ(b.GetPixelColor(cx - 6, cy + 6) == black, star);
    EXPECT_EQ(b.GetPixelColor(cx + 9, cy) == black, star);
  }
}

TEST(AutomapPaint, DiagonalPassages) {
  const int s = 11;
  // For a corner between two rooms, 0 is an open passage with white edges, a door value adds the
  // door, and a wall closes the corner, which also removes the edges.
  const struct {
    bool down;
    int value;
    bool edges, door;
  } rows[] = {{true, 0, true, false},
              {true, PELK_MAP_GREEN_DOOR, true, true},
              {true, PELK_MAP_WALL, false, false},
              {false, PELK_MAP_RED_DOOR, true, true},
              {false, 0, true, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.down << " " << r.value);
    pelk_automap_grid g;
    // Two rooms on one diagonal, black terrain, nothing beside them.
    if (r.down) {
      // The down diagonal joins upper left to lower right and is stored at index 0 of the shared
      // corner cell (12, 12); the other branch builds the mirror image and uses index 1.
      g.set_room(11, 11, 23, 0, 1);
      g.set_room(13, 13, 23, 0, 2);
      g.set(12, 12, 0, r.value);
    } else {
      g.set_room(13, 11, 23, 0, 1);
      g.set_room(11, 13, 23, 0, 2);
      g.set(12, 12, 1, r.value);
    }
    const pelk_bitmap b = painted(g, s);
    const int h = cc(12, s), q = s / 2;
    // One pair of bounds serves both axes, as the corner cell has the same column and row. At
    // scale 11 this is a 13 by 13 box around its centre.
    const int box[4] = {h - q - 1, h - q - 1, h + q + 1, h + q + 1};
    EXPECT_EQ(count_color(b, white, box[0], box[1], box[2], box[3]) > 0, r.edges);
    // Rows without a door look for green and expect to find none.
    const pelk_color door = r.value == PELK_MAP_RED_DOOR ? red_door : green_door;
    EXPECT_EQ(count_color(b, door, box[0], box[1], box[2], box[3]) > 0, r.door);
  }
}

TEST(AutomapPaint, TerrainTable) {
  const pelk_terrain_colours fallback = terrain_colours(0);
  EXPECT_EQ(fallback.main, pelk_color(64, 64, 64));
  EXPECT_EQ(fallback.dark, pelk_color(54, 54, 54));
  EXPECT_EQ(fallback.light, pelk_color(76, 76, 76));
  // Terrain numbers come from the payload, so they can be anything a character decodes to; '$',
  // for example, gives -28. The list has a gap in the table, the number after the highest one
  // checked here, negatives, and a number far too large to use as an index.
  for (int unknown : {27, 35, 99, -1, -28, 1 << 30}) {
    EXPECT_EQ(terrain_colours(unknown).main, fallback.main) << unknown;
    EXPECT_EQ(terrain_colours(unknown).light, fallback.light) << unknown;
  }
  EXPECT_EQ(terrain_colours(2).main, pelk_color(128, 90, 34));
  // The shades agree with 85 and 120 percent of the main colour, rounded down: 128 gives 108 and
  // 153, and 34 gives 28 and 40.
  EXPECT_EQ(terrain_colours(2).dark, pelk_color(108, 76, 28));
  EXPECT_EQ(terrain_colours(2).light, pelk_color(153, 108, 40));
  EXPECT_EQ(terrain_colours(3).light, pelk_color(0, 255, 0));  // capped
  EXPECT_EQ(terrain_colours(19).dark, pelk_color(0, 192, 240));
  EXPECT_EQ(terrain_colours(24).light, pelk_color(216, 255, 255));
  EXPECT_EQ(terrain_colours(25).main, pelk_color(255, 32, 0));
  EXPECT_EQ(terrain_colours(33).main, pelk_color(128, 128, 128));
  EXPECT_EQ(terrain_colours(34).main, pelk_color(0, 96, 0));
}

TEST(AutomapPaint, OfflineAndEdgeOfTheLattice) {
  const pelk_bitmap off = painted(feature_grid(), 11, false);
  EXPECT_EQ(count_color(off, black), off.GetWidth() * off.GetHeight());
  // Values on every border cell, read beside cells that do not exist.
  pelk_automap_grid g;
  // Fills the outermost cells at all four indexes, so painting them has to ask for neighbours at
  // -1 and 23. Corner cells are written more than once, and the last value stays.
  for (int i = 0; i < 23; ++i) {
    for (int k = 0; k < 4; ++k) {
      g.set(i, 0, k, 4);
      g.set(0, i, k, 2);
      g.set(i, 22, k, 3);
      g.set(22, i, k, 6);
    }
  }
  // Terrain, flags and seed are far outside their usual ranges, in the first and last room cells.
  // The test is mainly that painting gets through them; the size check, 116 pixels at scale 5,
  // confirms the bitmap.
  g.set_room(1, 1, 40, 31, 5);
  g.set_room(21, 21, -5, -1, -9);
  const pelk_bitmap b = painted(g, 5);
  EXPECT_EQ(b.GetWidth(), 23 * 5 + 1);
}

// --- the view ---------------------------------------------------------------------

pelk_automap_core view_core(const pelk_automap_grid& g, char move = '@') {
  // The default move '@' is not a step, so the view starts at rest; a letter such as 'A' makes it
  // start with a slide.
  pelk_automap_core m(11);
  m.set_connected(true);
  const std::string p = encode_automap(g, move).text;
  m.display_map(p.data(), int(p.size()));
  return m;
}

TEST(AutomapView, MapCentredOnThePlayerWithAContrastingMarker) {
  pelk_automap_grid g = feature_grid();
  pelk_automap_core m = view_core(g);
  const int v = m.view_size(), c = v / 2, s = m.scale();
  pelk_bitmap view(v, v);
  m.paint_view(view, nullptr);
  // Away from the marker, the view is the map shifted so the centre room's
  // centre lands on the view centre.
  const int shift = c - automap_cell_centre(11, s);
  int same = 0, checked = 0;
  for (int y = 0; y < v; y += 7)
    for (int x = 0; x < v; x += 7) {
      if (std::abs(x - c) <= s && std::abs(y - c) <= s) continue;
      ++checked;
      same += view.GetPixel(x, y) == m.map_bitmap().GetPixel(x - shift, y - shift);
    }
  EXPECT_EQ(same, checked);
  // Terrain 10 (192, 192, 192): every channel is 176 or more, so black.
  EXPECT_EQ(view.GetPixelColor(c, c - s / 2), black);
  EXPECT_EQ(view.GetPixelColor(c, c - s / 2 + 1), black);

  // The marker contrasts with the terrain under the player: green (0, 255, 0) gives magenta. Where
  // the centre cell holds no room, it is white.
  pelk_automap_grid green;
  green.set_room(11, 11, 3, 0, 1);
  pelk_automap_core gm = view_core(green);
  gm.paint_view(view, nullptr);
  EXPECT_EQ(view.GetPixelColor(c + s / 2, c), pelk_color(255, 0, 255));
  pelk_automap_core empty = view_core(pelk_automap_grid());
  empty.paint_view(view, nullptr);
  EXPECT_EQ(view.GetPixelColor(c - s / 2, c), white);
}

TEST(AutomapView, SlideStartsWhereTheOldRoomWas) {
  const pelk_automap_grid g = feature_grid();
  pelk_automap_core still = view_core(g);
  // Both cores hold the same grid, so the slide is the only difference. No animation step has run
  // yet, so it is still at its full 22 pixels: row 10 of this view must match row 32 of the
  // resting one.
  pelk_automap_core moved = view_core(g, 'A');  // walked north
  const int v = still.view_size(), s = still.scale();
  pelk_bitmap a(v, v), b(v, v);
  still.paint_view(a, nullptr);
  moved.paint_view(b, nullptr);
  // Two rooms' worth higher: row y of the moved view is row y - 2 s of the
  // still one.
  for (int x = 0; x < v; x += 5) EXPECT_EQ(b.GetPixel(x, 10), a.GetPixel(x, 10 + 2 * s)) << x;
}

TEST(AutomapView, OfflineSquareAndOverlay) {
  pelk_automap_grid g;
  g.set_room(11, 11, 23, 0, 1);
  pelk_automap_core m(11);
  const int v = m.view_size(), c = v / 2, s = m.scale();
  pelk_bitmap view(v, v);
  // Starting from white shows that the offline view paints every pixel itself and doesn't rely on
  // what the bitmap held.
  view.Clear(white);
  m.paint_view(view, nullptr);
  EXPECT_EQ(count_color(view, black), v * v);

  m.set_connected(true);
  const std::string grow = encode_automap(g, '@', 'A').text;
  m.display_map(grow.data(), int(grow.size()));
  m.animation_step(0);  // count 2
  m.paint_view(view, nullptr);
  // At count 2 the outline's right side reaches 100 + 22 = 122. Columns 122, 121 and 120 are
  // white, and 119 is already black again, so the line is three pixels thick.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(view.GetPixelColor(c + 2 * s - i, c), white) << i;
  EXPECT_EQ(view.GetPixelColor(c + 2 * s - 3, c), black);

  while (m.animating()) m.animation_step(0);
  pelk_glyph_set font;
  // Glyphs that are solid blocks give the labels full-coverage pixels, whose exact colour the
  // checks below can count.
  font.fill_block_glyphs(5, 8);
  m.paint_view(view, &font);
  EXPECT_EQ(count_color(view, pelk_color(32, 32, 32)), 0);  // no overlay unless hovered
  m.set_exits(4);                                           // east
  m.mouse_move(c + 80, c);
  m.paint_view(view, &font);
  EXPECT_GT(count_color(view, pelk_color(64, 160, 64)), 0);  // the hovered exit
  EXPECT_GT(count_color(view, pelk_color(32, 32, 32)), 0);   // the others
  // This is the colour of an exit that isn't hovered. East is the only exit and the pointer is on
  // it, so there must be none.
  EXPECT_EQ(count_color(view, pelk_color(32, 64, 32)), 0);
  m.mouse_move(c - 80, c);  // west: no exit there
  m.paint_view(view, &font);
  // With the pointer gone, east turns to the darker exit green, and west, hovered but without an
  // exit, to the dark red.
  EXPECT_GT(count_color(view, pelk_color(32, 64, 32)), 0);
  EXPECT_GT(count_color(view, pelk_color(64, 32, 32)), 0);
  // Labels: white on the lit arrows, grey on the others.
  EXPECT_GT(count_color(view, text_color(pelk_color(96, 96, 96))), 0);
  EXPECT_GT(count_color(view, text_color(white)), 0);
}

TEST(AutomapView, TitleBand) {
  pelk_glyph_set font;
  font.fill_block_glyphs(6, 10);
  const pelk_color frame(48, 48, 192);
  const int w = 203, h = 224;
  struct row {
    bool connected, combat;
    const char* area;
    pelk_color text;
    int text_pixels;
  };
  // Each character fills 6 by 10 pixels, spaces included, so the count gives the length of the
  // text: 480 for the eight letters of the area and 420 for the seven characters shown offline or
  // in combat. Being offline outranks combat, so the first row stays white.
  const row rows[] = {{false, true, "Eastmere", white, 7 * 6 * 10},
                      {true, true, "Eastmere", pelk_color(255, 128, 128), 7 * 6 * 10},
                      {true, false, "Eastmere", white, 8 * 6 * 10},
                      {true, false, "", white, 0}};
  for (const row& r : rows) {
    pelk_bitmap b(w, h);
    // A colour used nowhere else, so pixels the title painter leaves alone can be recognised
    // afterwards.
    b.Clear(pelk_color(1, 2, 3));
    paint_automap_title(b, &font, r.connected, r.combat, r.area, frame);
    EXPECT_EQ(count_color(b, text_color(r.text), 1, 1, w - 2, 20), r.text_pixels);
    EXPECT_EQ(b.GetPixelColor(1, 0), frame);
    EXPECT_EQ(b.GetPixelColor(w - 1, h / 2), frame);
    EXPECT_EQ(b.GetPixelColor(w / 2, 21), frame);
    // The corner pixels stay black, with the frame lines beginning next to them.
    EXPECT_EQ(b.GetPixelColor(0, 0), black);
    EXPECT_EQ(b.GetPixelColor(w - 1, h - 1), black);
    EXPECT_EQ(b.GetPixelColor(w / 2, 100),
              pelk_color(1, 2, 3));  // the renderer's part is left alone
  }
  // A long area name stops inside the frame.
  pelk_bitmap b(w, h);
  // 300 characters would need 1800 pixels in a bitmap 203 wide. The right frame column must
  // survive, and the column just inside it must stay black on all 20 rows.
  paint_automap_title(b, &font, true, false, std::string(300, 'x').c_str(), frame);
  for (int y = 1; y <= 20; ++y) EXPECT_EQ(b.GetPixelColor(w - 1, y), frame);
  EXPECT_EQ(count_color(b, black, w - 2, 1, w - 2, 20), 20);
}

}  // namespace
