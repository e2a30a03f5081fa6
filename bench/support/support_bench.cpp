// Throughput of the helpers that sit on per-line and per-file paths: word
// matching for commands and tags, the manifest's name index, the program
// text filter for pasted text, and the random generator.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/pointer_hash.h"
#include "support/random.h"
#include "support/strings.h"

namespace {

// One iteration scans all twelve words without stopping at a match, so the reported time is per
// table, not per comparison.
void BM_WordEqualsCommandTable(benchmark::State& state) {
  static const char* const commands[] = {"debuglevel", "debugfilename", "quit",  "exit",
                                         "restart",    "login",         "ping",  "debugfill",
                                         "channels",   "fontsize",      "theme", "palette"};
  // The first word equals the last table entry, and text follows it, so the line is longer than
  // the command it matches.
  const char* line = "palette 2 now";
  for (auto _ : state) {
    int hits = 0;
    for (const char* c : commands) hits += word_equals(c, line);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_WordEqualsCommandTable);

void BM_IsAbbrev(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(is_abbrev("resta now", "restart", 2));
}
BENCHMARK(BM_IsAbbrev);

struct entry {
  std::string name;
};
// Must give the same value as hash_key for the same name, or find would search the wrong place.
// Both hash the name's characters up to the terminator.
uint32_t hash_entry(const void* item) {
  return pelk_one_at_a_time_hash(static_cast<const entry*>(item)->name.c_str());
}
uint32_t hash_key(const void* key) {
  return pelk_one_at_a_time_hash(static_cast<const char*>(key));
}
// Compares the characters, not the pointers, so a key held in another buffer still matches.
int matches(const void* item, const void* key) {
  return static_cast<const entry*>(item)->name == static_cast<const char*>(key);
}

void BM_ManifestIndexFind(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Sized once and not resized later, because the table is given pointers to these elements and a
  // reallocation would leave them dangling.
  std::vector<entry> entries(static_cast<size_t>(n));
  VoidPointerHashTable table(hash_entry, hash_key, matches);
  for (int i = 0; i < n; i++) {
    // The name must be set before add, since the hash is computed from it. For i = 83 it is
    // "sounds/area3/effect83.ogg"; the effect number keeps names unique.
    entries[static_cast<size_t>(i)].name =
        "sounds/area" + std::to_string(i % 40) + "/effect" + std::to_string(i) + ".ogg";
    table.add(&entries[static_cast<size_t>(i)]);
  }
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.find(entries[static_cast<size_t>(i)].name.c_str()));
    // Walks through the names in turn, so each lookup is for a name that was added. This needs n
    // above zero.
    if (++i == n) i = 0;
  }
}
BENCHMARK(BM_ManifestIndexFind)->Arg(5000);

void BM_ToProgramText(benchmark::State& state) {
  std::string pasted;
  // Each block is 31 bytes, so 133 of them give 4,123. The literal is split before the 5 because a
  // hex escape would otherwise take that digit as its own.
  while (pasted.size() < 4096)
    pasted +=
        "say caf\xC3\xA9 \xE2\x82\xAC"
        "5 and plain words\n";
  // Kept outside the loop so that one output string serves all the iterations.
  std::string out;
  for (auto _ : state) {
    to_program_text(pasted.data(), pasted.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(pasted.size()));
}
BENCHMARK(BM_ToProgramText);

void BM_RandomNext(benchmark::State& state) {
  pelk_random r;
  for (auto _ : state) benchmark::DoNotOptimize(r.next());
}
BENCHMARK(BM_RandomNext);

}  // namespace
