// The main window's background: rebuilding each style, and painting the
// finished bitmap the way the frame's paint handler does (a cairo image
// surface over the bitmap's pixels, painted onto the window's surface; here
// an image surface of the window's size), under the default panels and
// with none.
// Run: build/bench/app/background_bench
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "app/core/background.h"
#include "app/core/layout.h"

namespace {

const pelk_color colors[3] = {pelk_color(230, 90, 90), pelk_color(150, 40, 40),
                              pelk_color(60, 10, 10)};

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

// The background under the character's default panels (layout mode 2,
// hint buttons, status bar, vitals, group display, docked map, popup bar;
// logged in), as the frame's paint handler sees them.
std::vector<pelk_rect> default_panels(int w, int h) {
  pelk_layout_input in;
  in.width = w;
  in.height = h;
  in.current_layout = 2;
  in.hint_button_enable = 1;
  in.automap_display = 1;
  in.automap_docked = 1;
  in.automap_width = 300;
  in.automap_height = 300;
  in.group_status_display = 1;
  in.group_height = 120;
  in.popup_display = 1;
  in.status_bar = 1;
  in.hpbar_enable = 1;
  in.exp_display = 1;
  in.enemy_hpbar_enable = 1;
  in.logged_in = 1;
  const pelk_layout l = pelk_compute_layout(in);
  std::vector<pelk_rect> covered = {l.input, l.main};
  if (l.hint_visible) covered.push_back(l.hint);
  if (l.automap_placed)
    covered.push_back({l.automap_x, l.automap_y, in.automap_width, in.automap_height});
  if (l.group_placed) covered.push_back(l.group);
  if (l.popup_visible) covered.push_back(l.popup);
  if (l.status_bar_placed) covered.push_back(l.status_bar);
  if (l.vitals_placed) covered.push_back(l.vitals);
  return covered;
}

// Copies parts of the bitmap onto the window surface in one fill, the way
// the frame's paint handler does.
void paint(cairo_t* cr, const pelk_bitmap& b, const std::vector<pelk_rect>& parts) {
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(b.pixels())), CAIRO_FORMAT_RGB24,
      b.GetWidth(), b.GetHeight(), b.GetWidth() * 4);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  for (const pelk_rect& r : parts) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

// whole = 1: an expose of the whole window with no panel over it (the
// window's first show); 0: a whole-window expose under the default panels,
// where only what they leave visible is copied.
void BM_BackgroundPaint(benchmark::State& state) {
  const bool whole = state.range(0) != 0;
  const int w = int(state.range(1)), h = int(state.range(2));
  pelk_background bg;
  bg.rebuild(w, h, PELK_BG_MAZE2, 2, colors, true);
  const pelk_bitmap& b = *bg.bitmap();
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(window);
  const std::vector<pelk_rect> covered = whole ? std::vector<pelk_rect>() : default_panels(w, h);
  std::vector<pelk_rect> parts;
  size_t pixels = 0;
  for (auto _ : state) {
    parts.clear();
    pelk_uncovered_parts({0, 0, w, h}, covered, &parts);
    paint(cr, b, parts);
    cairo_surface_flush(window);
  }
  for (const pelk_rect& r : parts) pixels += size_t(r.width) * r.height;
  state.counters["visible_pixels"] = double(pixels);
  cairo_destroy(cr);
  cairo_surface_destroy(window);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int style : {PELK_BG_NONE, PELK_BG_SOLID, PELK_BG_MAZE1, PELK_BG_MAZE2, PELK_BG_MAZE3,
                    PELK_BG_BUBBLES}) {
    b->Args({style, 1280, 768});
    b->Args({style, 3840, 2160});
  }
}

}  // namespace

BENCHMARK(BM_BackgroundRebuild)
    ->Apply(sizes)
    ->ArgNames({"style", "w", "h"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundRedrawInPlace)
    ->Apply(sizes)
    ->ArgNames({"style", "w", "h"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundPaint)
    ->Args({0, 1280, 768})
    ->Args({0, 3840, 2160})
    ->Args({1, 1280, 768})
    ->Args({1, 3840, 2160})
    ->ArgNames({"whole", "w", "h"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
