// The mixer's work for one 1024-frame output callback (23.2 ms of sound at
// 44100 Hz) with 0 to 64 sounds playing, and the decode of a sound at its
// first play, which happens on the main thread.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/ogg_decode.h"
#include "support/debug_log.h"

namespace {

// Every iteration is one callback's mixing (budget: 23.2 ms) plus the main thread's
// collection and top-up of finished playouts, so n sounds always play.
void BM_MixCallback(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  pelk_audio_mixer mixer;
  mixer.set_enabled(1);
  // Ten seconds of stereo noise, the longest sound the pack accepts.
  std::vector<uint8_t> pcm(1764000);
  uint32_t seed = 1;
  for (uint8_t& b : pcm) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24) / 8;
  pelk_playout_counter counter;
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    mixer.collect_finished();
    for (int i = counter.count; i < n; i++)
      mixer.add(new pelk_audio_playout_stereo_memory(pcm.data(), pcm.size(), &counter));
    mixer.mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  mixer.set_enabled(0);
  mixer.collect_finished();
}
BENCHMARK(BM_MixCallback)->Arg(0)->Arg(1)->Arg(3)->Arg(16)->Arg(64);

// A sound made with sox in a private folder; empty when sox failed.
std::string make_sound(const char* name, int channels, int seconds) {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/vh-audio-bench-XXXXXX";
    if (!mkdtemp(pattern)) return "";
    dir = pattern;
  }
  const std::string path = dir + "/" + name;
  const std::string cmd = "sox -n -r 44100 -c " + std::to_string(channels) + " " + path +
                          " synth " + std::to_string(seconds) + " pinknoise vol 0.4 2>/dev/null";
  return system(cmd.c_str()) == 0 ? path : "";
}

void decode(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("sox could not make the test sound");
    return;
  }
  debug_level = 0;
  for (auto _ : state) {
    pelk_ogg_decode_result result;
    if (pelk_ogg_decode_from_file_to_memory(path.c_str(), 1764000, &result) != PELK_OGG_OK) {
      state.SkipWithError("decode failed");
      return;
    }
    benchmark::DoNotOptimize(result.data);
    free(result.data);
  }
}

void BM_Decode1sMono(benchmark::State& state) {
  static const std::string path = make_sound("one_second_mono.ogg", 1, 1);
  decode(state, path);
}
BENCHMARK(BM_Decode1sMono)->Unit(benchmark::kMillisecond);

void BM_Decode10sStereo(benchmark::State& state) {
  static const std::string path = make_sound("ten_seconds_stereo.ogg", 2, 10);
  decode(state, path);
}
BENCHMARK(BM_Decode10sStereo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
