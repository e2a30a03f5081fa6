// The sound-pack updater's paths: the HTTP processor over a 100 MB body in
// memory (by length and by chunks), a real download over loopback from
// nginx, inflate-and-parse of a 100,000-line server list, and an update run
// of 1,000 small files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "net/file_updater.h"
#include "net/http_downloader.h"
#include "net/http_processor.h"
#include "net/remote_manifest.h"
#include "support/debug_log.h"
#include "tests/net/http_test_servers.h"
#include "tests/net/net_test_support.h"
#include "tests/net/updater_test_support.h"

namespace {

// Four benchmarks time the receiving side of the updater, from its parts to the whole: the HTTP
// processor alone, the list reader alone, one download and a complete update run. The two parts
// are fed prepared bytes from memory, read_piece at a time, so no socket takes part. The download
// and the update run share one nginx site, built by the first call of site(), and skip themselves
// if its setup failed. Each benchmark checks its outcome and reports a mismatch through
// SkipWithError, so lost data does not pass as speed.
constexpr size_t body_bytes = 100u << 20;
// The downloader hands the processor what one read returns.
constexpr size_t read_piece = 8192;

// user must point to an int64_t, as BM_ProcessorBody registers it; the cast is unchecked.
int count_bytes(pelk_http_data_processor_oline*, void* user, const char*, int length) {
  *static_cast<int64_t*>(user) += length;
  return 1;
}

const std::string& response(bool chunked) {
  // One slot per framing, filled on the first call and kept until exit, so the returned reference
  // stays valid. An empty string marks a slot not built yet.
  static std::string framed[2];
  std::string& r = framed[chunked];
  if (!r.empty()) return r;
  const std::string body(body_bytes, 'x');
  if (!chunked) {
    r = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_bytes) + "\r\n\r\n" + body;
    return r;
  }
  r = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Chunks of 16 KiB, as servers commonly write them.
  for (size_t at = 0; at < body.size(); at += 16384) {
    char line[24];
    // The size line is in hex: 16384 gives "4000". The body divides into exactly 6,400 such
    // chunks; the min matters only if body_bytes stops being a multiple of 16384.
    snprintf(line, sizeof line, "%zx\r\n", std::min<size_t>(16384, body.size() - at));
    r += line;
    r.append(body, at, 16384);
    r += "\r\n";
  }
  r += "0\r\n\r\n";
  return r;
}

void BM_ProcessorBody(benchmark::State& state) {
  const std::string& input = response(state.range(0) != 0);
  static char read_buffer[read_piece];
  for (auto _ : state) {
    pelk_http_data_processor_oline p;
    int64_t received = 0;
    p.set_user_data(&received);
    p.set_callback_content_data_received(count_bytes);
    p.request_connection_close();
    p.start_http_GET("bench.test", "/big");
    char sink[512];
    while (p.get_outgoing_data(sink, sizeof sink) > 0) {
    }
    // Each piece is first copied into a read buffer, as a socket read
    // would put it there; the processor hands body bytes on without
    // touching them one by one.
    for (size_t at = 0; at < input.size(); at += read_piece) {
      // With Content-Length framing the header takes 46 bytes, so the input is 12,800 full pieces
      // and a last one of 46 bytes.
      const size_t n = std::min(read_piece, input.size() - at);
      memcpy(read_buffer, input.data() + at, n);
      p.feed_incoming_data(read_buffer, (int)n);
    }
    // The count must equal the body alone, so header or chunk framing bytes leaking into the
    // callback would fail here too.
    if (received != (int64_t)body_bytes || !p.is_response_complete())
      state.SkipWithError("body lost");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body_bytes);
}
BENCHMARK(BM_ProcessorBody)->Arg(0)->Arg(1)->ArgName("chunked")->Unit(benchmark::kMillisecond);

