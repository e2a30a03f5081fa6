// Searching a full scrollback: 1,000,000 retained lines of the captured
// corpus mix (../shared/corpus/mud/, through the stream parser, as the
// memory benchmark keeps them; the generated game text when the corpus is
// absent), with one marker line at the very top.
// Run: build/bench/display/search_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "bench/display/corpus_feed.h"
#include "bench/display/game_text.h"
#include "display/ansi_display_core.h"
#include "display/text_painter.h"
#include "display/text_search.h"
#include "panels/bitmap.h"
#include "panels/glyph_set.h"
#include "protocol/stream_parser.h"

namespace {

constexpr int retained_lines = 1000000;

// One scrollback for every case, filled once.
struct scrollback {
  pelk_glyph_set font;
  pelk_text_buffer buffer;
  std::unique_ptr<pelk_ansi_display_core> display;
  bool corpus = false;

  scrollback() {
    font.fill_block_glyphs(7, 15);
    buffer.set_glyph_metrics(pelk_metrics_from_glyphs(font, 0));
    buffer.set_client_size(980, 700);  // 140 characters a line
    display = std::make_unique<pelk_ansi_display_core>(&buffer);
    display->add_text("Thornquill's hoard lies under the old bridge.\n");
    const char* names[] = {"tbamud-session-basic-telnet.bin", "smaugfuss-session-ansi.bin",
                           "tbamud-session-xterm256-mxp.bin", "tbamud-zone-tour-xterm256-mxp.bin"};
    std::string mix;
    for (const char* name : names) mix += read_capture(name);
    corpus = !mix.empty();
    if (!corpus) mix = make_game_text(10000);
    pelk_stream_parser parser;
    display_sink sink(*display);
    while (buffer.last_line() + 1 < retained_lines) {
      for (size_t at = 0; at < mix.size(); at += 4096) {
        size_t n = mix.size() - at < 4096 ? mix.size() - at : 4096;
        parser.process_socket_data(mix.data() + at, (int)n, sink);
      }
    }
  }
};

scrollback& full() {
  static scrollback s;
  return s;
}

void describe(benchmark::State& state, const scrollback& s) {
  state.counters["lines"] = s.buffer.last_line() + 1;
  state.counters["text_mb"] =
      double(pelk_search_scan::text_end(s.buffer) - pelk_search_scan::text_begin(s.buffer)) / 1e6;
  state.SetLabel(s.corpus ? "corpus mix" : "generated game text (no corpus)");
}

// Words that are not there: every byte is looked at, and the counter says
// "no match". The scan stops only at the word's least common letter: "x"
// in the first two cases, "t" in "tea set here" (common letters only).
void BM_SearchMissingWord(benchmark::State& state) {
  scrollback& s = full();
  pelk_text_search search(s.buffer);
  const char* word = state.range(0) == 2 ? "tea set here" : "xylophone";
  for (auto _ : state) {
    search.set_query(word, state.range(0) == 1);
    while (search.step(SIZE_MAX)) {
    }
    if (search.counter_text() != "no match") state.SkipWithError("found a missing word");
  }
  describe(state, s);
  state.SetLabel(std::string(word) + (state.range(0) == 1 ? ", match case" : "") + ", " +
                 (s.corpus ? "corpus mix" : "generated game text (no corpus)"));
}
BENCHMARK(BM_SearchMissingWord)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A word found only in the first line: the newest-first walk crosses the
// whole scrollback before it shows the match.
void BM_SearchFirstMatchNearTheTop(benchmark::State& state) {
  scrollback& s = full();
  pelk_text_search search(s.buffer);
  for (auto _ : state) {
    search.set_query("thornquill", false);
    while (!search.has_current() && search.step(SIZE_MAX)) {
    }
    if (!search.has_current()) state.SkipWithError("the word was not found");
  }
  state.counters["found_on_line"] = s.buffer.position_of(search.current().start).line;
  describe(state, s);
}
BENCHMARK(BM_SearchFirstMatchNearTheTop)->Unit(benchmark::kMillisecond);

// A common word: the newest match, then every match counted.
void BM_SearchCountCommonWord(benchmark::State& state) {
  scrollback& s = full();
  pelk_text_search search(s.buffer);
  for (auto _ : state) {
    search.set_query("the", false);
    while (search.step(SIZE_MAX)) {
    }
  }
  state.counters["matches"] = (double)search.total();
  describe(state, s);
}
BENCHMARK(BM_SearchCountCommonWord)->Unit(benchmark::kMillisecond);

// One step of the default size, as the find bar runs it per tick.
void BM_SearchOneStep(benchmark::State& state) {
  scrollback& s = full();
  pelk_text_search search(s.buffer);
  search.set_query("xylophone", false);
  for (auto _ : state) {
    if (!search.step()) search.set_query("xylophone", false);
  }
  describe(state, s);
}
BENCHMARK(BM_SearchOneStep)->Unit(benchmark::kMicrosecond);

// A full page painted with its matches marked, against the same page
// without a search.
void BM_PaintPageWithMatches(benchmark::State& state) {
  scrollback& s = full();
  pelk_text_search search(s.buffer);
  if (state.range(0)) {
    search.set_query("e", false);
    while (search.step(SIZE_MAX)) {
    }
    s.buffer.set_search(&search);
  }
  pelk_bitmap bitmap(980, 700);
  for (auto _ : state) pelk_paint_text(s.buffer, bitmap, s.font);
  s.buffer.set_search(nullptr);
  describe(state, s);
}
BENCHMARK(BM_PaintPageWithMatches)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("search")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
