// The main window and the automap's own window come back as the player
// left them, with and without a window manager, and a saved place that no
// longer fits the screen is brought onto it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/window_close.h"
#include "tests/panels/automap_fixture.h"

namespace {

struct geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool read = false;
  std::string text() const {
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
           std::to_string(height);
  }
};

// As xdotool reads it: with a window manager the position includes the
// frame's offset, which is the same before and after a restart only when
// the client put back the place it saved.
geometry geometry_of(const std::string& id) {
  geometry g;
  std::string out;
  if (id.empty() || e2e::run_tool({"xdotool", "getwindowgeometry", "--shell", id}, &out) != 0)
    return g;
  std::smatch m;
  const std::regex re("X=(-?[0-9]+)\\s+Y=(-?[0-9]+)\\s+WIDTH=([0-9]+)\\s+HEIGHT=([0-9]+)");
  if (!std::regex_search(out, m, re)) return g;
  g.x = std::stoi(m[1].str());
  g.y = std::stoi(m[2].str());
  g.width = std::stoi(m[3].str());
  g.height = std::stoi(m[4].str());
  g.read = true;
  return g;
}

bool maximized(const std::string& id) {
  std::string out;
  return e2e::run_tool({"xprop", "-id", id, "_NET_WM_STATE"}, &out) == 0 &&
         out.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
         out.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

std::string map_window() { return e2e::session::find_window("Vornhold Map"); }

bool quit(e2e::session& s) {
  return s.fence() && s.type("//quit") && s.key("Return") && s.wait_exit(15000) == 0;
}

TEST(WindowsEndToEnd, MainAndMapWindowsComeBackAsLeft) {
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "window manager" : "no window manager");
    // The manager first, so that it takes the client's windows as they map.
    std::unique_ptr<e2e::window_manager> wm;
    if (managed) {
      wm.reset(new e2e::window_manager());
      if (!wm->running()) GTEST_SKIP() << "openbox is not installed";
    }
    e2e::session s;
    START_SESSION(s, "");
    // The automap in its own window (Maps > Docked Map off, a setting of
    // the character's).
    ASSERT_TRUE(s.login("Tester")) << s.transcript();
    ASSERT_TRUE(s.open_menu("m") && s.key("Home") && s.key("Down") && s.key("Down") &&
                s.key("Return"));
    std::string map;
    ASSERT_TRUE(e2e::wait_until([&] { return !(map = map_window()).empty(); }, 5000));
    ASSERT_EQ(e2e::run_tool({"xdotool", "windowsize", "--sync", s.window(), "700", "500"}), 0);
    ASSERT_EQ(e2e::run_tool({"xdotool", "windowmove", "--sync", s.window(), "150", "120"}), 0);
    ASSERT_EQ(e2e::run_tool({"xdotool", "windowmove", "--sync", map, "900", "600"}), 0);
    geometry main_left, map_left;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
          main_left = geometry_of(s.window());
          map_left = geometry_of(map);
          return main_left.read && map_left.read && main_left.width == 700 &&
                 main_left.height == 500 && main_left.x != 0 && map_left.x != 0;
        },
        5000))
        << main_left.text() << " / " << map_left.text();
    ASSERT_TRUE(quit(s));

    ASSERT_TRUE(s.restart_client()) << s.error();
    ASSERT_TRUE(e2e::wait_until([&] { return !(map = map_window()).empty(); }, 5000));
    geometry main_now, map_now;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
          main_now = geometry_of(s.window());
          map_now = geometry_of(map);
          return main_now.text() == main_left.text() && map_now.text() == map_left.text();
        },
        5000))
        << main_now.text() << " instead of " << main_left.text() << ", map " << map_now.text()
        << " instead of " << map_left.text() << "\n"
        << s.debug_log();
    if (!managed) {
      ASSERT_TRUE(quit(s));
      continue;
    }

    // Maximised at exit: maximised at the next start, and un-maximising it
    // gives back the place it had before.
    ASSERT_TRUE(e2e::request_maximize(s.window(), true));
    ASSERT_TRUE(e2e::wait_until([&] { return maximized(s.window()); }, 5000));
    ASSERT_TRUE(quit(s));
    ASSERT_TRUE(s.restart_client()) << s.error();
    EXPECT_TRUE(e2e::wait_until([&] { return maximized(s.window()); }, 5000));
    ASSERT_TRUE(e2e::request_maximize(s.window(), false));
    EXPECT_TRUE(e2e::wait_until(
        [&] {
          return !maximized(s.window()) && geometry_of(s.window()).text() == main_left.text();
        },
        5000))
        << geometry_of(s.window()).text() << " instead of " << main_left.text();
    ASSERT_TRUE(quit(s));
  }
}

