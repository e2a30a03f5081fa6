// Server lines through the trigger set, checked against each pattern run
// alone: the lines up to the first empty one are patterns (those RE2
// refuses are left out), the rest are lines of server text. The set's
// string filter and its shortcuts must find exactly the triggers, in their
// order, and the groups that the patterns find one by one.
#include "input/automation/trigger_set.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_logs();
  if (size > 20000) return 0;
  const std::vector<std::string> lines = fuzz::lines_of(data, size);
  RE2::Options o;
  o.set_log_errors(false);
  o.set_encoding(RE2::Options::EncodingLatin1);
  pelk_trigger_set set;
  std::vector<std::unique_ptr<RE2>> alone;
  size_t i = 0;
  for (; i < lines.size() && !lines[i].empty() && alone.size() < 40; ++i) {
    if (!set.add(lines[i], "x").empty()) continue;
    alone.push_back(std::make_unique<RE2>(lines[i], o));
  }
  // Every third trigger off and on again, so the set is built anew.
  for (size_t t = 0; t < alone.size(); t += 3) set.set_enabled(t, false);
  for (size_t t = 0; t < alone.size(); t += 3) set.set_enabled(t, true);
  pelk_trigger_match m[64];
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int n = set.scan(line.data(), line.size(), m, 64);
    int k = 0;
    for (size_t t = 0; t < alone.size(); ++t) {
      re2::StringPiece g[10];
      const int want = std::min(alone[t]->NumberOfCapturingGroups() + 1, 10);
      if (!alone[t]->Match(line, 0, line.size(), RE2::UNANCHORED, g, want)) continue;
      if (k == n || m[k].trigger != (int)t) abort();
      for (int j = 0; j < want; ++j) {
        const int begin = g[j].data() ? (int)(g[j].data() - line.data()) : -1;
        const int end = g[j].data() ? begin + (int)g[j].size() : -1;
        if (m[k].begin[j] != begin || m[k].end[j] != end) abort();
      }
      ++k;
    }
    if (k != n) abort();
  }
  return 0;
}
