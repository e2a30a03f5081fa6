// Paints the automap lattice into the map bitmap: blended terrain squares
// with a stable speckle texture, diagonal passages, wall joints, roads and
// paths, room markers, walls and doors. Runs once per new map or scale; the
// animation only copies the result.
#pragma once

#include "panels/bitmap.h"

class pelk_automap_grid;

struct pelk_terrain_colours {
  pelk_color dark;
  pelk_color main;
  pelk_color light;
};

// The colours of a terrain type; types outside the table get the default
// grey of type 0.
pelk_terrain_colours terrain_colours(int type);

// Pixel geometry shared with the view: lattice coordinate c starts at pixel
// c * s + 1, the centre of lattice cell c is c * s + s / 2 + 1.
inline int automap_cell_centre(int c, int s) { return c * s + s / 2 + 1; }
// The map bitmap's side for scale s.
inline int automap_map_side(int s) { return 23 * s + 1; }

// Clears map to black and, when connected, paints grid at scale s. The map
// must be automap_map_side(s) square (anything else is painted clipped).
void paint_map(const pelk_automap_grid& grid, int s, bool connected, pelk_bitmap& map);