// Replaces the value of every element named in values in the settings file.
std::string with_values(std::string file,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& v : values) {
    const std::string open = "<" + v.first + ">", close = "</" + v.first + ">";
    const std::string element = open + v.second + close;
    const size_t at = file.find(open);
    if (at == std::string::npos) {
      file.insert(file.find("</system_config_list>"), "  " + element + "\n");
    } else {
      file.replace(at, file.find(close, at) + close.size() - at, element);
    }
  }
  return file;
}

// A place saved on a screen that is gone (a larger one, another monitor)
// is brought onto the screen present: the size cut to it, a position off
// every screen left to the toolkit.
TEST(WindowsEndToEnd, PlaceOffTheScreensPresentIsBroughtOntoThem) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(quit(s));
  const std::string path = s.dir() + "/appdata/Vornhold/vornhold.cfg";
  const std::string file = e2e::read_file(path);
  ASSERT_NE(file.find("<main_window_x>"), std::string::npos) << file;
  {
    std::ofstream out(path, std::ios::trunc);
    out << with_values(file, {{"main_window_x", "3000"},
                              {"main_window_y", "2500"},
                              {"main_window_width", "4000"},
                              {"main_window_height", "3000"},
                              {"automap_window_x", "-5000"},
                              {"automap_window_y", "100"}});
  }
  ASSERT_TRUE(s.restart_client()) << s.error();
  std::string screen;
  ASSERT_EQ(e2e::run_tool({"xdotool", "getdisplaygeometry"}, &screen), 0);
  const int screen_width = std::stoi(screen),
            screen_height = std::stoi(screen.substr(screen.find(' ')));
  geometry g;
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        g = geometry_of(s.window());
        return g.read && g.x >= 0 && g.y >= 0 && g.x + g.width <= screen_width &&
               g.y + g.height <= screen_height && g.width > 0.9 * screen_width;
      },
      5000))
      << g.text() << " on " << screen;
  ASSERT_TRUE(quit(s));
  const std::string saved = e2e::read_file(path);
  EXPECT_EQ(saved.find("<automap_window_x>-5000<"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("<main_window_width>4000<"), std::string::npos) << saved;
}

// The window manager and the task switcher get the icon in each size it is
// drawn for, so that none has to shrink the large one.
TEST(WindowsEndToEnd, MainWindowCarriesTheIconInEverySize) {
  e2e::session s;
  START_SESSION(s, "");
  std::string icons;
  ASSERT_EQ(e2e::run_tool({"xprop", "-len", "10000000", "-id", s.window(), "_NET_WM_ICON"}, &icons),
            0);
  for (const char* size :
       {"16 x 16", "24 x 24", "32 x 32", "48 x 48", "64 x 64", "128 x 128", "256 x 256"})
    EXPECT_NE(icons.find(std::string("Icon (") + size + ")"), std::string::npos) << size;
}

