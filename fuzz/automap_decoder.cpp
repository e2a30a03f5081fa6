// The "map" record from the server: decoded, queued behind a slide, painted
// into the map bitmap and the view, and the same bytes as a "walkfail" and
// an area name. The first byte picks the scale and how the record arrives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "panels/automap_core.h"
#include "panels/glyph_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pelk_automap_core core(5);
  static pelk_glyph_set font;
  static bool ready = false;
  if (!ready) {
    font.fill_block_glyphs(3, 5);
    core.set_connected(true);
    ready = true;
  }
  if (size == 0) return 0;
  const int mode = data[0];
  core.clear_map();
  core.set_map_size(5 + 2 * (mode & 3));
  const char* payload = reinterpret_cast<const char*>(data + 1);
  const int length = static_cast<int>(size - 1);
  // A slide first, so the record is queued (and cut when over-long).
  if (mode & 4) core.walk_failed("3");
  core.display_map(payload, length);
  core.set_exits(mode << 2);
  if (mode & 8) core.mouse_move(mode, 37);
  for (int tick = 0; tick < 40 && core.animating(); ++tick) core.animation_step(tick & 3);
  if (core.animating()) __builtin_trap();  // a slide of two rooms ends well within 40 ticks
  const pelk_automap_grid& grid = core.grid();
  if (grid.value(-1, 30, 0) != 0) __builtin_trap();
  static pelk_bitmap view;
  if (view.GetWidth() != core.view_size()) view = pelk_bitmap(core.view_size(), core.view_size());
  core.paint_view(view, &font);
  const std::string text(payload, size_t(length));
  core.walk_failed(text.c_str());
  static pelk_bitmap title(60, 80);
  paint_automap_title(title, &font, true, (mode & 16) != 0, text.c_str(), pelk_color(1, 2, 3));
  return 0;
}
