// The session log: shown lines (generated game text, a colour change every
// 18 bytes or so, as the stream benchmark's) through the line tap into the
// log, as plain text and as HTML, written to a scratch folder under $TMPDIR
// (default /tmp). Bytes per second are shown text per CPU second of the
// benchmark's thread: the window's share. The writer thread formats and
// writes beside it; the wall-clock time also waits for it at each round's
// flush.
// Run: build/bench/app/session_log_bench
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/session_log.h"
#include "display/ansi_palette.h"

namespace {

struct quiet_host : pelk_session_log_host {
  void log_message(const char* text) override { fprintf(stderr, "%s\n", text); }
};

struct run {
  std::string text;
  uint32_t rgb;
};

// About 1 MB of lines: three words a colour in the palette's colours, one
// word in 32 with bytes to escape.
std::vector<run> make_runs() {
  const char* words[32] = {"sword",  "west",   "laughs", "merchant", "gate",  "tower", "ale",
                           "stands", "south",  "wide",   "river",    "bread", "cloak", "north",
                           "guard",  "walks",  "into",   "the",      "busy",  "light", "rain",
                           "coin",   "hill",   "near",   "shadow",   "smoke", "iron",  "quiet",
                           "tavern", "market", "rat",    "a <b> & c"};
  const int* palette = ansi_palette_table(PALETTE_DEFAULT);
  std::vector<run> runs;
  size_t bytes = 0;
  unsigned seed = 7;
  while (bytes < (1 << 20)) {
    seed = seed * 1103515245u + 12345u;
    std::string piece;
    for (int w = 0; w < 3; w++) {
      piece += words[(seed >> (6 + w * 5)) % 32];
      piece += ' ';
    }
    if ((seed >> 20) % 4 == 0) piece += "\n";
    bytes += piece.size();
    runs.push_back(run{piece, (uint32_t)palette[(seed >> 24) % 21]});
  }
  return runs;
}

int remove_entry(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }

void BM_SessionLog(benchmark::State& state) {
  const char* base = getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/vh-log-bench-XXXXXX";
  if (!mkdtemp(&dir[0])) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::vector<run> runs = make_runs();
  size_t bytes = 0;
  for (const run& r : runs) bytes += r.text.size();
  quiet_host host;
  pelk_log_clock clock;
  {
    pelk_session_log log(host, clock);
    log.set_folder(dir);
    log.configure(true, (int)state.range(0), "Bench");
    pelk_line_assembler tap;
    tap.add_listener(&log);
    for (auto _ : state) {
      for (const run& r : runs) tap.add(r.text.data(), (int)r.text.size(), r.rgb, 0, 1);
      log.flush();
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
  }
  nftw(dir.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}
BENCHMARK(BM_SessionLog)->Arg(pelk_session_log::format_text)->Arg(pelk_session_log::format_html);

}  // namespace

BENCHMARK_MAIN();
