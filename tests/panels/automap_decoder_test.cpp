// The "map" payload decoder: whole payloads, every cut of them, and the
// malformed lines the server might send.
#include <gtest/gtest.h>

#include <string>

#include "panels/automap_grid.h"
#include "tests/panels/automap_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Every cell with a value of its own, from a fixed little generator.
pelk_automap_grid dense_grid() {
  pelk_automap_grid g;
  unsigned v = 12345;
  auto next = [&v](int n) {
    v = v * 1103515245u + 12345u;
    return int((v >> 16) % unsigned(n));
  };
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 23; ++x) {
      if (x % 2 && y % 2) {
        g.set_room(x, y, next(40), next(32), next(60));
        g.set(x, y, 3, next(8));
      } else if (x % 2 == 0 && y % 2 == 0) {
        g.set(x, y, 0, next(63));
        g.set(x, y, 1, next(63));
      } else {
        g.set(x, y, 0, next(50));
      }
    }
  return g;
}

pelk_automap_grid decode(const std::string& text, pelk_automap_header* header = nullptr) {
  pelk_automap_grid g;
  pelk_automap_header h = pelk_decode_automap(text.data(), int(text.size()), g);
  if (header) *header = h;
  return g;
}

// The value a cell must hold after decoding the first n bytes.
int expected_value(const automap_payload& p, const pelk_automap_grid& full, int x, int y, int index,
                   size_t n) {
  int layer;
  if (x % 2 && y % 2) layer = PELK_LAYER_ROOM;
  else if (x % 2 == 0 && y % 2 == 0) layer = index == 0 ? PELK_LAYER_DIAG_DOWN : PELK_LAYER_DIAG_UP;
  else layer = PELK_LAYER_CONNECTOR;
  if (layer == PELK_LAYER_CONNECTOR && index != 0) return 0;
  if (layer != PELK_LAYER_ROOM && index > 1) return 0;
  auto it = p.ends.find(std::make_tuple(layer, x, y));
  if (it == p.ends.end() || it->second > n) return 0;
  return full.value(x, y, index);
}

TEST(AutomapDecoder, WholePayloadAndEveryCutOfIt) {
  const pelk_automap_grid full = dense_grid();
  const automap_payload p = encode_automap(full, 'C', 'B');
  log_capture quiet(0);
  for (size_t n = 0; n <= p.text.size(); ++n) {
    pelk_automap_header h;
    const pelk_automap_grid g = decode(p.text.substr(0, n), &h);
    SCOPED_TRACE(n);
    EXPECT_EQ(h.move, n ? 'C' : 0);
    EXPECT_EQ(h.effect, n == p.text.size() ? PELK_EFFECT_SHRINK : PELK_EFFECT_NONE);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 23; ++x)
        for (int i = 0; i < 4; ++i)
          if (g.value(x, y, i) != expected_value(p, full, x, y, i, n)) {
            FAIL() << "cell " << x << "," << y << "[" << i << "] = " << g.value(x, y, i);
          }
  }
}

TEST(AutomapDecoder, ValueEncodingsPerSection) {
  // '$' (36) is -28 where characters count from '@', 36 in the corner
  // sections, which keep the low six bits.
  std::string t = "@\n";
  t += "$\n";                               // section 1, y 0
  for (int i = 0; i < 11; ++i) t += "@\n";  // rest of 1
  t += "$\n";                               // section 2, y 1, x 0
  for (int i = 0; i < 10; ++i) t += "@\n";
  t += "@$\n";  // 2a, y 0, x 2
  for (int i = 0; i < 11; ++i) t += "@\n";
  t += "@@$\n";  // 2b, y 0, x 4
  for (int i = 0; i < 11; ++i) t += "@\n";
  t += "$abc\n";  // room (1, 1)
  const pelk_automap_grid g = decode(t);
  EXPECT_EQ(g.connector(1, 0), -28);
  EXPECT_EQ(g.connector(0, 1), -28);
  EXPECT_EQ(g.diag_down(2, 0), 36);
  EXPECT_EQ(g.diag_up(4, 0), 36);
  EXPECT_EQ(g.terrain(1, 1), -28);
  EXPECT_EQ(g.flags(1, 1), 33);
  EXPECT_EQ(g.seed(1, 1), 34);
  EXPECT_EQ(g.value(1, 1, 3), 35);
}

TEST(AutomapDecoder, EmptyLinesNeverCountAsRows) {
  const std::string t = "A\n\n\nB\n\n\nC\n";
  const pelk_automap_grid g = decode(t);
  EXPECT_EQ(g.connector(1, 0), 2);
  EXPECT_EQ(g.connector(1, 2), 3);
}

