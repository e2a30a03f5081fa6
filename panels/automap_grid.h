// The automap's lattice and the decoder of the "map" record that fills it.
//
// The lattice is 23 by 23 cells, (x, y) with x to the right and y down:
// rooms where x and y are both odd (the player in the centre room 11, 11),
// connectors where exactly one is odd, corners where both are even. A room
// holds terrain, flags, seed and one spare value and exists when its seed is
// not 0; a connector holds one value; a corner holds the two diagonals.
//
// The payload is text: a move character, then the connector, corner and
// room sections, one lattice row per line, then an optional effect
// character. The decoder walks it once and hands every value to a sink, so
// the same walk fills the renderer's grid, a test's recorder or the fuzzer.
#pragma once

#include <cstring>

// Connector and corner values with a drawing of their own.
enum {
  PELK_MAP_OPEN = 0,
  PELK_MAP_GREEN_DOOR = 2,
  PELK_MAP_RED_DOOR = 3,
  PELK_MAP_WALL = 4,
};

// Room flag bits.
enum {
  PELK_ROOM_STAR = 1,
  PELK_ROOM_ROAD = 2,
  PELK_ROOM_PATH = 4,
  PELK_ROOM_UP = 8,
  PELK_ROOM_DOWN = 16,
};

enum pelk_automap_layer {
  PELK_LAYER_CONNECTOR = 0,  // one value
  PELK_LAYER_DIAG_DOWN = 1,  // corner: upper-left to lower-right
  PELK_LAYER_DIAG_UP = 2,    // corner: upper-right to lower-left
  PELK_LAYER_ROOM = 3,       // four values: terrain, flags, seed, spare
};

// The optional last character of a payload.
enum pelk_automap_effect {
  PELK_EFFECT_NONE = 0,
  PELK_EFFECT_GROW = 1,    // 'A'
  PELK_EFFECT_SHRINK = 2,  // 'B'
};

class pelk_automap_sink {
 public:
  virtual ~pelk_automap_sink() = default;
  // One cell of a section; values has 4 entries for rooms, 1 otherwise.
  virtual void map_cell(pelk_automap_layer layer, int x, int y, const int* values) = 0;
};

struct pelk_automap_header {
  int move = 0;  // the first character (0 for an empty payload)
  int effect = PELK_EFFECT_NONE;
};

// Walks length bytes of payload (a NUL byte ends it early, as it ends the
// queued copies). Over-long lines are logged at debug_level 2 and skipped;
// missing lines and sections send nothing. Never reads past the end.
pelk_automap_header pelk_decode_automap(const char* payload, int length, pelk_automap_sink& sink);

class pelk_automap_grid : public pelk_automap_sink {
 public:
  static constexpr int size = 23;
  static constexpr int centre = 11;

  pelk_automap_grid() { clear(); }
  void clear() { memset(cells_, 0, sizeof cells_); }

  void map_cell(pelk_automap_layer layer, int x, int y, const int* values) override;

  // Reads outside the lattice give 0 ("nothing there").
  int value(int x, int y, int index) const {
    if (x < 0 || y < 0 || x >= size || y >= size || index < 0 || index > 3) return 0;
    return cells_[y][x][index];
  }
  int connector(int x, int y) const { return value(x, y, 0); }
  int diag_down(int x, int y) const { return value(x, y, 0); }
  int diag_up(int x, int y) const { return value(x, y, 1); }
  bool room_exists(int x, int y) const { return value(x, y, 2) != 0; }
  int terrain(int x, int y) const { return value(x, y, 0); }
  int flags(int x, int y) const { return value(x, y, 1); }
  int seed(int x, int y) const { return value(x, y, 2); }

  // Direct write of one value (tests and tools); ignored outside.
  void set(int x, int y, int index, int v) {
    if (x < 0 || y < 0 || x >= size || y >= size || index < 0 || index > 3) return;
    cells_[y][x][index] = v;
  }
  void set_room(int x, int y, int terrain, int flags, int seed) {
    set(x, y, 0, terrain);
    set(x, y, 1, flags);
    set(x, y, 2, seed);
  }

 private:
  int cells_[size][size][4];
};

// The move character as a unit step of the view (one room), or false for
// "no move": 'A' north (0, 1), 'B' east (-1, 0), 'C' south (0, -1),
// 'D' west (1, 0), 'E' northeast (-1, 1), 'F' southeast (-1, -1),
// 'G' southwest (1, -1), 'H' northwest (1, 1).
bool pelk_automap_move_step(int move, int* dx, int* dy);
