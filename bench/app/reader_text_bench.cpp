// The screen reader's copy of the game text without the control: lines of
// typical game text gathered and handed over once per tick, for a normal
// tick (a few lines) and a flood (thousands a tick, most dropped).
// Run: build/bench/app/reader_text_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/core/reader_text.h"

namespace {

std::vector<std::string> sample_lines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; i++)
    lines.push_back("A giant rat bites you (" + std::to_string(i) +
                    ")! You feel a little weaker, caf\xe9 of the Sunny Clearing.");
  return lines;
}

// range(0): lines per tick. Bytes counted are the lines' bytes.
void BM_ReaderTick(benchmark::State& state) {
  const std::vector<std::string> lines = sample_lines();
  const int per_tick = int(state.range(0));
  pelk_reader_text reader;
  size_t next = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < per_tick; i++) {
      const std::string& l = lines[next++ % lines.size()];
      reader.add_line(l.data(), int(l.size()));
      bytes += int64_t(l.size());
    }
    benchmark::DoNotOptimize(reader.tick());
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() * per_tick);
}
BENCHMARK(BM_ReaderTick)->Arg(5)->Arg(500)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
