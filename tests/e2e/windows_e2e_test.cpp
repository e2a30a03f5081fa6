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

// "WxH+X+Y" of the yellow text in a screenshot, grown by margin pixels on
// each side; empty while there is none.
std::string text_box(const std::string& png, int margin) {
  std::string box;
  if (e2e::run_tool({"convert", png, "-fuzz", "5%", "-fill", "black", "+opaque", "#ffff55",
                     "-format", "%@", "info:"},
                    &box) != 0)
    return "";
  int w = 0, h = 0, x = 0, y = 0;
  if (sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y) != 4 || w < 8 || h < 4) return "";
  return std::to_string(w + 2 * margin) + "x" + std::to_string(h + 2 * margin) + "+" +
         std::to_string(x - margin) + "+" + std::to_string(y - margin);
}

// Pixels that differ between two pictures of the same size (-1 on failure).
long differing_pixels(const std::string& a, const std::string& b) {
  std::string out;
  e2e::run_tool({"sh", "-c", "compare -metric AE \"$0\" \"$1\" null: 2>&1", a, b}, &out);
  char* end = nullptr;
  const long n = strtol(out.c_str(), &end, 10);
  return end == out.c_str() ? -1 : n;
}

// Under a scale factor of 2 the scrollback is the same picture as at scale
// 1, each pixel a 2 by 2 block of device pixels: edges as sharp (no pixel
// mixed from its neighbours) and the layout the same in logical pixels.
TEST(WindowsEndToEnd, ScaledScreenShowsTheScrollbackInWholePixels) {
  std::string shot[3], box;
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    e2e::session s;
    // The same place at both scales, small enough for the screen at 2.
    const std::string settings = s.dir() + "/appdata/Vornhold";
    mkdir((s.dir() + "/appdata").c_str(), 0700);
    mkdir(settings.c_str(), 0700);
    std::ofstream(settings + "/vornhold.cfg")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n"
           "<main_window_x>0</main_window_x><main_window_y>0</main_window_y>\n"
           "<main_window_width>560</main_window_width><main_window_height>400</main_window_height>\n"
           "</system_config_list>\n";
    s.set_client_environment("GDK_SCALE", std::to_string(scale));
    START_SESSION(s,
                  "line \\e[1m\\e[33mSharp edges, every one.\\e[0m\ntimeout 60000\nexpect never\n");
    ASSERT_TRUE(s.wait_transcript("Sharp edges"));
    const std::string png =
        s.screenshot_when("scale", [&](const std::string& p) { return !text_box(p, 0).empty(); });
    ASSERT_FALSE(png.empty());
    shot[scale] = std::string(::testing::TempDir()) + "vh-scale-" + std::to_string(scale) + ".png";
    ASSERT_EQ(e2e::run_tool({"cp", png, shot[scale]}), 0);
    if (scale == 1) box = text_box(png, 6);
  }
  ASSERT_FALSE(box.empty());
  int w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y), 4);
  const std::string box2 = std::to_string(2 * w) + "x" + std::to_string(2 * h) + "+" +
                           std::to_string(2 * x) + "+" + std::to_string(2 * y);
  const std::string one = shot[1] + ".text.png", two = shot[2] + ".text.png";
  const std::string halved = shot[2] + ".halved.png", blocks = shot[2] + ".blocks.png";
  ASSERT_EQ(e2e::run_tool({"convert", shot[1], "-crop", box, "+repage", one}), 0);
  ASSERT_EQ(e2e::run_tool({"convert", shot[2], "-crop", box2, "+repage", two}), 0);
  // Every 2 by 2 block of one colour: nothing was smoothed.
  ASSERT_EQ(e2e::run_tool({"convert", two, "-sample", "50%", halved}), 0);
  ASSERT_EQ(e2e::run_tool({"convert", halved, "-sample", "200%", blocks}), 0);
  EXPECT_EQ(differing_pixels(two, blocks), 0) << "scale 2 text at " << box2;
  // And those blocks are the picture at scale 1.
  EXPECT_EQ(differing_pixels(halved, one), 0) << "text at " << box;
  if (!getenv("VH_E2E_KEEP"))
    for (const std::string& f : {shot[1], shot[2], one, two, halved, blocks}) unlink(f.c_str());
}

}  // namespace
