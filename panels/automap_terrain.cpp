/*
 * Paints an automap grid into a bitmap, with s pixels per lattice step. paint_map() clears to
 * black and then runs the painter's passes: ground, corners, roads and paths, room markers, and
 * finally walls and doors. Later passes draw over earlier ones, so their order decides what stays
 * visible. The passes share the grid, which they only read, the bitmap, and a random generator
 * that is reseeded from room seeds before each use, so the result does not depend on earlier
 * paints.
 */
#include "panels/automap_terrain.h"

#include <algorithm>
#include <cstdlib>

#include "panels/automap_grid.h"
#include "support/random.h"

namespace {

const pelk_color black(0, 0, 0);
const pelk_color white(255, 255, 255);
const pelk_color door_green(0, 128, 0);
const pelk_color door_red(192, 0, 0);
const pelk_color road_edge(131, 90, 34);
const pelk_color road_centre(92, 51, 23);

// Sizes the table and bounds the lookup in terrain_colours(). A new type needs this raised and a
// row added to mains; a missing row would be filled with zeros and paint black.
constexpr int terrain_count = 35;

// Rounds down and caps at 255: at 120 percent, 64 becomes 76 and 240 becomes 255 instead of 288.
pelk_color scaled(pelk_color c, int percent) {
  return pelk_color(std::min(255, c.r * percent / 100), std::min(255, c.g * percent / 100),
                    std::min(255, c.b * percent / 100));
}

struct terrain_table {
  pelk_terrain_colours entries[terrain_count];

  terrain_table() {
    static const int mains[terrain_count][3] = {
        {64, 64, 64},    {96, 96, 96},    {128, 90, 34},  {0, 255, 0},     {0, 192, 0},
        {0, 128, 0},     {0, 64, 0},      {64, 96, 128},  {96, 160, 96},   {240, 240, 32},
        {192, 192, 192}, {128, 128, 128}, {240, 240, 64}, {128, 80, 128},  {240, 240, 96},
        {64, 144, 64},   {240, 240, 128}, {32, 192, 64},  {0, 0, 128},     {0, 240, 240},
        {0, 32, 208},    {0, 0, 96},      {48, 48, 48},   {0, 0, 0},       {216, 216, 216},
        {255, 32, 0},    {128, 96, 96},   {64, 64, 64},   {144, 112, 64},  {32, 160, 96},
        {240, 240, 160}, {255, 255, 255}, {0, 16, 160},   {128, 128, 128}, {0, 96, 0},
    };
    // Writes whole entries, so the special shades below have to be set after this loop.
    for (int t = 0; t < terrain_count; ++t) {
      pelk_color m(mains[t][0], mains[t][1], mains[t][2]);
      entries[t] = {scaled(m, 85), m, scaled(m, 120)};
    }
    // Water, snow and lava keep dark and light shades of their own.
    entries[19].dark = pelk_color(0, 192, 240);
    entries[19].light = pelk_color(128, 255, 255);
    entries[24].dark = pelk_color(192, 255, 255);
    entries[24].light = pelk_color(216, 255, 255);
    entries[25].dark = pelk_color(224, 0, 0);
    entries[25].light = pelk_color(255, 160, 0);
  }
};

const terrain_table& table() {
  static const terrain_table t;
  return t;
}

// One painting pass over a grid at scale s.
struct painter {
  const pelk_automap_grid& grid;
  int s;
  pelk_bitmap& map;
  pelk_random rng;  // textures and roads only: never the application's

  int centre(int c) const { return automap_cell_centre(c, s); }
  bool exists(int x, int y) const { return grid.room_exists(x, y); }
  // Positions without a room are black, including those outside the lattice, where the grid reads
  // 0. The blends rely on this to fade a room into the background.
  pelk_color main_of(int x, int y) const {
    return exists(x, y) ? terrain_colours(grid.terrain(x, y)).main : black;
  }

  void terrain();
  void corners();
  void routes();
  void markers();
  void connectors();

