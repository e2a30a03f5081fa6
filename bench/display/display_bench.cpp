// Scrollback hot paths: interpreting game text into the buffer, memory per
// stored line, relayout after a width change, and painting a full display.
// Run: build/bench/display/display_bench (the real-font repaint needs
// $DISPLAY and skips itself without one).
#include <benchmark/benchmark.h>

#include "bench/display/game_text.h"
#include "display/ansi_display_core.h"
#include "display/text_painter.h"
#include "panels/bitmap.h"
#include "panels/glyph_set.h"

namespace {

// 7 x 15 cells like the main text font; a 984-pixel main window holds
// about 138 characters, so 80-character lines do not wrap.
pelk_glyph_metrics cell_metrics() {
  pelk_glyph_metrics m{};
  for (int c = 32; c <= 126; c++) m.widths[c] = 7;
  m.height = 15;
  return m;
}

void feed(pelk_ansi_display_core& display, const std::string& text) {
  // The stream parser hands on runs of at most 2560 bytes.
  for (size_t at = 0; at < text.size(); at += 2560) {
    size_t n = text.size() - at < 2560 ? text.size() - at : 2560;
    display.display_ansi_text(text.data() + at, (int)n);
  }
}

void BM_DisplayAnsiText(benchmark::State& state) {
  const std::string text = make_game_text(10000);  // about 1 MB
  pelk_text_buffer buffer;
  buffer.set_glyph_metrics(cell_metrics());
  buffer.set_client_size(980, 700);
  pelk_ansi_display_core display(&buffer);
  // The scrollback keeps growing, as in a long session (about 9 MB a round).
  for (auto _ : state) feed(display, text);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
  state.counters["lines"] = buffer.last_line();
}
BENCHMARK(BM_DisplayAnsiText)->Iterations(30)->Unit(benchmark::kMillisecond);

// The same after a clear, when the pools hand back objects in scattered order.
void BM_DisplayAnsiTextAfterClear(benchmark::State& state) {
  const std::string text = make_game_text(10000);
  pelk_text_buffer buffer;
  buffer.set_glyph_metrics(cell_metrics());
  buffer.set_client_size(980, 700);
  pelk_ansi_display_core display(&buffer);
  for (auto _ : state) {
    feed(display, text);
    state.PauseTiming();
    display.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_DisplayAnsiTextAfterClear)->Unit(benchmark::kMillisecond);

// Bytes held per stored line: chunk objects and texts of the raw list and
// the lines, line objects and table, render nodes with their texts. Counted
// from what is live (the pools keep freed objects, so a process-wide figure
// would depend on what ran before).
void BM_MemoryPerLine(benchmark::State& state) {
  const int lines = (int)state.range(0);
  const std::string block = make_game_text(10000);
  for (auto _ : state) {
    pelk_chunk_pool_stats before = pelk_chunk_pool_get_stats();
    auto* buffer = new pelk_text_buffer;
    buffer->set_glyph_metrics(cell_metrics());
    buffer->set_client_size(980, 700);
    auto* display = new pelk_ansi_display_core(buffer);
    for (int done = 0; done < lines; done += 10000) feed(*display, block);
    display->rerender();  // flushes the last run into the render list
    pelk_chunk_pool_stats after = pelk_chunk_pool_get_stats();
    const double line_object = sizeof(pelk_textctrl_line);  // carved from the buffer's slabs
    double chunk_bytes = double(after.chunks_in_use - before.chunks_in_use) * sizeof(pelk_textctrl_chunk);
    double text_bytes = double(after.text_bytes_in_use - before.text_bytes_in_use) +
                        double(after.text_heap_bytes - before.text_heap_bytes);
    double line_bytes = double(buffer->last_line() + 1) * line_object + double(buffer->line_capacity()) * 8;
    double render_bytes = double(display->render_list().bytes_reserved());
    double total = chunk_bytes + text_bytes + line_bytes + render_bytes;
    state.counters["bytes_per_line"] = total / lines;
    state.counters["chunks_per_line"] = double(after.chunks_in_use - before.chunks_in_use) / lines;
    state.counters["render_per_line"] = render_bytes / lines;
    state.counters["lines"] = buffer->last_line();
    delete display;
    delete buffer;
  }
}
BENCHMARK(BM_MemoryPerLine)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Relayout100k(benchmark::State& state) {
  const std::string text = make_game_text(100000);
  pelk_text_buffer buffer;
  buffer.set_glyph_metrics(cell_metrics());
  buffer.set_client_size(980, 700);
  pelk_ansi_display_core display(&buffer);
  feed(display, text);
  int width = 980;
  for (auto _ : state) {
    width = width == 980 ? 900 : 980;  // a real width change every time
    buffer.set_client_size(width, 700);
  }
  state.counters["lines"] = buffer.last_line();
}
BENCHMARK(BM_Relayout100k)->Unit(benchmark::kMillisecond);

// Painting 1280x768 of text into the back buffer with solid block glyphs
// (no toolkit; same pixel work as real glyphs of the same size).
void BM_RepaintBlockGlyphs(benchmark::State& state) {
  pelk_glyph_set font;
  font.fill_block_glyphs(7, 15);
  pelk_text_buffer buffer;
  buffer.set_glyph_metrics(pelk_metrics_from_glyphs(font, 0));
  buffer.set_client_size(1280, 768);
  pelk_ansi_display_core display(&buffer);
  feed(display, make_game_text(2000));
  pelk_bitmap bitmap(1280, 768);
  for (auto _ : state) pelk_paint_text(buffer, bitmap, font);
}
BENCHMARK(BM_RepaintBlockGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
