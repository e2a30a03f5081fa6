// The panels fed by the game's records: a flood of "hp", "group" and
// "skystate" records through the session's parser and dispatcher into the
// vitals display, group display, status bar and sky (records per second),
// a 20 ms tick of 50 records with the repaints they cause, and one repaint
// of each panel at its size in a 1280x768 frame.
//
// Run: build/bench/panels/status_panels_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "panels/glyph_set.h"
#include "panels/group_rows.h"
#include "panels/sky.h"
#include "panels/status_bar_core.h"
#include "panels/vitals.h"
#include "protocol/game_session.h"

namespace {

// A 1280x768 frame in the default layout: the group column is 164 wide,
// the strips right of it.
constexpr int strip_width = 1280 - 164;

const pelk_glyph_set& font() {
  static const pelk_glyph_set f = [] {
    pelk_glyph_set g;
    g.fill_block_glyphs(7, 15);
    return g;
  }();
  return f;
}

int half_below(int n) { return n / 2; }
float quarter() { return 0.25f; }

class null_display : public pelk_text_target {
 public:
  void display_ansi_text(const char*, int) override {}
  void add_text(const char*) override {}
  void set_text_style(int, int) override {}
  void reset_colors() override {}
  void refresh() override {}
};

class null_link : public pelk_game_link {
 public:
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

// The panels as the main window holds them, each with its repaint
// request, and the host that routes the records to them.
class panels_host : public pelk_protocol_host {
 public:
  panels_host() {
    vitals.set_switches(1, 1, 1);
    vitals.compute_layout(strip_width, 42, font());
    group.measure(font());
    bar.compute_layout(strip_width, 21, font());
    sky.generate_stars(half_below, quarter);
  }
  pelk_text_target& main_display() override { return display; }
  int get_setting(kx_setting) override { return 1; }
  const char* client_identifier() override { return "DFLTbench"; }
  void update_vitals(const char* p) override { vitals_dirty |= vitals.update_vitals(p); }
  void update_group(const char* p) override { group_dirty |= group.update(p); }
  void update_sky(const char* p) override {
    const pelk_sky_record r = pelk_status_bar_core::parse_sky(p);
    if (!r.valid) return;
    bar_dirty |= bar.set_time(r.time_text);
    sky_dirty |= sky.set_state(r.state);
  }

  // What the next paint events do.
  void paint() {
    if (vitals_dirty) vitals.paint(vitals_buffer, font(), 15, flash);
    if (group_dirty)
      group.paint(group_buffer, font(), PELK_GROUP_COLUMN, 1, 1, pelk_color(48, 48, 192));
    if (bar_dirty) bar.paint(bar_buffer, font(), true, lock, icons, 15, flash);
    if (sky_dirty) sky.paint(sky_buffer);
    paints += vitals_dirty + group_dirty + bar_dirty + sky_dirty;
    vitals_dirty = group_dirty = bar_dirty = sky_dirty = false;
  }

