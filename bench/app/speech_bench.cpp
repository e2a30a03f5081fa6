// The speech queue under a flood: lines of game text arriving while the
// service is busy with the first, as when a server floods the client with
// speech on. Each line is cleaned, kept among the last ten and queued, the
// oldest waiting line giving way; the cost per byte is what speech adds to
// the display's line tap.
// Run: build/bench/app/speech_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/core/speech_queue.h"

namespace {

struct busy_engine : pelk_speech_engine {
  bool ready() override { return true; }
  bool say(const char*) override { return true; }
  void cancel() override {}
};

void BM_SpeechQueueFlood(benchmark::State& state) {
  const size_t length = size_t(state.range(0));
  std::vector<std::string> lines;
  for (int i = 0; i < 64; ++i) {
    std::string line = "  The orc hits you (" + std::to_string(i) + ") very hard. ";
    while (line.size() < length) line += "The blow lands \xe9 hard, ";
    line.resize(length);
    lines.push_back(line);
  }
  busy_engine engine;
  pelk_speech_queue queue(engine);
  size_t i = 0;
  for (auto _ : state) {
    const std::string& line = lines[i++ % lines.size()];
    queue.add_line(line.data(), int(line.size()));
  }
  benchmark::DoNotOptimize(queue.skipped());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}
BENCHMARK(BM_SpeechQueueFlood)->Arg(80)->Arg(1024)->Arg(16384);

}  // namespace

BENCHMARK_MAIN();
