// Triggers on server lines: one line through 200 triggers of the kind a
// player writes (literal words, and patterns with groups), and game text
// through the stage in front of the display with them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/display/game_text.h"
#include "input/automation/automation.h"
#include "input/automation/trigger_stage.h"

namespace {

// Counts the commands that triggers send, so a benchmark can report them; sounds and messages are
// dropped.
struct idle_host : pelk_automation_host {
  void automation_command(const std::string&, bool) override { ++commands; }
  void automation_sound(const std::string&) override {}
  void automation_message(const std::string&) override {}
  long commands = 0;
};

// Adds up the length of shown text and keeps none of it, so the display's cost stays out of the
// measurement.
struct null_sink : pelk_stage_sink {
  void stage_show(const char*, int length) override { bytes += length; }
  void stage_hidden(const char*, int) override {}
  long bytes = 0;
};

// 100 literal words and 100 patterns with groups; the first ten of each
// can match the benchmark's lines, the rest name other things.
void add_player_triggers(pelk_automation& a) {
  static const char* const words[] = {"goblin", "dragon", "troll",    "orc",    "rat",
                                      "wolf",   "bandit", "skeleton", "zombie", "spider"};
  // From 10 on the number is appended to the word: 23 gives "orc23", which none of the lines
  // contain.
  for (int i = 0; i < 100; ++i)
    a.add_trigger(i < 10 ? std::string(words[i]) : words[i % 10] + std::to_string(i), "look");
  static const char* const patterns[] = {
      "^(\\w+) tells you '(.*)'$", "^You are (\\w+) hungry",   "(\\w+) arrives from the (\\w+)",
      "You hit (\\w+) for (\\d+)", "^(\\w+) gossips: (.*)",    "<(\\d+)hp (\\d+)m (\\d+)mv>",
      "drops (a|an|the) (\\w+)",   "^The (\\w+) (dies|flees)", "(\\d+) gold coins",
      "^\\[(\\w+)\\] (\\w+): (.*)"};
  // Later patterns get a numbered prefix in the same way: 23 gives "zq23 You hit (\w+) for (\d+)".
  for (int i = 0; i < 100; ++i)
    a.add_trigger(
        i < 10 ? std::string(patterns[i]) : "zq" + std::to_string(i) + " " + patterns[i % 10],
        "say $1");
}

void BM_LineThrough200Triggers(benchmark::State& state) {
  idle_host host;
  pelk_automation a(host);
  add_player_triggers(a);
  // The lines differ in what they can set off: the first holds none of the ten plain words, the
  // second and fourth contain "rat", and the third fits the "tells you" pattern.
  const std::vector<std::string> lines = {
      "The Rusty Lantern tavern is warm and crowded; a fire crackles in the hearth.",
      "A giant rat scurries across the floor, its eyes gleaming in the dark.",
      "Bob tells you 'meet me at the south gate when the bell rings'",
      "You hit the rat for 12 points of damage. The rat squeals in pain!",
  };
  // One verdict is reused for all passes, so it must be reset before each line is judged.
  pelk_line_verdict v;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& l = lines[i++ % lines.size()];
    v.reset();
    a.judge_line(l.data(), (int)l.size(), true, &v);
    a.stage_text_done();
    benchmark::DoNotOptimize(v.span_count);
  }
  state.SetItemsProcessed((int64_t)state.iterations());
  // The division by iterations is done here, so the counter is an average: 300 commands over 400
  // lines would show 0.75.
  state.counters["commands_per_line"] =
      benchmark::Counter((double)host.commands / (double)state.iterations());
}
BENCHMARK(BM_LineThrough200Triggers)->Repetitions(5)->ReportAggregatesOnly(true);

// Argument 0 runs the stage without triggers and 1 with all 200; the difference is what the
// triggers cost.
void BM_GameTextThroughStage(benchmark::State& state) {
  idle_host host;
  pelk_automation a(host);
  if (state.range(0)) add_player_triggers(a);
  null_sink sink;
  // The stage is declared after the automation and the sink it is given, so it is destroyed before
  // them.
  pelk_trigger_stage stage(a, sink);
  const std::string text = make_game_text(12000);  // about 1 MB
  for (auto _ : state) {
    // Pieces are cut by size and not at line ends, so a line can be split between two calls; the
    // last piece may be shorter.
    for (size_t at = 0; at < text.size(); at += 10000)
      stage.text(text.data() + at, (int)std::min<size_t>(10000, text.size() - at));
    stage.flush();
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * text.size()));
}
BENCHMARK(BM_GameTextThroughStage)->Arg(0)->Arg(1);

}  // namespace