  null_display display;
  pelk_vitals vitals;
  pelk_group group;
  pelk_status_bar_core bar;
  pelk_sky sky;
  bool vitals_dirty = false, group_dirty = false, bar_dirty = false, sky_dirty = false;
  long paints = 0;
  pelk_flash_counter flash;
  pelk_bitmap vitals_buffer{strip_width, 42};
  pelk_bitmap group_buffer{160, 80};
  pelk_bitmap bar_buffer{strip_width, 21};
  pelk_bitmap sky_buffer{strip_width - 100 - 170, 19};
  pelk_bitmap lock{21, 21}, icon{17, 17};
  const pelk_bitmap* icons[5] = {&icon, &icon, &icon, &icon, &icon};
};

// n records on the wire: "hp", "group" and "skystate" in turn, each with
// values that move, so every record changes what is shown. Every per
// records make one string.
std::vector<std::string> record_stream(int n, int per = 1 << 30) {
  std::vector<std::string> out(1);
  char buf[256];
  for (int i = 0; i < n; i++) {
    switch (i % 3) {
      case 0:
        snprintf(buf, sizeof buf, ";shp;%d 120 %d 100 %d 100;ehp;", 1 + i % 120, i % 101,
                 (i / 3) % 101);
        break;
      case 1:
        snprintf(
            buf, sizeof buf,
            ";sgroup;%d 120 80 100 90 100 Streamer\n%d 110 40 60 80 100 Bryn\n%d 40 0 0 20 20 .wolf "
            "companion\n;egroup;",
            1 + i % 120, 1 + i % 110, 1 + i % 40);
        break;
      default:
        snprintf(buf, sizeof buf, ";sskystate;110 3 %d %d:%02d;eskystate;", i % 1440,
                 (i % 1440) / 60, i % 60);
        break;
    }
    if (i > 0 && i % per == 0) out.emplace_back();
    out.back() += buf;
  }
  return out;
}

// 100,000 records through parser, dispatcher and the panels' updates, no
// painting: the records per second the client can take in.
void BM_RecordFlood(benchmark::State& state) {
  const int n = 100000;
  const std::string wire = record_stream(n).front();
  for (auto _ : state) {
    panels_host host;
    null_link link;
    pelk_game_session session(host, &link);
    for (size_t at = 0; at < wire.size(); at += 10000) {
      const size_t len = std::min<size_t>(10000, wire.size() - at);
      session.process_socket_data(wire.data() + at, static_cast<int>(len));
    }
    benchmark::DoNotOptimize(host.vitals_dirty);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * int64_t(wire.size()));
}
BENCHMARK(BM_RecordFlood)->Unit(benchmark::kMillisecond);

// One 20 ms tick at 50 records a tick (2,500 records a second): the
// records, then the repaints of every panel they changed.
void BM_TickOf50Records(benchmark::State& state) {
  const std::vector<std::string> ticks = record_stream(50 * 60, 50);
  panels_host host;
  null_link link;
  pelk_game_session session(host, &link);
  size_t tick = 0;
  for (auto _ : state) {
    const std::string& wire = ticks[tick];
    session.process_socket_data(wire.data(), static_cast<int>(wire.size()));
    host.paint();
    tick = (tick + 1) % ticks.size();
  }
  state.counters["repaints_per_tick"] =
      benchmark::Counter(double(host.paints) / state.iterations());
}
BENCHMARK(BM_TickOf50Records)->Unit(benchmark::kMicrosecond);

// The same record twice: the second changes nothing and paints nothing.
void BM_UnchangedRecord(benchmark::State& state) {
  panels_host host;
  null_link link;
  pelk_game_session session(host, &link);
  const std::string wire = ";shp;60 120 80 100 90 100;ehp;";
  session.process_socket_data(wire.data(), static_cast<int>(wire.size()));
  host.paint();
  for (auto _ : state) {
    session.process_socket_data(wire.data(), static_cast<int>(wire.size()));
    host.paint();
  }
  if (host.paints != 1) state.SkipWithError("an unchanged record repainted");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnchangedRecord);

// One full repaint of each panel: at its size in a 1280x768 frame
// (argument 0) and filling the whole 1280x768 (argument 1).
void BM_RepaintVitals(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const int w = full ? 1280 : strip_width, h = full ? 768 : 42;
  pelk_vitals v;
  v.set_switches(1, 1, 1);
  v.update_vitals("60 120 80 100 90 100");
  v.update_enemy("45 a giant rat", 1, 1, 1);
  v.update_experience("250 900", 1);
  v.compute_layout(w, h, font());
  pelk_bitmap b(w, h);
  for (auto _ : state) v.paint(b, font(), 15, pelk_flash_counter());
}
BENCHMARK(BM_RepaintVitals)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RepaintGroup(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  pelk_group g;
  g.measure(font());
  std::string payload;
  for (int i = 0; i < (full ? 30 : 4); i++)
    payload += std::to_string(10 + i) + " 120 80 100 90 100 Member\n";
  g.update(payload.c_str());
  pelk_bitmap b(full ? 1280 : 160, full ? 768 : g.preferred_height());
  for (auto _ : state) g.paint(b, font(), PELK_GROUP_COLUMN, 1, 1, pelk_color(48, 48, 192));
}
BENCHMARK(BM_RepaintGroup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RepaintStatusBar(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const int w = full ? 1280 : strip_width, h = full ? 768 : 21;
  pelk_status_bar_core s;
  s.update_ping(230);
  s.set_time("12:00 pm");
  s.set_icons("11111");
  s.compute_layout(w, h, font());
  pelk_bitmap b(w, h), lock(21, 21), icon(17, 17);
  const pelk_bitmap* icons[5] = {&icon, &icon, &icon, &icon, &icon};
  for (auto _ : state) s.paint(b, font(), false, lock, icons, 15, pelk_flash_counter());
}
BENCHMARK(BM_RepaintStatusBar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RepaintSky(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  pelk_sky sky;
  sky.generate_stars(half_below, quarter);
  pelk_sky_state st;
  st.outdoors = st.visible = 1;
  st.minute = 1150;  // dusk: glow, stars, sun and moon all drawn
  sky.set_state(st);
  pelk_bitmap b(full ? 1280 : strip_width - 270, full ? 768 : 19);
  for (auto _ : state) sky.paint(b);
}
BENCHMARK(BM_RepaintSky)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One repaint of the vitals, group, status bar and sky strips at their
// sizes in a 1280x768 frame, on a screen of 1 or 2 device pixels per pixel
// (the argument): at 2 each is drawn at the device pixels.
void BM_RepaintStripsAtScale(benchmark::State& state) {
  const int scale = int(state.range(0));
  pelk_vitals v;
  v.set_switches(1, 1, 1);
  v.update_vitals("60 120 80 100 90 100");
  v.update_enemy("45 a giant rat", 1, 1, 1);
  v.update_experience("250 900", 1);
  v.compute_layout(strip_width, 42, font());
  pelk_group g;
  g.measure(font());
  g.update("95 110 40 60 80 100 Tester\n50 100 40 60 80 100 Bryn\n30 40 0 0 20 20 .wolf\n");
  pelk_status_bar_core s;
  s.update_ping(230);
  s.set_time("12:00 pm");
  s.set_icons("11111");
  s.compute_layout(strip_width, 21, font());
  pelk_sky sky;
  sky.generate_stars(half_below, quarter);
  pelk_sky_state st;
  st.outdoors = st.visible = 1;
  st.minute = 1150;
  sky.set_state(st);
  pelk_bitmap vitals(strip_width, 42, scale), group(160, g.preferred_height(), scale),
      bar(strip_width, 21, scale), sky_strip(strip_width - 270, 19, scale);
  const pelk_bitmap lock(21, 21), icon(17, 17);
  const pelk_bitmap* icons[5] = {&icon, &icon, &icon, &icon, &icon};
  for (auto _ : state) {
    v.paint(vitals, font(), 15, pelk_flash_counter());
    g.paint(group, font(), PELK_GROUP_COLUMN, 1, 1, pelk_color(48, 48, 192));
    s.paint(bar, font(), false, lock, icons, 15, pelk_flash_counter());
    sky.paint(sky_strip);
    benchmark::DoNotOptimize(bar.pixels());
  }
}
BENCHMARK(BM_RepaintStripsAtScale)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