  void diagonal(int x, int y, bool down, bool* drawn);
  void diagonal_side(int h, int g, int transform, pelk_color from, pelk_color to);
  void wall_stub(int h, int g, int ux, int uy);
  void road(int x1, int y1, int x2, int y2);
  void path(int x1, int y1, int x2, int y2);
};

void painter::terrain() {
  const int span = 2 * s - 1;
  for (int y = 1; y < pelk_automap_grid::size; y += 2)
    for (int x = 1; x < pelk_automap_grid::size; x += 2) {
      if (!exists(x, y)) continue;
      // Blocks are 2 * s wide and touch without a gap. With s = 12, room x = 1 spans 7 to 30 and
      // room x = 3 starts at 31.
      const int left = x * s + 1 - s / 2, top = y * s + 1 - s / 2;
      map.DrawFilledRectangle(left, top, left + span, top + span, main_of(x, y));
    }
  // Three-pixel blends across the edges between room positions.
  for (int y = 2; y <= 20; y += 2)
    for (int x = 1; x < pelk_automap_grid::size; x += 2) {
      // One existing room is enough; the seam then fades to black on the other side.
      if (!exists(x, y - 1) && !exists(x, y + 1)) continue;
      const int cx = centre(x), g = centre(y);
      map.DrawYGradientRectangle(cx - s + 2, g - 1, cx + s - 2, g + 1, main_of(x, y - 1),
                                 main_of(x, y + 1));
    }
  for (int x = 2; x <= 20; x += 2)
    for (int y = 1; y < pelk_automap_grid::size; y += 2) {
      if (!exists(x - 1, y) && !exists(x + 1, y)) continue;
      const int h = centre(x), cy = centre(y);
      map.DrawXGradientRectangle(h - 1, cy - s + 2, h + 1, cy + s - 2, main_of(x - 1, y),
                                 main_of(x + 1, y));
    }
  // Bilinear 3 by 3 blocks where four room positions meet.
  for (int y = 2; y <= 20; y += 2)
    for (int x = 2; x <= 20; x += 2) {
      if (!exists(x - 1, y - 1) && !exists(x + 1, y - 1) && !exists(x - 1, y + 1) &&
          !exists(x + 1, y + 1))
        continue;
      const pelk_color ul = main_of(x - 1, y - 1), ur = main_of(x + 1, y - 1);
      const pelk_color ll = main_of(x - 1, y + 1), lr = main_of(x + 1, y + 1);
      const int h = centre(x), g = centre(y);
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          // The factors on each axis add up to 4, so the four weights total 16, the divisor below.
          // At i = j = 0 they are 9, 3, 3 and 1; in the middle pixel each is 4.
          const int wul = (3 - i) * (3 - j), wur = (i + 1) * (3 - j);
          const int wll = (3 - i) * (j + 1), wlr = (i + 1) * (j + 1);
          map.SetPixel(h - 1 + i, g - 1 + j,
                       pelk_color((ul.r * wul + ur.r * wur + ll.r * wll + lr.r * wlr) / 16,
                                  (ul.g * wul + ur.g * wur + ll.g * wll + lr.g * wlr) / 16,
                                  (ul.b * wul + ur.b * wur + ll.b * wll + lr.b * wlr) / 16));
        }
    }
  // Speckles from the room's own seed: the same room always looks the same.
  const int inner = 2 * s - 3;
  // One light and one dark speckle per 32 inner pixels: s = 12 gives inner = 21 and 441 / 32 = 13
  // of each.
  const int n = inner * inner / 32;
  for (int y = 1; y < pelk_automap_grid::size; y += 2)
    for (int x = 1; x < pelk_automap_grid::size; x += 2) {
      if (!exists(x, y)) continue;
      const pelk_terrain_colours c = terrain_colours(grid.terrain(x, y));
      const int left = x * s + 1 - s / 2, top = y * s + 1 - s / 2;
      // Reseeding per room makes the speckles independent of lattice position and painting order,
      // so they travel with the room when the view moves.
      rng.seed(uint32_t(grid.seed(x, y)));
      for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
          // The shift leaves 15 bits of a 32-bit draw, which the next line scales to 0 to inner -
          // 1: with inner = 21, 16384 lands on 10. Both draws are stored first because C++ does
          // not fix the order in which arguments are evaluated, and a swap would change the
          // pattern.
          const int r1 = int(rng.next() >> 17), r2 = int(rng.next() >> 17);
          map.SetPixel(left + 1 + ((r1 * inner) >> 15), top + 1 + ((r2 * inner) >> 15),
                       pass == 0 ? c.light : c.dark);
        }
    }
}

