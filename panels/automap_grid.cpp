#include "panels/automap_grid.h"

#include "support/debug_log.h"

namespace {

// The sections in payload order: which lattice rows and columns a line
// fills and how its characters become values.
struct section_shape {
  const char* name;  // as the log line names it
  pelk_automap_layer layer;
  int first_y;
  int rows;
  int first_x;
  int columns;
  bool six_bit;  // value = character & 0x3F, otherwise character - 64
};

const section_shape sections[] = {
    {"section 1", PELK_LAYER_CONNECTOR, 0, 12, 1, 11, false},
    {"section 2", PELK_LAYER_CONNECTOR, 1, 11, 0, 12, false},
    {"section 2a", PELK_LAYER_DIAG_DOWN, 0, 12, 0, 12, true},
    {"section 2b", PELK_LAYER_DIAG_UP, 0, 12, 0, 12, true},
    {"section 3", PELK_LAYER_ROOM, 1, 11, 1, 11, false},
};

void log_bogus(int c, const char* name) {
  if (debug_level >= 2)
    debug_log(
        "Error in pelk_automap_renderer::display_socket_data() - bogus char '%d' found in %s.\n", c,
        name);
}

struct reader {
  const unsigned char* p;
  const unsigned char* end;

  bool at_end() const { return p >= end; }
  bool at_line_end() const { return p >= end || *p == '\n'; }
  // To the next line feed, then over every line feed that follows, so empty
  // lines never count as rows.
  void next_line() {
    while (p < end && *p != '\n') ++p;
    while (p < end && *p == '\n') ++p;
  }
};

// One line of a section at lattice row y. Returns false when the payload
// ended inside it.
void read_line(reader& r, const section_shape& s, int y, pelk_automap_sink& sink) {
  const int per_cell = s.layer == PELK_LAYER_ROOM ? 4 : 1;
  int values[4];
  for (int column = 0;; ++column) {
    if (r.at_line_end()) {
      // A line that runs into the end of the payload is reported as the
      // reader met the terminating NUL there.
      if (r.at_end()) log_bogus(0, s.name);
      return;
    }
    if (column == s.columns) {
      log_bogus(*r.p, s.name);
      return;
    }
    if (per_cell == 4) {
      // A room cut short by the end of its line or of the payload ends the
      // line without a value.
      for (int i = 0; i < 4; ++i)
        if (r.p + i >= r.end || r.p[i] == '\n') return;
      for (int i = 0; i < 4; ++i) values[i] = int(r.p[i]) - 64;
    } else {
      values[0] = s.six_bit ? (r.p[0] & 0x3F) : int(r.p[0]) - 64;
    }
    r.p += per_cell;
    sink.map_cell(s.layer, s.first_x + 2 * column, y, values);
  }
}

}  // namespace

pelk_automap_header pelk_decode_automap(const char* payload, int length, pelk_automap_sink& sink) {
  pelk_automap_header header;
  if (!payload || length <= 0) return header;
  const void* nul = memchr(payload, 0, size_t(length));
  if (nul) length = int(static_cast<const char*>(nul) - payload);
  reader r{reinterpret_cast<const unsigned char*>(payload),
           reinterpret_cast<const unsigned char*>(payload) + length};
  if (r.at_end()) return header;
  header.move = *r.p;
  r.next_line();
  for (const section_shape& s : sections) {
    for (int row = 0; row < s.rows; ++row) {
      if (r.at_end()) return header;
      read_line(r, s, s.first_y + 2 * row, sink);
      r.next_line();
    }
  }
  if (!r.at_end()) {
    if (*r.p == 'A') header.effect = PELK_EFFECT_GROW;
    else if (*r.p == 'B') header.effect = PELK_EFFECT_SHRINK;
  }
  return header;
}

void pelk_automap_grid::map_cell(pelk_automap_layer layer, int x, int y, const int* values) {
  if (x < 0 || y < 0 || x >= size || y >= size) return;
  switch (layer) {
    case PELK_LAYER_CONNECTOR:
    case PELK_LAYER_DIAG_DOWN: cells_[y][x][0] = values[0]; break;
    case PELK_LAYER_DIAG_UP: cells_[y][x][1] = values[0]; break;
    case PELK_LAYER_ROOM:
      for (int i = 0; i < 4; ++i) cells_[y][x][i] = values[i];
      break;
  }
}

bool pelk_automap_move_step(int move, int* dx, int* dy) {
  static const int steps[8][2] = {{0, 1},  {-1, 0},  {0, -1}, {1, 0},
                                  {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
  if (move < 'A' || move > 'H') return false;
  *dx = steps[move - 'A'][0];
  *dy = steps[move - 'A'][1];
  return true;
}