// "WxH+X+Y" of the text of colour (within fuzz of it) in a screenshot
// (within the area "WxH+X+Y" when one is given), grown by margin pixels on
// each side; empty while there is none.
std::string text_box(const std::string& png, int margin, const std::string& colour = "#ffff55",
                     const std::string& area = "", const std::string& fuzz = "10%") {
  std::vector<std::string> args = {"convert", png};
  if (!area.empty()) args.insert(args.end(), {"-crop", area});
  args.insert(args.end(),
              {"-fuzz", fuzz, "-fill", "black", "+opaque", colour, "-format", "%@", "info:"});
  std::string box;
  if (e2e::run_tool(args, &box) != 0) return "";
  int w = 0, h = 0, x = 0, y = 0;
  if (sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4 || w < 8 || h < 4) return "";
  int ax = 0, ay = 0, ignored = 0;
  if (!area.empty()) sscanf(area.c_str(), "%dx%d+%d+%d", &ignored, &ignored, &ax, &ay);
  return std::to_string(w + 2 * margin) + "x" + std::to_string(h + 2 * margin) + "+" +
         std::to_string(ax + x - margin) + "+" + std::to_string(ay + y - margin);
}

// Pixels that differ between two pictures of the same size (-1 on failure).
long differing_pixels(const std::string& a, const std::string& b) {
  std::string out;
  e2e::run_tool({"sh", "-c", "compare -metric AE \"$0\" \"$1\" null: 2>&1", a, b}, &out);
  char* end = nullptr;
  const long n = strtol(out.c_str(), &end, 10);
  return end == out.c_str() ? -1 : n;
}

// The share of a picture's pixels within 3% of colour.
double share_of(const std::string& png, const char* colour) {
  std::string out;
  if (e2e::run_tool({"convert", png, "-alpha", "off", "-fuzz", "3%", "-fill", "white", "-opaque",
                     colour, "-fill", "black", "+opaque", "white", "-colorspace", "gray", "-format",
                     "%[fx:mean]", "info:"},
                    &out) != 0)
    return -1;
  return atof(out.c_str());
}

// Of the pixels text touches, the share that is neither the text's colour
// nor the black background: the soft edge. Stretching a picture widens it.
double soft_edge(const std::string& png, const char* colour = "#ffff55",
                 const char* background_colour = "#000000") {
  const double ink = share_of(png, colour), background = share_of(png, background_colour);
  return background < 1 ? (1 - ink - background) / (1 - background) : 1;
}

struct box {
  int w = 0, h = 0, x = 0, y = 0;
  bool parse(const std::string& text) {
    return sscanf(text.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) == 4;
  }
  std::string text() const {
    return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
           std::to_string(y);
  }
  box times(int n) const { return box{w * n, h * n, x * n, y * n}; }
};

// A part of a screenshot cut out into its own file, widened to whole
// blocks of align pixels (so a doubled picture's blocks stay whole).
std::string cut(const std::string& png, const std::string& area, const std::string& name,
                int align) {
  box b;
  if (!b.parse(area)) return "";
  const int x = b.x / align * align, y = b.y / align * align;
  b.w = (b.x + b.w - x + align - 1) / align * align;
  b.h = (b.y + b.h - y + align - 1) / align * align;
  b.x = x;
  b.y = y;
  const std::string out = std::string(::testing::TempDir()) + "vh-" + name + ".png";
  return e2e::run_tool({"convert", png, "-crop", b.text(), "+repage", out}) == 0 ? out : "";
}

// True when a picture at scale 2 holds detail finer than 2 by 2 blocks:
// it is not a picture of half the size with every pixel doubled.
bool finer_than_blocks(const std::string& png) {
  const std::string halved = png + ".halved.png", blocks = png + ".blocks.png";
  const bool finer = e2e::run_tool({"convert", png, "-sample", "50%", halved}) == 0 &&
                     e2e::run_tool({"convert", halved, "-sample", "200%", blocks}) == 0 &&
                     differing_pixels(png, blocks) > 0;
  unlink(halved.c_str());
  unlink(blocks.c_str());
  return finer;
}

// The client at scale device pixels per pixel, its window placed the same
// at every scale and small enough for the screen at 2.
void scaled_client(e2e::session& s, int scale) {
  const std::string settings = s.dir() + "/appdata/Vornhold";
  mkdir((s.dir() + "/appdata").c_str(), 0700);
  mkdir(settings.c_str(), 0700);
  std::ofstream(settings + "/vornhold.cfg")
      << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n"
         "<main_window_x>0</main_window_x><main_window_y>0</main_window_y>\n"
         "<main_window_width>560</main_window_width><main_window_height>400</main_window_height>\n"
         "</system_config_list>\n";
  s.set_client_environment("GDK_SCALE", std::to_string(scale));
}

