// The automap's costs: painting a full lattice into the map bitmap (once
// per map or scale change), one animation frame (map copy, marker and the
// hover overlay) and a burst of maps drained by the slide.
// Run: build/bench/panels/automap_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "panels/automap_core.h"
#include "panels/automap_terrain.h"
#include "panels/glyph_set.h"
#include "tests/panels/automap_fixture.h"

namespace {

// Every room present, terrains, roads and paths, walls, doors, diagonals,
// markers: the most a map can ask of the painter.
pelk_automap_grid full_grid(int salt) {
  pelk_automap_grid g;
  unsigned v = 2024u + unsigned(salt);
  auto next = [&v](int n) {
    v = v * 1103515245u + 12345u;
    return int((v >> 16) % unsigned(n));
  };
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 23; ++x) {
      if (x % 2 && y % 2) {
        g.set_room(x, y, next(35), next(32), 1 + next(60));  // values fit one character
      } else if (x % 2 == 0 && y % 2 == 0) {
        g.set(x, y, 0, next(5));
        g.set(x, y, 1, next(5));
      } else {
        g.set(x, y, 0, next(5));
      }
    }
  return g;
}

void BM_AutomapPaintMap(benchmark::State& state) {
  const int s = int(state.range(0));
  const pelk_automap_grid g = full_grid(0);
  pelk_bitmap map(automap_map_side(s), automap_map_side(s));
  for (auto _ : state) {
    paint_map(g, s, true, map);
    benchmark::DoNotOptimize(map.pixels());
  }
  state.SetLabel("121 rooms, every feature");
}
BENCHMARK(BM_AutomapPaintMap)->Arg(7)->Arg(11)->Arg(15)->Unit(benchmark::kMicrosecond);

void BM_AutomapFrame(benchmark::State& state) {
  const int s = int(state.range(0));
  pelk_automap_core m(s);
  m.set_connected(true);
  const std::string p = encode_automap(full_grid(0), '@').text;
  m.display_map(p.data(), int(p.size()));
  m.set_exits(0x3ff & 0x155);
  const int v = m.view_size();
  m.mouse_move(v / 2 + v / 3, v / 2);  // hovered: the overlay is drawn too
  pelk_glyph_set font;
  font.fill_block_glyphs(7, 15);
  pelk_bitmap view(v, v);
  for (auto _ : state) {
    m.paint_view(view, &font);
    benchmark::DoNotOptimize(view.pixels());
  }
  state.SetLabel("map copy, marker, ten arrows with labels");
}
BENCHMARK(BM_AutomapFrame)->Arg(11)->Arg(15)->Unit(benchmark::kMicrosecond);

// The same frame at scale 11 on a screen of 1 or 2 device pixels per pixel
// (the argument), and the map's painting there: at 2 both are done at the
// device pixels.
void BM_AutomapFrameAtScale(benchmark::State& state) {
  const int device = int(state.range(0));
  pelk_automap_core m(11);
  m.set_device_scale(device);
  m.set_connected(true);
  const std::string p = encode_automap(full_grid(0), '@').text;
  m.display_map(p.data(), int(p.size()));
  m.set_exits(0x3ff & 0x155);
  const int v = m.view_size();
  m.mouse_move(v / 2 + v / 3, v / 2);
  pelk_glyph_set font;
  font.fill_block_glyphs(7, 15);
  pelk_bitmap view(v, v, device);
  for (auto _ : state) {
    m.paint_view(view, &font);
    benchmark::DoNotOptimize(view.pixels());
  }
  state.SetLabel("map copy, marker, ten arrows with labels");
}
BENCHMARK(BM_AutomapFrameAtScale)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_AutomapPaintMapAtScale(benchmark::State& state) {
  const int device = int(state.range(0));
  const pelk_automap_grid g = full_grid(0);
  pelk_bitmap map(automap_map_side(11), automap_map_side(11), device);
  for (auto _ : state) {
    paint_map(g, 11, true, map);
    benchmark::DoNotOptimize(map.pixels());
  }
  state.SetLabel("121 rooms, every feature");
}
BENCHMARK(BM_AutomapPaintMapAtScale)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 100 maps arrive at once; the slide takes them one after another, faster
// as the queue grows, and must end on the last one.
void BM_AutomapBurst(benchmark::State& state) {
  std::vector<std::string> maps;
  for (int i = 0; i < 100; ++i)
    maps.push_back(encode_automap(full_grid(i), char('A' + i % 8)).text);
  const pelk_automap_grid last = full_grid(99);
  long ticks = 0;
  for (auto _ : state) {
    pelk_automap_core m(11);
    m.set_connected(true);
    for (const std::string& p : maps) m.display_map(p.data(), int(p.size()));
    while (m.animating()) {
      m.animation_step(int(ticks & 3));
      ++ticks;
    }
    if (m.grid().seed(11, 11) != last.seed(11, 11) || m.grid().seed(1, 21) != last.seed(1, 21))
      state.SkipWithError("the view did not end on the last map");
  }
  state.counters["ticks"] = benchmark::Counter(double(ticks), benchmark::Counter::kAvgIterations);
  state.SetLabel("100 maps at scale 11, drained by the animation");
}
BENCHMARK(BM_AutomapBurst)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