// Relative points of a diagonal's upper-right side (the canonical one),
// mapped to the other three sides.
struct transformed {
  int transform;  // 0 as is, 1 swapped (lower-left), 2 mirrored (upper-left), 3 both (lower-right)
  // The edge from (0, -q) to (q, 0) becomes (-q, 0) to (0, q) under 1, (0, -q) to (-q, 0) under 2
  // and (q, 0) to (0, q) under 3. Gradients keep running from the upper room to the lower one.
  void apply(int dx, int dy, int* ox, int* oy) const {
    switch (transform) {
      case 1:
        *ox = dy;
        *oy = dx;
        break;
      case 2:
        *ox = -dx;
        *oy = dy;
        break;
      case 3:
        *ox = -dy;
        *oy = dx;
        break;
      default:
        *ox = dx;
        *oy = dy;
        break;
    }
  }
};

void painter::diagonal_side(int h, int g, int transform, pelk_color from, pelk_color to) {
  const transformed t{transform};
  const int q = s / 2;
  int ax, ay, bx, by;
  // The triangle between the edge and the corner centre, blended from one
  // room's colour to the other's.
  for (int j = -q; j <= -1; ++j) {
    // With q = 6 the lines go from (-1, -6) to (6, 1) down to (-1, -1) to (1, 1). Their x - y
    // takes each value from 5 to 0, so no holes remain.
    t.apply(-1, j, &ax, &ay);
    t.apply(-j, 1, &bx, &by);
    map.DrawGradientLine(h + ax, g + ay, h + bx, g + by, from, to);
  }
  // Four adjacent diagonals make a solid white band: with q = 6 their x - y is 6, 7, 8 and 9,
  // directly outside the triangle above.
  static const int edge[4][4] = {{0, 0, 0, 0}, {1, 0, 0, -1}, {2, 0, 0, -2}, {2, -1, 1, -2}};
  for (const auto& e : edge) {
    // (e0, -q + e1) to (q + e2, e3)
    t.apply(e[0], -q + e[1], &ax, &ay);
    t.apply(q + e[2], e[3], &bx, &by);
    map.DrawLine(h + ax, g + ay, h + bx, g + by, white);
  }
}

// Sets drawn as soon as the diagonal is not a wall and one of its end rooms exists, even if
// neither side is then closed. corners() draws wall stubs only where both diagonals left it false.
void painter::diagonal(int x, int y, bool down, bool* drawn) {
  const int value = down ? grid.diag_down(x, y) : grid.diag_up(x, y);
  // The two rooms the diagonal joins, and the two beside it.
  const int sx = down ? 1 : -1;
  const int ax = x - sx, ay = y - 1;  // upper end
  const int bx = x + sx, by = y + 1;  // lower end
  if (value == PELK_MAP_WALL || (!exists(ax, ay) && !exists(bx, by))) return;
  *drawn = true;
  const int h = centre(x), g = centre(y);
  const pelk_color from = main_of(ax, ay), to = main_of(bx, by);
  // Upper side: the room above the corner on the far side of the passage,
  // or walls on both connectors around it, close the passage there.
  const bool upper =
      !exists(x + sx, y - 1) || (grid.connector(x, y - 1) && grid.connector(x + sx, y));
  const bool lower =
      !exists(x - sx, y + 1) || (grid.connector(x, y + 1) && grid.connector(x - sx, y));
  if (upper) diagonal_side(h, g, down ? 0 : 2, from, to);
  if (lower) diagonal_side(h, g, down ? 1 : 3, from, to);
  // A door needs both sides closed, since it spans the gap between them. With s = 12, k is 3 and a
  // down passage gets a line from (h + 2, g - 2) to (h - 2, g + 2) and a second one a pixel to its
  // right.
  if (upper && lower && (value == PELK_MAP_GREEN_DOOR || value == PELK_MAP_RED_DOOR)) {
    const pelk_color c = value == PELK_MAP_GREEN_DOOR ? door_green : door_red;
    const int k = s / 4;
    for (int w = 0; w < 2; ++w)
      map.DrawLine(h + sx * (k - 1) + w, g - k + 1, h - sx * (k - 1) + w, g + k - 1, c);
  }
}