// Under a scale factor of 2 the scrollback's text is drawn at the device
// pixels (not the scale-1 picture stretched): its edges at least as sharp,
// not a copy of each pixel into a 2 by 2 block, and in the same place and
// of the same size in the window's own pixels.
TEST(WindowsEndToEnd, ScaledScreenDrawsTheScrollbackAtDeviceResolution) {
  std::string text[3];
  box at[3];
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    e2e::session s;
    scaled_client(s, scale);
    START_SESSION(s,
                  "line \\e[1m\\e[33mSharp edges, every one.\\e[0m\ntimeout 60000\nexpect never\n");
    ASSERT_TRUE(s.wait_transcript("Sharp edges"));
    const std::string png =
        s.screenshot_when("scale", [&](const std::string& p) { return !text_box(p, 0).empty(); });
    ASSERT_FALSE(png.empty());
    ASSERT_TRUE(at[scale].parse(text_box(png, 0)));
    text[scale] = cut(png, text_box(png, 3), "scale-" + std::to_string(scale), scale);
    ASSERT_FALSE(text[scale].empty());
  }
  // The same place and size, give or take a device pixel of the larger
  // glyphs' own shapes.
  const box& one = at[1];
  const box& two = at[2];
  EXPECT_NEAR(two.x, 2 * one.x, 4) << two.text() << " against " << one.text();
  EXPECT_NEAR(two.y, 2 * one.y, 4) << two.text() << " against " << one.text();
  EXPECT_NEAR(two.w, 2 * one.w, 4) << two.text() << " against " << one.text();
  EXPECT_NEAR(two.h, 2 * one.h, 4) << two.text() << " against " << one.text();
  // As sharp as at scale 1.
  const double soft1 = soft_edge(text[1]), soft2 = soft_edge(text[2]);
  EXPECT_GE(soft1, 0);
  EXPECT_LE(soft2, soft1) << "soft edge at 2: " << soft2 << ", at 1: " << soft1;
  // Drawn at the device pixels, not doubled.
  EXPECT_TRUE(finer_than_blocks(text[2]));
  if (!getenv("VH_E2E_KEEP"))
    for (const std::string& f : {text[1], text[2]}) unlink(f.c_str());
}

