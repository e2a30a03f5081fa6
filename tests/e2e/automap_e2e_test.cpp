// The automap of the real client against the local game server: real
// clicks on the map walk (the words the server receives), walking ends the
// slide on the new room, and a disconnect in the middle of a slide does not
// freeze the map for the next connection.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "tests/panels/automap_fixture.h"

namespace {

struct rgb {
  int r = -1, g = -1, b = -1;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The docked map of a fresh character (layout "Left Bottom", scale 11): the
// renderer's top-left corner in window coordinates, and its view's size.
struct map_view {
  int x = 0, y = 0;
  int s = 11;
  int v = 18 * 11 + 3;
  int c() const { return v / 2; }
};

bool locate_map(e2e::session& s, map_view* m) {
  int w = 0, h = 0;
  if (!s.window_size(&w, &h)) return false;
  // The display sits 2 pixels from the bottom-left corner of the client
  // area (which ends at the window's bottom); the view is 22 pixels below
  // its top and 1 right of its left edge.
  m->x = 2 + 1;
  m->y = h - 2 - (m->v + 23) + 22;
  return true;
}

// The view's pixels on a fresh screenshot, row by row.
std::vector<rgb> view_pixels(e2e::session& s, const map_view& m, const std::string& name) {
  std::vector<rgb> out;
  const std::string shot = s.screenshot(name);
  if (shot.empty()) return out;
  const std::string raw = s.dir() + "/" + name + ".rgb";
  char crop[64];
  snprintf(crop, sizeof crop, "%dx%d+%d+%d", m.v, m.v, m.x, m.y);
  if (e2e::run_tool({"convert", shot, "-crop", crop, "+repage", "-depth", "8", "rgb:" + raw},
                    nullptr, 20000) != 0)
    return out;
  const std::string bytes = e2e::read_file(raw);
  if (bytes.size() != size_t(m.v) * size_t(m.v) * 3) return out;
  out.resize(size_t(m.v) * size_t(m.v));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = rgb{(unsigned char)bytes[3 * i], (unsigned char)bytes[3 * i + 1],
                 (unsigned char)bytes[3 * i + 2]};
  return out;
}

rgb at(const std::vector<rgb>& p, const map_view& m, int x, int y) {
  if (p.empty() || x < 0 || y < 0 || x >= m.v || y >= m.v) return rgb{};
  return p[size_t(y) * size_t(m.v) + size_t(x)];
}

// Terrain 10 (town streets), 4 (forest) and 25 (lava) as painted: main
// colour, its dark and light speckles.
bool is_terrain(rgb p, int type) {
  switch (type) {
    case 10: return p == rgb{192, 192, 192} || p == rgb{163, 163, 163} || p == rgb{230, 230, 230};
    case 4: return p == rgb{0, 192, 0} || p == rgb{0, 163, 0} || p == rgb{0, 230, 0};
    case 25: return p == rgb{255, 32, 0} || p == rgb{224, 0, 0} || p == rgb{255, 160, 0};
    default: return false;
  }
}

// The view at rest on a room of this terrain: the player's marker in its
// contrasting colour, the room's ground beside it.
bool resting_on(e2e::session& s, const map_view& m, int terrain, rgb marker,
                const std::string& name) {
  const std::vector<rgb> p = view_pixels(s, m, name);
  const int c = m.c();
  // Off the axes and the diagonal to the south-west, where roads and paths
  // run.
  return at(p, m, c, c - m.s / 2) == marker && is_terrain(at(p, m, c + 4, c + 4), terrain) &&
         is_terrain(at(p, m, c + 4, c - 4), terrain);
}

bool wait_resting(e2e::session& s, const map_view& m, int terrain, rgb marker,
                  const std::string& name) {
  return e2e::wait_until([&] { return resting_on(s, m, terrain, marker, name); }, 10000);
}

const std::set<std::string> directions = {"north", "northeast", "east", "southeast",
                                          "south", "southwest", "west", "northwest",
                                          "up",    "down",      "look"};

std::vector<std::string> walked(const e2e::session& s) {
  std::vector<std::string> out;
  for (const std::string& line : s.received())
    if (directions.count(line)) out.push_back(line);
  return out;
}

TEST(AutomapEndToEnd, ClicksOnTheMapWalk) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Mapper")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  map_view m;
  ASSERT_TRUE(locate_map(s, &m));
  // The square: grey streets under a black marker.
  ASSERT_TRUE(wait_resting(s, m, 10, rgb{0, 0, 0}, "square"));

