// Typed lines through the separator and the aliases, and server text
// through triggers and the stage in front of the display. The first input
// line is the separator, the next lines up to an empty one define aliases
// ("NAME EXPANSION") or, starting with "~", triggers ("~PATTERN => ACTION");
// the rest is typed, line by line, then fed to the stage as server text.
// Checked: the limits (at most 100 commands of at most 10,000 bytes; server
// text never makes a client command) and that the stage shows no more than
// what came in and its own colour codes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "input/automation/automation.h"
#include "input/automation/command_text.h"
#include "input/automation/trigger_stage.h"

namespace {

struct host : pelk_automation_host {
  void automation_command(const std::string& line, bool client) override {
    if (!client && pelk_is_client_command(line)) abort();
    if (line.size() > 10000) abort();
  }
  void automation_sound(const std::string&) override {}
  void automation_message(const std::string&) override {}
};

struct sink : pelk_stage_sink {
  void stage_show(const char*, int length) override { shown += length; }
  void stage_hidden(const char*, int length) override {
    if (length > pelk_trigger_stage::max_line) abort();
  }
  long shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_logs();
  if (size > 20000) return 0;
  const std::vector<std::string> lines = fuzz::lines_of(data, size);
  host h;
  pelk_automation a(h);
  size_t i = 0;
  a.set_separator(lines[i++]);
  for (; i < lines.size() && !lines[i].empty() && i < 40; ++i) {
    const std::string& l = lines[i];
    if (l[0] == '~') {
      const size_t arrow = l.find(" => ");
      if (arrow != std::string::npos) a.add_trigger(l.substr(1, arrow - 1), l.substr(arrow + 4));
    } else {
      const size_t blank = l.find(' ');
      a.aliases().set(l.substr(0, blank), blank == std::string::npos ? "" : l.substr(blank + 1));
    }
  }
  std::string server;
  for (; i < lines.size(); ++i) {
    std::vector<std::string> out;
    std::string message;
    if (a.typed_line(lines[i], &out, &message)) {
      if (out.size() > pelk_automation::max_commands) abort();
      for (const std::string& c : out)
        if (c.size() > 10000) abort();
    } else if (!out.empty() || message.empty()) {
      abort();
    }
    server += lines[i] + "\n";
  }
  sink s;
  pelk_trigger_stage stage(a, s);
  // Split where the input says, as reads of the connection would.
  for (size_t at = 0; at < server.size(); at += 1 + (unsigned char)server[at] % 64)
    stage.text(server.data() + at,
               (int)std::min<size_t>(1 + (unsigned char)server[at] % 64, server.size() - at));
  stage.flush();
  // Each span adds at most 32 bytes of codes; each line a restore.
  const long lines_in = (long)lines.size() + 1;
  if (s.shown > (long)server.size() + lines_in * (pelk_line_verdict::max_spans * 32 + 16)) abort();
  return 0;
}