// On a scaled screen a click lands on the text under the pointer: the
// address drawn there opens, not one at half the distance.
TEST(WindowsEndToEnd, ScaledScreenClickLandsOnTheTextUnderThePointer) {
  e2e::session s;
  scaled_client(s, 2);
  const std::string bin = s.dir() + "/bin", opened = s.dir() + "/opened.txt";
  mkdir(bin.c_str(), 0700);
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n";
  chmod((bin + "/xdg-open").c_str(), 0700);
  const char* path = getenv("PATH");
  s.set_client_environment("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
  // Addresses everywhere, the one in bright yellow on the last line.
  std::string script;
  for (int i = 0; i < 20; i++) script += "line www.elsewhere.test www.elsewhere.test\n";
  script +=
      "line www.elsewhere.test \\e[1m\\e[33mwww.here.test\\e[0m\ntimeout 60000\nexpect never\n";
  START_SESSION(s, script);
  ASSERT_TRUE(s.wait_transcript("www.here.test"));
  box here;
  ASSERT_FALSE(s.screenshot_when("here", [&](const std::string& p) {
                  return here.parse(text_box(p, 0));
                }).empty());
  // The window's X coordinates are device pixels.
  ASSERT_TRUE(s.click(here.x + here.w / 2, here.y + here.h / 2));
  std::string got;
  EXPECT_TRUE(e2e::wait_until([&] { return !(got = e2e::read_file(opened)).empty(); }, 5000));
  EXPECT_EQ(got, "http://www.here.test\n") << "clicked at the middle of " << here.text();
}

// A town around the player and a forest trail down a narrow diagonal to an
// oak: walls, doors, roads, a path and slanted edges, in characters the
// scripted server sends as they are.
pelk_automap_grid town_grid() {
  pelk_automap_grid g;
  struct room {
    int x, y, terrain, flags, seed;
  };
  const room rooms[] = {
      {11, 11, 10, PELK_ROOM_ROAD, 11}, {11, 9, 11, PELK_ROOM_UP, 17},
      {13, 11, 2, PELK_ROOM_DOWN, 29},  {9, 11, 9, PELK_ROOM_ROAD, 37},
      {11, 13, 10, PELK_ROOM_ROAD, 41}, {11, 15, 4, PELK_ROOM_PATH, 43},
      {11, 17, 3, PELK_ROOM_PATH, 47},  {9, 19, 5, PELK_ROOM_PATH, 53},
  };
  for (const room& r : rooms) wall_in(g, r.x, r.y);
  for (const room& r : rooms) g.set_room(r.x, r.y, r.terrain, r.flags, r.seed);
  g.set(11, 10, 0, PELK_MAP_OPEN);
  g.set(12, 11, 0, PELK_MAP_GREEN_DOOR);
  g.set(10, 11, 0, PELK_MAP_OPEN);
  g.set(11, 12, 0, PELK_MAP_OPEN);
  g.set(11, 14, 0, PELK_MAP_RED_DOOR);
  g.set(11, 16, 0, PELK_MAP_OPEN);
  g.set(10, 18, 1, PELK_MAP_GREEN_DOOR);
  return g;
}

// The panels' text (group names, the map's title, a button's label), the
// automap and the buttons under a scale factor of 2: drawn at the device
// pixels, as sharp as at scale 1, in the same place in the window's own
// pixels; a click on the button at 2 still presses it.
TEST(WindowsEndToEnd, ScaledScreenDrawsThePanelsAndTheMapAtDeviceResolution) {
  // Shown at rest ('@': no move, so no slide).
  std::string map_data;
  for (char ch : encode_automap(town_grid(), '@').text) {
    if (ch == '\n') map_data += "\\n";
    else if (ch == '\\') map_data += "\\\\";
    else map_data += ch;
  }
  const std::string script =
      "expect~ ^_Tarnlink \\S+ \\S+$\n"
      "line Welcome!\n"
      "tag login Tester\n"
      "expect~ ^kxlstatus\n"
      "tag group 95 110 40 60 80 100 Tester\\n50 100 40 60 80 100 Bryn\\n\n"
      "tag bclear\n"
      "tag b1 Look\\nlook\n"
      "tag areaname Testlands\n"
      "tag map " +
      map_data +
      "\n"
      "line Ready.\n"
      "expect look\n"
      "line Looked.\n"
      "timeout 60000\nexpect never\n";
  // Text found by its colour in its part of the window, on its background;
  // the yellow on blue is told from the button's bevel by a wider margin.
  struct part {
    const char* name;
    const char* ink;
    const char* background;
    const char* fuzz;
  };
  const part parts[3] = {{"group", "#ffffff", "#000000", "10%"},
                         {"title", "#ffffff", "#000000", "10%"},
                         {"button", "#fefe00", "#000050", "45%"}};
  std::string pictures[3][3], map_view[3];
  box found[3][3];
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    e2e::session s;
    scaled_client(s, scale);
    START_SESSION(s, script);
    ASSERT_TRUE(s.wait_transcript("Ready.")) << s.script_result();
    int w = 0, h = 0;
    ASSERT_TRUE(s.window_size(&w, &h));
    w /= scale;
    h /= scale;
    // In the window's pixels at scale 1: the docked map (its view 201
    // pixels a side, 22 below the display's top) 2 from the bottom-left
    // corner, the group display in the column above it, the button column
    // 101 wide on the right.
    const int map_top = h - 2 - 224;
    const box view{201, 201, 3, map_top + 22};
    const box column{205, map_top - 2, 0, 0}, title{201, 20, 3, map_top + 1},
        buttons{101, 100, w - 101, 0};
    // The group's names lie inside its blue frame.
    auto areas = [&](const std::string& png, std::string out[3]) {
      box frame;
      if (!frame.parse(text_box(png, 0, "#3030c0", column.times(scale).text()))) return false;
      out[0] =
          box{frame.w - 6 * scale, frame.h - 6 * scale, frame.x + 3 * scale, frame.y + 3 * scale}
              .text();
      out[1] = title.times(scale).text();
      out[2] = buttons.times(scale).text();
      for (int i = 0; i < 3; ++i)
        if (text_box(png, 0, parts[i].ink, out[i], parts[i].fuzz).empty()) return false;
      return true;
    };
    std::string area[3];
    const std::string png =
        s.screenshot_when("panels", [&](const std::string& p) { return areas(p, area); });
    ASSERT_FALSE(png.empty());
    for (int i = 0; i < 3; ++i) {
      const part& pt = parts[i];
      ASSERT_TRUE(found[scale][i].parse(text_box(png, 0, pt.ink, area[i], pt.fuzz))) << pt.name;
      pictures[scale][i] = cut(png, text_box(png, 1, pt.ink, area[i], pt.fuzz),
                               std::string(pt.name) + "-" + std::to_string(scale), scale);
      ASSERT_FALSE(pictures[scale][i].empty()) << pt.name;
    }
    map_view[scale] = cut(png, view.times(scale).text(), "map-" + std::to_string(scale), scale);
    ASSERT_FALSE(map_view[scale].empty());
    if (scale == 2) {
      // The window's X coordinates are device pixels.
      const box& b = found[2][2];
      ASSERT_TRUE(s.click(b.x + b.w / 2, b.y + b.h / 2));
      EXPECT_TRUE(s.wait_transcript("Looked.")) << s.script_result();
    }
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(parts[i].name);
    const box one = found[1][i], two = found[2][i];
    EXPECT_NEAR(two.x, 2 * one.x, 4) << two.text() << " against " << one.text();
    EXPECT_NEAR(two.y, 2 * one.y, 4) << two.text() << " against " << one.text();
    EXPECT_NEAR(two.w, 2 * one.w, 4) << two.text() << " against " << one.text();
    EXPECT_NEAR(two.h, 2 * one.h, 4) << two.text() << " against " << one.text();
    const double soft1 = soft_edge(pictures[1][i], parts[i].ink, parts[i].background);
    const double soft2 = soft_edge(pictures[2][i], parts[i].ink, parts[i].background);
    EXPECT_GE(soft1, 0);
    EXPECT_LE(soft2, soft1) << "soft edge at 2: " << soft2 << ", at 1: " << soft1;
    EXPECT_TRUE(finer_than_blocks(pictures[2][i]));
  }
  // The map: its walls (white) in the same place, its slanted edges finer
  // than doubled pixels.
  box walls[3];
  for (const int scale : {1, 2})
    ASSERT_TRUE(walls[scale].parse(text_box(map_view[scale], 0, "#ffffff"))) << scale;
  EXPECT_NEAR(walls[2].x, 2 * walls[1].x, 2) << walls[2].text() << " against " << walls[1].text();
  EXPECT_NEAR(walls[2].y, 2 * walls[1].y, 2) << walls[2].text() << " against " << walls[1].text();
  EXPECT_NEAR(walls[2].w, 2 * walls[1].w, 2) << walls[2].text() << " against " << walls[1].text();
  EXPECT_NEAR(walls[2].h, 2 * walls[1].h, 2) << walls[2].text() << " against " << walls[1].text();
  EXPECT_TRUE(finer_than_blocks(map_view[2]));
  if (!getenv("VH_E2E_KEEP"))
    for (const int scale : {1, 2}) {
      for (const std::string& f : pictures[scale]) unlink(f.c_str());
      unlink(map_view[scale].c_str());
    }
}

}  // namespace
