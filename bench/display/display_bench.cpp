// Scrollback hot paths: interpreting game text into the buffer, memory per
// stored line and after a clear, relayout after a width change, and
// painting a full display.
// Run: build/bench/display/display_bench (the real-font repaint needs
// $DISPLAY and skips itself without one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bench/display/corpus_feed.h"
#include "bench/display/game_text.h"
#include "display/ansi_display_core.h"
#include "display/memory_blocks.h"
#include "display/text_painter.h"
#include "panels/bitmap.h"
#include "panels/glyph_set.h"
#include "protocol/stream_parser.h"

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

// Memory held for the retained lines: text blocks, run and line tables,
// render records (everything a display takes from memory_blocks.h).
double display_bytes(const pelk_text_buffer& buffer, const pelk_ansi_display_core& display) {
  return double(buffer.bytes_reserved() + display.render_list().bytes_reserved());
}

// Bytes per stored 80-character line of five colour runs.
void BM_MemoryPerLine(benchmark::State& state) {
  const int lines = (int)state.range(0);
  const std::string block = make_game_text(10000);
  for (auto _ : state) {
    auto* buffer = new pelk_text_buffer;
    buffer->set_glyph_metrics(cell_metrics());
    buffer->set_client_size(980, 700);
    auto* display = new pelk_ansi_display_core(buffer);
    for (int done = 0; done < lines; done += 10000) feed(*display, block);
    state.counters["bytes_per_line"] = display_bytes(*buffer, *display) / (buffer->last_line() + 1);
    state.counters["runs_per_line"] = double(buffer->run_count()) / (buffer->last_line() + 1);
    state.counters["render_per_line"] =
        double(display->render_list().bytes_reserved()) / (buffer->last_line() + 1);
    state.counters["lines"] = buffer->last_line();
    delete display;
    delete buffer;
  }
}
BENCHMARK(BM_MemoryPerLine)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The captured sessions of ../shared/corpus/mud/ (plain, coloured and long
// wrapped lines) through the real stream parser into a display 140
// characters wide, over and over until 1,000,000 lines are kept.

void BM_MemoryPerLineCorpus(benchmark::State& state) {
  const char* names[] = {"tbamud-session-basic-telnet.bin", "smaugfuss-session-ansi.bin",
                         "tbamud-session-xterm256-mxp.bin", "tbamud-zone-tour-xterm256-mxp.bin"};
  std::string mix;
  for (const char* name : names) mix += read_capture(name);
  if (mix.empty()) {
    state.SkipWithError("../shared/corpus/mud/ not found (set VH_SOURCE_DIR)");
    return;
  }
  const int lines = (int)state.range(0);
  for (auto _ : state) {
    auto* buffer = new pelk_text_buffer;
    buffer->set_glyph_metrics(cell_metrics());
    buffer->set_client_size(980, 700);
    auto* display = new pelk_ansi_display_core(buffer);
    pelk_stream_parser parser;
    display_sink sink(*display);
    long long bytes = 0;
    while (buffer->last_line() + 1 < lines) {
      // Read sizes of a busy connection.
      for (size_t at = 0; at < mix.size(); at += 4096) {
        size_t n = mix.size() - at < 4096 ? mix.size() - at : 4096;
        parser.process_socket_data(mix.data() + at, (int)n, sink);
      }
      bytes += (long long)mix.size();
    }
    const double kept = buffer->last_line() + 1;
    state.counters["bytes_per_line"] = display_bytes(*buffer, *display) / kept;
    state.counters["text_per_line"] = double(buffer->store().bytes_reserved()) / kept;
    state.counters["runs_per_line"] = double(buffer->run_count()) / kept;
    state.counters["received_per_line"] = double(bytes) / kept;
    state.counters["lines"] = kept;
    delete display;
    delete buffer;
  }
}
BENCHMARK(BM_MemoryPerLineCorpus)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory of the process in MiB (VmRSS).
double resident_mib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// Resident memory before the scrollback fills, full, and after a clear:
// the blocks go back to the system, so the last is close to the first.
void BM_MemoryAfterClear(benchmark::State& state) {
  const int lines = (int)state.range(0);
  const std::string block = make_game_text(10000);
  for (auto _ : state) {
    pelk_text_buffer buffer;
    buffer.set_glyph_metrics(cell_metrics());
    buffer.set_client_size(980, 700);
    pelk_ansi_display_core display(&buffer);
    const double empty = resident_mib();
    for (int done = 0; done < lines; done += 10000) feed(display, block);
    const double full = resident_mib();
    const auto start = std::chrono::steady_clock::now();
    display.clear();
    state.counters["clear_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["rss_empty_mib"] = empty;
    state.counters["rss_full_mib"] = full;
    state.counters["rss_cleared_mib"] = resident_mib();
    state.counters["blocks_kept_kib"] = double(display_memory_in_use()) / 1024;
  }
}
BENCHMARK(BM_MemoryAfterClear)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