// (ux, uy) points from the corner along the connector. With s = 12 the outer lines cover 0 to 6
// and the middle one -1 to 7, so the three-pixel bar has pointed ends.
void painter::wall_stub(int h, int g, int ux, int uy) {
  const int q = s / 2;
  const int px = uy != 0 ? 1 : 0, py = ux != 0 ? 1 : 0;
  for (int o = -1; o <= 1; o += 2)
    map.DrawLine(h + o * px, g + o * py, h + o * px + q * ux, g + o * py + q * uy, white);
  map.DrawLine(h - ux, g - uy, h + (q + 1) * ux, g + (q + 1) * uy, white);
}

void painter::corners() {
  for (int y = 0; y < pelk_automap_grid::size; y += 2)
    for (int x = 0; x < pelk_automap_grid::size; x += 2) {
      bool drawn = false;
      diagonal(x, y, true, &drawn);
      diagonal(x, y, false, &drawn);
      if (drawn) continue;
      const int h = centre(x), g = centre(y);
      // Any nonzero connector gets a stub, doors included. On the rim, connectors outside the
      // lattice read as 0.
      if (grid.connector(x, y - 1)) wall_stub(h, g, 0, -1);
      if (grid.connector(x, y + 1)) wall_stub(h, g, 0, 1);
      if (grid.connector(x - 1, y)) wall_stub(h, g, -1, 0);
      if (grid.connector(x + 1, y)) wall_stub(h, g, 1, 0);
    }
}

// Steps whole pixels along the longer distance, so the end points must share a row, a column or a
// 45-degree diagonal, as the room pairs from routes() do.
void painter::road(int x1, int y1, int x2, int y2) {
  const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  // Across the road: one pixel to each side, perpendicular for straight
  // roads and along the rows for diagonal ones (two parallel edge lines).
  const int ax = sy != 0 ? 1 : 0, ay = sy != 0 ? 0 : 1;
  int wander = 0;
  for (int i = 0; i <= n; ++i) {
    const int x = x1 + i * sx, y = y1 + i * sy;
    map.SetPixel(x - ax, y - ay, road_edge);
    map.SetPixel(x + ax, y + ay, road_edge);
    map.SetPixel(x, y, road_edge);
    map.SetPixel(x + wander * ax, y + wander * ay, road_centre);
    // A small random walk that comes back to the middle by the far end, so
    // roads meet cleanly in the room centres.
    const int left = n - i;
    if (left <= std::abs(wander)) {
      wander += wander > 0 ? -1 : wander < 0 ? 1 : 0;
    } else {
      // Two of the six values move the centre, one each way. The limit of 1 keeps the dark pixel
      // within the three road pixels.
      const int r = rng.below(6);
      if (r == 0 && wander > -1) --wander;
      else if (r == 1 && wander < 1) ++wander;
    }
  }
}

void painter::path(int x1, int y1, int x2, int y2) {
  const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  for (int i = 0; i <= n; ++i)
    if (rng.below(16) != 0) map.SetPixel(x1 + i * sx, y1 + i * sy, road_centre);
}

void painter::routes() {
  // Only a wall blocks a route; doors let it through. A road needs PELK_ROOM_ROAD in both rooms:
  // flags 2 and 2 give a road, 2 and 4 a path.
  auto link = [this](int ax, int ay, int bx, int by, int between) {
    if (between == PELK_MAP_WALL || !exists(ax, ay) || !exists(bx, by)) return;
    const int fa = grid.flags(ax, ay), fb = grid.flags(bx, by);
    const int route = PELK_ROOM_ROAD | PELK_ROOM_PATH;
    if (!(fa & route) || !(fb & route)) return;
    // Seeding from both rooms, in the fixed order of the calls below, gives a pair the same route
    // texture wherever the view places it.
    rng.seed(uint32_t(grid.seed(ax, ay)), uint32_t(grid.seed(bx, by)));
    if ((fa & PELK_ROOM_ROAD) && (fb & PELK_ROOM_ROAD))
      road(centre(ax), centre(ay), centre(bx), centre(by));
    else path(centre(ax), centre(ay), centre(bx), centre(by));
  };
  // Looking only right, down and along the two downward diagonals links each neighbouring pair
  // once. From 21 the far room would be at 23, where exists() is false.
  for (int y = 1; y < pelk_automap_grid::size; y += 2)
    for (int x = 1; x < pelk_automap_grid::size; x += 2) {
      link(x, y, x + 2, y, grid.connector(x + 1, y));
      link(x, y, x, y + 2, grid.connector(x, y + 1));
      link(x, y, x + 2, y + 2, grid.diag_down(x + 1, y + 1));
      link(x + 2, y, x, y + 2, grid.diag_up(x + 1, y + 1));
    }
}