// nginx with a site for the download and update benchmarks, made once.
struct bench_site {
  // Declared first and so destroyed last, after the server whose files lie inside it.
  temp_dir dir;
  pack_site site;
  nginx_server server;
  bool ok = false;
  bench_site() {
    debug_level = 0;
    site.www = dir.file("www");
    for (int i = 0; i < 1000; i++) {
      site.files["pack/sound" + std::to_string(i) + ".ogg"] =
          std::string(2048, (char)('a' + i % 26));
    }
    ok = site.publish();
    write_bytes(site.www + "/big.bin", std::string(body_bytes, 'b'));
    ok = ok && server.start(dir.file("nginx"), site.www);
  }
};

bench_site& site() {
  // Built on the first call, so a run filtered to the in-memory cases never starts nginx. Both
  // callers get it before their timed loops.
  static bench_site s;
  return s;
}

int discard(void*, const char*, int) { return 1; }

void BM_DownloadLoopback(benchmark::State& state) {
  bench_site& s = site();
  if (!s.ok) {
    state.SkipWithError("nginx unavailable");
    return;
  }
  const bool to_file = state.range(0) != 0;
  const std::string dest = s.dir.file("big.out");
  for (auto _ : state) {
    pelk_http_downloader d;
    if (!to_file) d.set_data_callback(discard, nullptr);
    d.set_connection("127.0.0.1", s.server.port(), 0);
    int ok = to_file ? d.download("localhost", "/big.bin", dest.c_str())
                     : d.download("localhost", "/big.bin");
    if (!ok) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)body_bytes);
}
// Real time is used because this process's CPU time would leave out nginx's work and the waiting
// on the socket.
BENCHMARK(BM_DownloadLoopback)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("to_file")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RemoteListInflateAndParse(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 100000; i++) {
    char line[128];
    // The largest product, 99,999 * 7919 = 791,892,081, still fits an int. Areas hold 100 sounds
    // each: i = 250 gives sounds/area2/sound250.ogg.
    snprintf(line, sizeof line, "%08x%032x %10d sounds/area%d/sound%d.ogg\n", i, i * 7919, 1000 + i,
             i / 100, i);
    text += line;
  }
  const std::string compressed = gzip_text(text);
  for (auto _ : state) {
    http_fetch_remote_manifest_data list;
    list.start();
    for (size_t at = 0; at < compressed.size(); at += read_piece) {
      list.feed(compressed.data() + at, (int)std::min(read_piece, compressed.size() - at));
    }
    if (!list.finish() || list.count() != 100000) state.SkipWithError("list lost");
  }
  state.SetItemsProcessed((int64_t)state.iterations() * 100000);
  // Throughput is counted in inflated text, not in the compressed bytes fed.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_RemoteListInflateAndParse)->Unit(benchmark::kMillisecond);

void BM_UpdateRunOf1000Files(benchmark::State& state) {
  bench_site& s = site();
  if (!s.ok) {
    state.SkipWithError("nginx unavailable");
    return;
  }
  // Each round updates a fresh folder: all 1,000 files are fetched.
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dest = s.dir.file(("update" + std::to_string(round++)).c_str());
    state.ResumeTiming();
    fenu_file_updater u;
    u.set_port(s.server.port());
    u.set_destination_path(dest.c_str());
    u.set_temporary_file((dest + "/tmp/update.tmp").c_str());
    u.load_manifest((dest + "/update_manifest.lst").c_str());
    if (u.run_update("127.0.0.1", "/soundpack", "file_manifest_audio.txt.gz") != 0 ||
        u.get_files_updated() != 1000) {
      state.SkipWithError("update failed");
    }
    state.PauseTiming();
    std::error_code ec;
    // The error_code form does not throw. A folder left behind cannot spoil the next round,
    // because round++ gives that one a new name.
    std::filesystem::remove_all(dest, ec);
    state.ResumeTiming();
  }
  state.SetItemsProcessed((int64_t)state.iterations() * 1000);
}
BENCHMARK(BM_UpdateRunOf1000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
