// The main window's background: rebuilding each style, and painting the
// visible part of the finished bitmap the way the frame's paint handler
// does (a cairo image surface over the bitmap's pixels, painted onto the
// window's surface; here an image surface of the window's size).
// Run: build/bench/app/background_bench
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "app/core/background.h"

namespace {

const pelk_color colors[3] = {pelk_color(230, 90, 90), pelk_color(150, 40, 40), pelk_color(60, 10, 10)};

void BM_BackgroundRebuild(benchmark::State& state) {
  const int style = int(state.range(0));
  const int w = int(state.range(1)), h = int(state.range(2));
  for (auto _ : state) {
    pelk_background bg;
    bg.rebuild(w, h, style, 2, colors, true);
    benchmark::DoNotOptimize(bg.bitmap());
  }
}

// A setting change on a bitmap that is already big enough: redrawn in place.
void BM_BackgroundRedrawInPlace(benchmark::State& state) {
  const int style = int(state.range(0));
  const int w = int(state.range(1)), h = int(state.range(2));
  pelk_background bg;
  bg.rebuild(w, h, style, 2, colors, true);
  for (auto _ : state) {
    bg.rebuild(w, h, style, 2, colors, true);
    benchmark::DoNotOptimize(bg.bitmap());
  }
}

void BM_BackgroundPaintVisible(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  pelk_background bg;
  bg.rebuild(w, h, PELK_BG_MAZE2, 2, colors, true);
  const pelk_bitmap& b = *bg.bitmap();
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(window);
  for (auto _ : state) {
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(b.pixels())), CAIRO_FORMAT_RGB24, b.GetWidth(),
        b.GetHeight(), b.GetWidth() * 4);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(window);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(window);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int style : {PELK_BG_NONE, PELK_BG_SOLID, PELK_BG_MAZE1, PELK_BG_MAZE2, PELK_BG_MAZE3, PELK_BG_BUBBLES}) {
    b->Args({style, 1280, 768});
    b->Args({style, 3840, 2160});
  }
}

}  // namespace

BENCHMARK(BM_BackgroundRebuild)->Apply(sizes)->ArgNames({"style", "w", "h"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundRedrawInPlace)->Apply(sizes)->ArgNames({"style", "w", "h"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundPaintVisible)->Args({1280, 768})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