void painter::markers() {
  // sin and cos of the star's angles (multiples of 45 degrees), exactly.
  static const double r2 = 0.70710678118654752440;
  static const double sines[8] = {0, r2, 1, r2, 0, -r2, -1, -r2};
  for (int y = 1; y < pelk_automap_grid::size; y += 2)
    for (int x = 1; x < pelk_automap_grid::size; x += 2) {
      if (!exists(x, y)) continue;
      const int flags = grid.flags(x, y);
      const int cx = centre(x), cy = centre(y);
      if (flags & PELK_ROOM_STAR) {
        const int r = s - 2;
        int px = cx, py = cy - r;
        // Steps of 3 visit a = 3, 6, 1, 4, 7, 2, 5, 0, so the line touches all eight points and
        // closes at the top. With r = 10 it first goes from (cx, cy - 10) to (cx - 7, cy + 7).
        for (int i = 1; i <= 8; ++i) {
          const int a = (i * 3) % 8;  // 135 degrees per point
          const int nx = cx - int(r * sines[a]), ny = cy - int(r * sines[(a + 2) % 8]);
          map.DrawLine(px, py, nx, ny, black);
          px = nx;
          py = ny;
        }
        // A starred room shows no up or down arrows.
        continue;
      }
      const int f = s / 3 + 1;
      if (flags & PELK_ROOM_UP) {
        const int t = cy - s + 2;
        // Two nested chevrons with the tip on top: for s = 12 the first falls from (cx, cy - 10)
        // to cy - 6, four pixels to each side.
        for (int k = 0; k < 2; ++k) {
          map.DrawLine(cx, t + k, cx - f + 1, t + k + f - 1, black);
          map.DrawLine(cx, t + k, cx + f - 1, t + k + f - 1, black);
        }
      }
      if (flags & PELK_ROOM_DOWN) {
        const int t = cy + s - 2;
        for (int k = 0; k < 2; ++k) {
          map.DrawLine(cx, t - k, cx - f + 1, t - k - f + 1, black);
          map.DrawLine(cx, t - k, cx + f - 1, t - k - f + 1, black);
        }
      }
    }
}

void painter::connectors() {
  const int half = s / 2;
  // The starting x picks the cells with exactly one odd coordinate: 1, 3, 5 and so on in row 0,
  // and 0, 2, 4 in row 1.
  for (int y = 0; y < pelk_automap_grid::size; ++y)
    for (int x = (y + 1) % 2; x < pelk_automap_grid::size; x += 2) {
      const int v = grid.connector(x, y);
      if (v != PELK_MAP_WALL && v != PELK_MAP_GREEN_DOOR && v != PELK_MAP_RED_DOOR) continue;
      const int h = centre(x), g = centre(y);
      // x odd: between the rooms above and below, so the mark runs across.
      const bool across = (x % 2) == 1;
      const pelk_color c = v == PELK_MAP_WALL         ? white
                           : v == PELK_MAP_GREEN_DOOR ? door_green
                                                      : door_red;
      const int lines = v == PELK_MAP_WALL ? 1 : 0;
      for (int o = -lines; o <= lines; ++o) {
        if (across) map.DrawLine(h - half, g + o, h + half, g + o, c);
        else map.DrawLine(h + o, g - half, h + o, g + half, c);
      }
    }
}

}  // namespace

// Decoded terrain is a character minus 64 and can be negative or too large; such types use entry 0
// instead of indexing outside the table.
pelk_terrain_colours terrain_colours(int type) {
  if (type < 0 || type >= terrain_count) type = 0;
  return table().entries[type];
}

// Without a connection, or with s below 1, the bitmap is left plain black.
void paint_map(const pelk_automap_grid& grid, int s, bool connected, pelk_bitmap& map) {
  map.Clear(black);
  if (!connected || s < 1) return;
  painter p{grid, s, map, pelk_random()};
  p.terrain();
  p.corners();
  p.routes();
  p.markers();
  p.connectors();
}
