// Builds "map" payloads from an intended lattice, remembering where each
// cell's characters sit so tests can tell what a cut payload still holds.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "panels/automap_grid.h"

struct automap_payload {
  std::string text;
  // (layer, x, y) -> index one past the cell's last character.
  std::map<std::tuple<int, int, int>, size_t> ends;
};

inline char automap_char(int value) { return char(64 + value); }

// The payload of grid: move character, the four connector and corner
// sections, the rooms, then the effect character when it is not 0.
inline automap_payload encode_automap(const pelk_automap_grid& g, char move, char effect = 0) {
  automap_payload p;
  std::string& t = p.text;
  t += move;
  t += '\n';
  auto line = [&](int layer, int y, int first_x, int columns) {
    for (int c = 0; c < columns; ++c) {
      const int x = first_x + 2 * c;
      if (layer == PELK_LAYER_ROOM) {
        for (int i = 0; i < 4; ++i) t += automap_char(g.value(x, y, i));
      } else {
        t += automap_char(layer == PELK_LAYER_DIAG_UP ? g.diag_up(x, y) : g.value(x, y, 0));
      }
      p.ends[std::make_tuple(layer, x, y)] = t.size();
    }
    t += '\n';
  };
  for (int y = 0; y < 23; y += 2) line(PELK_LAYER_CONNECTOR, y, 1, 11);
  for (int y = 1; y < 23; y += 2) line(PELK_LAYER_CONNECTOR, y, 0, 12);
  for (int y = 0; y < 23; y += 2) line(PELK_LAYER_DIAG_DOWN, y, 0, 12);
  for (int y = 0; y < 23; y += 2) line(PELK_LAYER_DIAG_UP, y, 0, 12);
  for (int y = 1; y < 23; y += 2) line(PELK_LAYER_ROOM, y, 1, 11);
  if (effect) t += effect;
  return p;
}

// Walls on every side and corner of the room at (x, y), as the server
// sends them around the rooms it places.
inline void wall_in(pelk_automap_grid& g, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      // Corners hold the two diagonals; the one through this room is the
      // down diagonal when dx == dy.
      const int index = (dx != 0 && dy != 0 && dx != dy) ? 1 : 0;
      g.set(x + dx, y + dy, index, PELK_MAP_WALL);
    }
}

// A lattice with every feature the painter knows, around the centre room:
// terrains, roads, a path, walls, both doors, a joint-only connector, a
// narrow diagonal passage with a door, a star, up and down exits.
inline pelk_automap_grid feature_grid() {
  pelk_automap_grid g;
  struct room {
    int x, y, terrain, flags, seed;
  };
  const room rooms[] = {
      {11, 11, 10, PELK_ROOM_ROAD, 11},                  // square, road
      {11, 9, 11, PELK_ROOM_UP, 17},                     // tower, stairs up
      {13, 11, 2, PELK_ROOM_DOWN, 29},                   // tavern, trapdoor
      {9, 11, 9, PELK_ROOM_ROAD, 37},                    // market, road
      {11, 13, 10, PELK_ROOM_ROAD, 41},                  // gate, road
      {11, 15, 4, PELK_ROOM_PATH, 43},                   // forest path
      {11, 17, 3, PELK_ROOM_PATH | PELK_ROOM_STAR, 47},  // clearing, star
      {9, 19, 5, PELK_ROOM_PATH, 53},                    // oak, diagonal
      {13, 15, 19, 0, 59},                               // water
      {7, 7, 25, PELK_ROOM_STAR | PELK_ROOM_UP, 61},     // lava: the star wins
      {15, 7, 99, 0, 67},                                // unknown terrain
      {15, 9, 24, 0, 71},                                // snow, open to the east room
  };
  for (const room& r : rooms) wall_in(g, r.x, r.y);
  for (const room& r : rooms) g.set_room(r.x, r.y, r.terrain, r.flags, r.seed);
  // Exits: open connectors, doors, one joint-only value.
  g.set(11, 10, 0, PELK_MAP_OPEN);
  g.set(12, 11, 0, PELK_MAP_GREEN_DOOR);
  g.set(10, 11, 0, PELK_MAP_OPEN);
  g.set(11, 12, 0, PELK_MAP_OPEN);
  g.set(11, 14, 0, PELK_MAP_RED_DOOR);
  g.set(11, 16, 0, PELK_MAP_OPEN);
  g.set(12, 15, 0, 1);
  g.set(15, 8, 0, PELK_MAP_OPEN);
  // The forest trail to the oak: the up diagonal below-left of the
  // clearing, a narrow passage with a green door.
  g.set(10, 18, 1, PELK_MAP_GREEN_DOOR);
  // An open diagonal between two open-sided rooms: no edges.
  g.set(14, 8, 0, PELK_MAP_OPEN);
  return g;
}
