// Chat flooding the channel window: every line framed as the server frames
// channel text (divert to a channel, the text, end of divert), appended to
// its channel's display and to "(all)", with the unread marks of the tabs.
// Next to it, the same lines into one display as the main window takes
// them. The display pools keep what they once held, so run each case in a
// process of its own:
//   for f in ChannelWindowChat/0 MainDisplayChat/0 ChannelWindowChat/1 MainDisplayChat/1
//   ChannelRouting; do build/bench/panels/channel_bench --benchmark_filter=$f; done
// Each line is stored twice, so twice the main display's time is the floor.
// On a busy machine the ratio of instructions is the steadier figure:
//   valgrind --tool=callgrind --toggle-collect='*BM_*' build/bench/panels/channel_bench
//     --benchmark_filter=ChannelWindowChat/0   (then MainDisplayChat/0)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/display/game_text.h"
#include "display/ansi_display_core.h"
#include "panels/channel_core.h"

namespace {

pelk_glyph_metrics cell_metrics() {
  pelk_glyph_metrics m{};
  for (int c = 32; c <= 126; c++) m.widths[c] = 7;
  m.height = 15;
  return m;
}

// A channel's display as the window has it, minus the window: the text
// buffer and the ANSI interpreter.
struct text_display {
  text_display() : display(&buffer) {
    buffer.set_glyph_metrics(cell_metrics());
    buffer.set_client_size(980, 200);
  }
  pelk_text_buffer buffer;
  pelk_ansi_display_core display;
};

class bench_view : public pelk_channel_view {
 public:
  void show_tab(bool) override {}
  void show_display(bool) override {}
  void place_tab(const pelk_rect&) override {}
  void place_display(const pelk_rect&) override {}
  void set_tab_state(int) override { tab_changes++; }
  void append_text(const char* text, int length) override {
    d.display.display_ansi_text(text, length);
  }
  void clear_text() override { d.display.clear(); }
  text_display d;
  int tab_changes = 0;
};

class bench_window : public pelk_channel_window_view {
 public:
  std::unique_ptr<pelk_channel_view> create_channel(const std::string&, bool) override {
    return std::make_unique<bench_view>();
  }
  void show_placeholder(bool) override {}
  void place_placeholder(const pelk_rect&, const pelk_rect&) override {}
  void show_page_button(bool) override {}
  void place_page_button(const pelk_rect&) override {}
  void set_page_button_down(bool) override {}
  void measure_probe(int* width, int* height) override {
    *width = 126;
    *height = 12;
  }
};

std::vector<std::string> chat_lines() {
  const std::string text = make_game_text(10000);  // about 1 MB
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

size_t total_bytes(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (const auto& l : lines) n += l.size();
  return n;
}

// Four channels taking turns, each line framed as the server frames it.
void chat_round(pelk_channel_logic& logic, const std::vector<std::string>& lines) {
  static const char* const channels[] = {"gossip", "newbie", "auction", "clan"};
  size_t i = 0;
  for (const auto& l : lines) {
    logic.divert_channel(channels[i++ & 3]);
    logic.display_socket_data(l.data(), int(l.size()));
    logic.clear_divert_channel();
  }
}

// Scrollbacks growing round after round (30 MB of chat in the end); state
// 1 clears the stored text between rounds, so storage is recycled.
void BM_ChannelWindowChat(benchmark::State& state) {
  const std::vector<std::string> lines = chat_lines();
  bench_window window;
  pelk_channel_logic logic(window);
  logic.layout(0, 0, 980, 200);
  logic.apply_visibility(true);
  for (auto _ : state) {
    chat_round(logic, lines);
    if (state.range(0)) {
      state.PauseTiming();
      logic.clear_channel_text();
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total_bytes(lines)));
}
BENCHMARK(BM_ChannelWindowChat)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);

// The same lines into one display, as the main window shows them.
void BM_MainDisplayChat(benchmark::State& state) {
  const std::vector<std::string> lines = chat_lines();
  text_display main;
  for (auto _ : state) {
    for (const auto& l : lines) main.display.display_ansi_text(l.data(), int(l.size()));
    if (state.range(0)) {
      state.PauseTiming();
      main.display.clear();
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total_bytes(lines)));
}
BENCHMARK(BM_MainDisplayChat)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);

// The window's own work alone: routing, tab marks, no text stored.
class routing_view : public pelk_channel_view {
 public:
  void show_tab(bool) override {}
  void show_display(bool) override {}
  void place_tab(const pelk_rect&) override {}
  void place_display(const pelk_rect&) override {}
  void set_tab_state(int) override {}
  void append_text(const char*, int length) override { bytes += length; }
  void clear_text() override {}
  long long bytes = 0;
};
class routing_window : public bench_window {
 public:
  std::unique_ptr<pelk_channel_view> create_channel(const std::string&, bool) override {
    return std::make_unique<routing_view>();
  }
};

void BM_ChannelRoutingOnly(benchmark::State& state) {
  const std::vector<std::string> lines = chat_lines();
  routing_window window;
  pelk_channel_logic logic(window);
  logic.layout(0, 0, 980, 200);
  logic.apply_visibility(true);
  for (auto _ : state) chat_round(logic, lines);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total_bytes(lines)));
  state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_ChannelRoutingOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