  const int c = m.c();
  ASSERT_TRUE(s.click(m.x + c, m.y + c - 80));  // north, to the foot of the tower
  ASSERT_TRUE(s.wait_transcript("Foot of the Watchtower")) << s.transcript();
  ASSERT_TRUE(s.click(m.x + m.v - 4, m.y + 4));  // the top-right corner: up
  ASSERT_TRUE(s.wait_transcript("Top of the Watchtower")) << s.transcript();
  ASSERT_TRUE(s.click(m.x + m.v - 4, m.y + m.v - 4));  // the bottom-right corner: down
  ASSERT_TRUE(s.wait_received("down"));
  ASSERT_TRUE(s.click(m.x + c + 2, m.y + c - 3));    // the player's own room: nothing
  ASSERT_TRUE(s.click(m.x + c + 50, m.y + c + 50));  // 45 degrees below right
  ASSERT_TRUE(s.wait_received("southeast"));
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_received("look"));
  EXPECT_EQ(walked(s), (std::vector<std::string>{"north", "up", "down", "southeast", "look"}));
  // Each click was echoed like a typed command.
  EXPECT_NE(s.transcript().find("southeast"), std::string::npos);
}

TEST(AutomapEndToEnd, AQuickSecondClickWalksAgain) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Mapper")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  map_view m;
  ASSERT_TRUE(locate_map(s, &m));
  ASSERT_TRUE(wait_resting(s, m, 10, rgb{0, 0, 0}, "square"));

  // Two presses 150 ms apart: the toolkit reports the second as a double
  // click.
  const int c = m.c();
  ASSERT_EQ(e2e::run_tool({"xdotool", "mousemove", "--sync", "--window", s.window(),
                           std::to_string(m.x + c), std::to_string(m.y + c - 80)}),
            0);
  ASSERT_EQ(e2e::run_tool({"xdotool", "click", "--repeat", "2", "--delay", "150", "1"}), 0);
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_received("look"));
  EXPECT_EQ(walked(s), (std::vector<std::string>{"north", "north", "look"}));
}

TEST(AutomapEndToEnd, WalkingSlidesTheViewOntoTheNewRoom) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Walker")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("Exits:")) << s.transcript();
  map_view m;
  ASSERT_TRUE(locate_map(s, &m));
  ASSERT_TRUE(wait_resting(s, m, 10, rgb{0, 0, 0}, "square"));
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("south"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.type("south"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Forest Path")) << s.transcript();
  // Forest green: the marker turns magenta; the town gate is now one room
  // (two lattice units) above the player.
  ASSERT_TRUE(wait_resting(s, m, 4, rgb{255, 0, 255}, "path"));
  const std::vector<rgb> p = view_pixels(s, m, "path-final");
  EXPECT_TRUE(is_terrain(at(p, m, m.c() + 3, m.c() - 2 * m.s), 10));
}

// A burst of maps, each sliding one room north under the growing square:
// about ten ticks each, seconds in all. The last one stands on lava.
std::string burst_script() {
  std::string script = "expect~ ^_Tarnlink\nline Mapping run.\ntag areaname Testlands\n";
  for (int i = 1; i <= 30; ++i) {
    pelk_automap_grid g;
    g.set_room(11, 11, i == 30 ? 25 : 4, 0, i);
    g.set_room(11, 13, 4, 0, 40);
    g.set_room(9, 11, 4, 0, 41);
    g.set_room(13, 11, 4, 0, 42);
    std::string data;
    for (char ch : encode_automap(g, 'A', 'A').text) {
      if (ch == '\n') data += "\\n";
      else if (ch == '\\') data += "\\\\";
      else data += ch;
    }
    script += "tag map " + data + "\n";
  }
  script += "line Burst sent.\n";
  return script;
}

TEST(AutomapEndToEnd, DisconnectInTheMiddleOfASlideThenReconnectShowsTheNewMap) {
  e2e::session s;
  START_SESSION(s, burst_script());
  ASSERT_TRUE(s.wait_transcript("Burst sent.")) << s.transcript();
  map_view m;
  ASSERT_TRUE(locate_map(s, &m));
  // Still animating: no resting view on the last map yet.
  EXPECT_FALSE(resting_on(s, m, 25, rgb{0, 255, 255}, "sliding"));
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("//disconnect"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Disconnecting.")) << s.transcript();
  // Offline: an empty black view.
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        const std::vector<rgb> p = view_pixels(s, m, "offline");
        return at(p, m, m.c(), m.c()) == (rgb{0, 0, 0}) && at(p, m, 5, 5) == (rgb{0, 0, 0});
      },
      5000));

  ASSERT_TRUE(s.type("connect"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(
      e2e::wait_until([&] { return e2e::count_of(s.transcript(), "Burst sent.") >= 2; }, 20000))
      << s.transcript();
  // The new connection's maps are shown and the slide ends on the last.
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        return resting_on(s, m, 25, rgb{0, 255, 255}, "reconnected");
      },
      30000));
}

}  // namespace