TEST(AutomapDecoder, OverlongLinesAreLoggedAndSkipped) {
  struct row {
    const char* section;
    int skipped_rows;  // full lines before the long one
    int columns;
    int per_cell;
  };
  const row rows[] = {{"section 1", 0, 11, 1},
                      {"section 2", 12, 12, 1},
                      {"section 2a", 12 + 11, 12, 1},
                      {"section 2b", 12 + 11 + 12, 12, 1},
                      {"section 3", 12 + 11 + 12 + 12, 11, 4}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.section);
    std::string t = "@\n";
    for (int i = 0; i < r.skipped_rows; ++i) t += "@\n";
    t += std::string(size_t(r.columns * r.per_cell), 'A') + "ZZZ\n";
    t += "B\n";  // the next row is read normally
    log_capture log(2);
    pelk_automap_header h;
    const pelk_automap_grid g = decode(t, &h);
    EXPECT_EQ(log.text(),
              std::string("Error in pelk_automap_renderer::display_socket_data() - bogus char '90' "
                          "found in ") +
                  r.section + ".\n");
    (void)g;
  }
  // The rest of the long line is skipped: the next line is the next row.
  std::string t = "@\n" + std::string(11, 'A') + "XY\nC\n";
  log_capture quiet(0);
  const pelk_automap_grid g = decode(t);
  EXPECT_EQ(g.connector(21, 0), 1);
  EXPECT_EQ(g.connector(1, 2), 3);
}

TEST(AutomapDecoder, LineRunningIntoTheEndIsReportedAsCharZero) {
  log_capture log(2);
  const pelk_automap_grid g = decode("@\nAB");
  EXPECT_EQ(g.connector(3, 0), 2);
  EXPECT_EQ(
      log.text(),
      "Error in pelk_automap_renderer::display_socket_data() - bogus char '0' found in section 1.\n");
  log_capture quiet(1);
  decode("@\nAB");
  EXPECT_EQ(quiet.text(), "");  // only from debug level 2
}

TEST(AutomapDecoder, RoomCutShortEndsItsLine) {
  std::string t = "@\n";
  for (int i = 0; i < 12 + 11 + 12 + 12; ++i) t += "@\n";
  // Three whole rooms, then a fourth cut after two characters.
  t += "CAAACBBBCCCCDE\nCDDD\n";
  log_capture log(2);
  const pelk_automap_grid g = decode(t);
  EXPECT_EQ(g.seed(1, 1), 1);
  EXPECT_EQ(g.seed(3, 1), 2);
  EXPECT_EQ(g.seed(5, 1), 3);
  EXPECT_FALSE(g.room_exists(7, 1));
  EXPECT_EQ(g.terrain(7, 1), 0);
  EXPECT_EQ(g.seed(1, 3), 4);  // the next line is the next row
  EXPECT_EQ(log.text(), "");
}

TEST(AutomapDecoder, EffectCharacterAndNul) {
  const pelk_automap_grid empty;
  struct row {
    char effect;
    int expected;
  };
  for (row r :
       {row{'A', PELK_EFFECT_GROW}, row{'B', PELK_EFFECT_SHRINK}, row{'C', PELK_EFFECT_NONE}}) {
    pelk_automap_header h;
    decode(encode_automap(empty, 'A', r.effect).text, &h);
    EXPECT_EQ(h.effect, r.expected) << r.effect;
  }
  // A NUL ends the payload, as it ends a queued copy.
  std::string t = "@\nAB";
  t += '\0';
  t += "CD\n";
  log_capture quiet(0);
  const pelk_automap_grid g = decode(t);
  EXPECT_EQ(g.connector(3, 0), 2);
  EXPECT_EQ(g.connector(5, 0), 0);
}

TEST(AutomapDecoder, MoveSteps) {
  const struct {
    char move;
    int dx, dy;
  } rows[] = {{'A', 0, 1},  {'B', -1, 0},  {'C', 0, -1}, {'D', 1, 0},
              {'E', -1, 1}, {'F', -1, -1}, {'G', 1, -1}, {'H', 1, 1}};
  for (const auto& r : rows) {
    int dx = 9, dy = 9;
    ASSERT_TRUE(pelk_automap_move_step(r.move, &dx, &dy)) << r.move;
    EXPECT_EQ(dx, r.dx) << r.move;
    EXPECT_EQ(dy, r.dy) << r.move;
  }
  int dx, dy;
  for (char c : {'@', 'I', '\n', 'a'}) EXPECT_FALSE(pelk_automap_move_step(c, &dx, &dy)) << int(c);
}

TEST(AutomapGrid, ReadsOutsideTheLatticeAreEmpty) {
  pelk_automap_grid g = feature_grid();
  for (int v : {-1, 23, 1000, -1000}) {
    EXPECT_EQ(g.connector(v, 1), 0);
    EXPECT_EQ(g.connector(1, v), 0);
    EXPECT_FALSE(g.room_exists(v, 11));
    EXPECT_EQ(g.value(11, 11, v), 0);
  }
  g.set(-1, 0, 0, 5);  // ignored, no write outside
  g.set(23, 23, 0, 5);
  EXPECT_EQ(g.value(22, 22, 0), 0);
}

}  // namespace
