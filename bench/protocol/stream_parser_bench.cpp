// Throughput of the inbound stream parser: recorded server sessions and a
// generated stream of coloured game text with tagged records, fed in reads
// of 10,000 bytes as the connection does. Reported as bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "protocol/game_session.h"
#include "protocol/stream_parser.h"
#include "support/debug_log.h"

namespace {

// Adds up what the parser delivers. The counters are not reset between iterations, so they grow
// over a whole run.
struct null_sink : pelk_stream_sink {
  long long text_bytes = 0;
  int records = 0;
  void stream_text(const char*, int length) override { text_bytes += length; }
  void stream_password_mode(int) override {}
  void stream_bell() override {}
  void stream_record(const char*, const char*, int) override { ++records; }
};

// Returns an empty string when the file cannot be opened, so one absent recording just shortens
// the corpus. run_parser reports an error only if nothing at all was read.
std::string read_file(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

std::string corpus() {
  // The environment variable takes precedence over the compiled-in default. The corpus is looked
  // up beside the chosen directory, not inside it.
  const char* env = getenv("VH_SOURCE_DIR");
  std::string dir = std::string(env ? env : VH_SOURCE_DIR_DEFAULT) + "/../shared/corpus/mud/";
  std::string all;
  // The sessions are joined in this order into one stream, so a single read can hold the end of
  // one recording and the start of the next.
  for (const char* name : {"tbamud-zone-tour-xterm256-mxp.bin", "tbamud-session-xterm256-mxp.bin",
                           "tbamud-session-basic-telnet.bin", "smaugfuss-session-ansi.bin"})
    all += read_file(dir + name);
  return all;
}

// About 1 MB of what this game sends: coloured room and combat text, a
// vitals record after every prompt, a map record now and then.
std::string generated() {
  std::string s;
  unsigned seed = 12345;
  // Unsigned arithmetic wraps, and the seed is fixed, so the same bytes come out on each run and
  // timings stay comparable.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // The size is tested only between blocks, so the text ends slightly above 1,000,000 bytes but
  // always after a complete prompt, not inside a record.
  while (s.size() < 1000000) {
    s += "\x1b[1;33mThe Dusty Crossroads\x1b[0;37m\n";
    s += "A weathered signpost leans at the meeting of four roads; wagon ruts run deep\n"
         "into the mud toward the town gate to the north.\n";
    s += "\x1b[0;36mExits: north east south west\x1b[0m\n";
    // The doubled semicolon puts the character that delimits tagged records into ordinary text, so
    // the parser also meets it outside a record.
    for (int i = 0; i < 4; ++i)
      s += "\x1b[1;31mThe goblin hits you " + std::to_string(next() % 20) +
           " times;; you reel.\x1b[0m\n";
    s += ";shp;" + std::to_string(next() % 500) + " 500 120 120 80 80;ehp;";
    s += ";sdirs;on AK;edirs;";
    if (next() % 8 == 0) {
      s += ";smap;";
      for (int r = 0; r < 11; ++r) s += "@@@A@@B@@@CC@@@A@@@\n";
      s += ";emap;";
    }
    s += "\x1b[0;32m<500hp 120m 80mv>\x1b[0m ";
  }
  return s;
}

// Parser and sink are set up outside the timed loop and live through all iterations, so state left
// at the end of one pass carries into the next.
void run_parser(benchmark::State& state, const std::string& input) {
  // With no input the loop would time passes that read nothing. SkipWithError does not leave the
  // function, hence the return.
  if (input.empty()) {
    state.SkipWithError("no input (corpus missing)");
    return;
  }
  // This is a global and is not restored afterwards. Zero keeps debug output from being part of
  // the measured time.
  debug_level = 0;
  pelk_stream_parser parser;
  null_sink sink;
  for (auto _ : state) {
    for (size_t p = 0; p < input.size(); p += 10000) {
      // The last read takes the remainder: 25,000 bytes go in as 10,000, 10,000 and 5,000. The
      // subtraction cannot wrap because p is below the size here.
      int n = static_cast<int>(input.size() - p < 10000 ? input.size() - p : 10000);
      parser.process_socket_data(input.data() + p, n, sink);
    }
    benchmark::DoNotOptimize(sink.text_bytes);
  }
  // One iteration feeds the whole input once, so the total is iterations times its size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
}

void BM_ParseRecordedSessions(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count; the
  // static reads the files only on the first call.
  static const std::string input = corpus();
  run_parser(state, input);
}
BENCHMARK(BM_ParseRecordedSessions);

void BM_ParseGeneratedGameOutput(benchmark::State& state) {
  static const std::string input = generated();
  run_parser(state, input);
}
BENCHMARK(BM_ParseGeneratedGameOutput);

// The whole inbound path of the session: parser, routing of text, the
// dispatcher with registered handlers, against displays that do nothing.
struct null_display : pelk_text_target {
  long long bytes = 0;
  void display_ansi_text(const char*, int length) override { bytes += length; }
  void add_text(const char*) override {}
  void set_text_style(int, int) override {}
  void reset_colors() override {}
  void refresh() override {}
};
struct null_host : pelk_protocol_host {
  null_display main;
  pelk_text_target& main_display() override { return main; }
  int get_setting(kx_setting) override { return 0; }
  const char* client_identifier() override { return "DFLT"; }
};
// A link that stays unconnected and fails its reads and writes. The benchmark passes its bytes
// straight to process_socket_data instead.
struct idle_link : pelk_game_link {
  const char* host_name() override { return "bench"; }
  int default_port() override { return 3102; }
  int lookup() override { return 0; }
  int connect(int, int) override { return -1; }
  int get_state() override { return PELK_SOCKET_UNCONNECTED; }
  int read(char*, int) override { return -1; }
  int write(const char*, int) override { return -1; }
  void close() override {}
  int read_error() override { return 0; }
};

void BM_SessionInboundPath(benchmark::State& state) {
  static const std::string input = generated();
  debug_level = 0;
  null_host host;
  idle_link link;
  // Host and link are declared before the session, so they are destroyed after it and the session
  // can refer to them throughout its life.
  pelk_game_session session(host, &link);
  int hp = 0, maps = 0;
  session.dispatcher().register_tag("hp", [&](const char*, const char*, int) { ++hp; });
  session.dispatcher().register_tag("map", [&](const char*, const char*, int) { ++maps; });
  for (auto _ : state) {
    for (size_t p = 0; p < input.size(); p += 10000) {
      int n = static_cast<int>(input.size() - p < 10000 ? input.size() - p : 10000);
      session.process_socket_data(input.data() + p, n);
    }
    benchmark::DoNotOptimize(host.main.bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
}
BENCHMARK(BM_SessionInboundPath);

}  // namespace

BENCHMARK_MAIN();
