// Saving a long scrollback: one million lines of game text (five colour
// runs each) exported as an HTML page and as plain text. The writer streams
// through its one fixed buffer, so the figure is bytes written per second
// and memory stays flat. The file goes to /dev/shm when there is one, so
// the disk does not set the pace. Run: build/bench/display/export_bench
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/display/game_text.h"
#include "display/ansi_display_core.h"
#include "display/log_export.h"

namespace {

std::string scratch_file(const char* name) {
  const char* base =
      access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
  return std::string(base) + "/vh-export-bench-" + std::to_string(getpid()) + "-" + name;
}

// The display holding a million lines, built once for both formats.
struct filled_display {
  pelk_text_buffer buffer;
  std::unique_ptr<pelk_ansi_display_core> display;
  filled_display() {
    pelk_glyph_metrics m{};
    for (int c = 32; c <= 126; c++) m.widths[c] = 7;
    m.height = 15;
    buffer.set_glyph_metrics(m);
    buffer.set_client_size(980, 700);
    display.reset(new pelk_ansi_display_core(&buffer));
    for (int part = 0; part < 100; part++) {
      const std::string text = make_game_text(10000);
      for (size_t at = 0; at < text.size(); at += 2560) {
        const size_t n = text.size() - at < 2560 ? text.size() - at : 2560;
        display->display_ansi_text(text.data() + at, (int)n);
      }
    }
  }
};

filled_display& display() {
  static filled_display d;
  return d;
}

void BM_ExportMillionLines(benchmark::State& state) {
  pelk_ansi_display_core& d = *display().display;
  const int format = (int)state.range(0);
  const std::string path =
      scratch_file(format == pelk_log_export::format_html ? "log.html" : "log.txt");
  long long bytes = 0;
  for (auto _ : state) {
    if (!d.export_log(path.c_str(), format)) {
      state.SkipWithError("export failed");
      break;
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0) bytes += st.st_size;
  }
  unlink(path.c_str());
  state.SetBytesProcessed(bytes);
  state.counters["lines"] = display().buffer.last_line();
  state.SetLabel(format == pelk_log_export::format_html ? "html" : "text");
}
BENCHMARK(BM_ExportMillionLines)
    ->Arg(pelk_log_export::format_html)
    ->Arg(pelk_log_export::format_text)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
