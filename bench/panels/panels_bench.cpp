// Benchmarks of the software drawing: a screen of text, a set of buttons
// and filled polygons. The screen copy cases live in panels_bench_gui.cpp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/panels/text_screen.h"
#include "panels/drawing.h"
#include "panels/themes.h"

#ifdef VH_PANELS_BENCH_GUI
// Times drawing into in-memory bitmaps: a text screen, button images being rendered and copied,
// and filled polygons. Fonts, labels and points are prepared before each timed loop, and
// DoNotOptimize on the pixels keeps the results in use. A hand-written main stands in for
// BENCHMARK_MAIN so that builds with VH_PANELS_BENCH_GUI can start the GUI part before the
// benchmarks run and stop it after them.
int panels_bench_gui_start(int argc, char** argv);
void panels_bench_gui_stop();
#endif

static void BM_TextScreenPaint(benchmark::State& state) {
  pelk_glyph_set font;
  bench_fake_font(font);
  bench_text_screen screen;
  pelk_bitmap b(1280, 768);
  for (auto _ : state) {
    screen.paint(b, font);
    benchmark::DoNotOptimize(b.pixels());
  }
  state.SetLabel("1280x768, 70 lines x 150 chars, 7x15 stand-in glyphs");
}
BENCHMARK(BM_TextScreenPaint)->Unit(benchmark::kMicrosecond);

// Twelve 80 by 24 themed buttons: rendering their five images (a label,
// size or theme change) and drawing them on a repaint.
static void BM_ButtonSetRebuild(benchmark::State& state) {
  create_themes();
  pelk_glyph_set font;
  bench_fake_font(font);
  pelk_bitmap images[12][PELK_IMAGE_COUNT];
  const char* labels[12] = {"F1",    "F2",   "look", "score", "inventory", "north",
                            "south", "east", "west", "up",    "down",      "quit"};
  for (auto _ : state) {
    for (int i = 0; i < 12; ++i)
      render_button_images(*button_theme_for_value(1), font, labels[i], 80, 24, false, true,
                           images[i]);
    benchmark::DoNotOptimize(images[11][4].pixels());
  }
}
BENCHMARK(BM_ButtonSetRebuild)->Unit(benchmark::kMicrosecond);

static void BM_ButtonSetRepaint(benchmark::State& state) {
  create_themes();
  pelk_glyph_set font;
  bench_fake_font(font);
  pelk_bitmap images[PELK_IMAGE_COUNT];
  render_button_images(*button_theme_for_value(1), font, "look", 80, 24, false, true, images);
  pelk_bitmap back(80, 24);
  for (auto _ : state) {
    // Twelve draws over five images: the first two are drawn three times and the others twice, all
    // onto the same 80 by 24 bitmap.
    for (int i = 0; i < 12; ++i) back.DrawBitmap(images[i % PELK_IMAGE_COUNT], 0, 0);
    benchmark::DoNotOptimize(back.pixels());
  }
}
BENCHMARK(BM_ButtonSetRepaint)->Unit(benchmark::kMicrosecond);

// A filled star (the map's markers) and a 900-point ring.
static void BM_FilledPolygon(benchmark::State& state) {
  const int points = int(state.range(0));
  std::vector<pelk_bitmap::point> p(points);
  for (int i = 0; i < points; ++i) {
    double a = 2 * M_PI * i / points;
    // Up to 20 points, odd ones move in to radius 80, so 10 points make a five-pointed star; 900
    // points all stay at 190. Around the centre at 200 the shape spans 10 to 390, inside the 400
    // by 400 bitmap.
    double r = (points <= 20 && i % 2) ? 80 : 190;
    p[i] = {int(200 + r * std::cos(a)), int(200 + r * std::sin(a))};
  }
  pelk_bitmap b(400, 400);
  for (auto _ : state) {
    b.DrawPolygon(points, p.data(), 0, 0, pelk_color(255, 255, 255), pelk_color(0, 128, 0));
    benchmark::DoNotOptimize(b.pixels());
  }
}
BENCHMARK(BM_FilledPolygon)->Arg(10)->Arg(900)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // Initialize comes first because it takes the benchmark flags out of argc and argv, leaving the
  // remaining arguments for the GUI start.
  benchmark::Initialize(&argc, argv);
#ifdef VH_PANELS_BENCH_GUI
  int gui = panels_bench_gui_start(argc, argv);
#endif
  benchmark::RunSpecifiedBenchmarks();
#ifdef VH_PANELS_BENCH_GUI
  // Stopped only if the start returned nonzero; the benchmarks run either way.
  if (gui) panels_bench_gui_stop();
#endif
  benchmark::Shutdown();
  return 0;
}
