// The speech queue against a recording engine: each case is a short script
// of events and the exact sequence the engine was asked to say or cancel.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/core/speech_queue.h"

namespace {

struct recording_engine : pelk_speech_engine {
  bool is_ready = true;
  bool accepts = true;
  std::string log;
  bool ready() override { return is_ready; }
  bool say(const char* text) override {
    log += std::string(log.empty() ? "" : "|") + text;
    return accepts;
  }
  void cancel() override { log += std::string(log.empty() ? "" : "|") + "<cancel>"; }
};

// Words of a script: "l:TEXT" a line (underscores are blanks), "lN:K"
// K lines "N0".."N(K-1)", "done", "stop", "r:N" re-read, "t:MS" tick,
// "ready:0|1", "refuse".
void run(const std::string& script, pelk_speech_queue& q, recording_engine& e) {
  std::istringstream words(script);
  std::string w;
  while (words >> w) {
    if (w.rfind("l:", 0) == 0) {
      std::string text = w.substr(2);
      for (char& c : text)
        if (c == '_') c = ' ';
      q.add_line(text.data(), (int)text.size());
    } else if (w[0] == 'l' && w.find(':') != std::string::npos) {
      const std::string stem = w.substr(1, w.find(':') - 1);
      const int count = std::stoi(w.substr(w.find(':') + 1));
      for (int i = 0; i < count; ++i) {
        const std::string text = stem + std::to_string(i);
        q.add_line(text.data(), (int)text.size());
      }
    } else if (w == "done") {
      q.finished();
    } else if (w == "stop") {
      q.stop();
    } else if (w.rfind("r:", 0) == 0) {
      q.reread(std::stoi(w.substr(2)));
    } else if (w.rfind("t:", 0) == 0) {
      q.tick(std::stoll(w.substr(2)));
    } else if (w.rfind("ready:", 0) == 0) {
      e.is_ready = w[6] == '1';
      q.kick();
    } else if (w == "refuse") {
      e.accepts = false;
    } else {
      FAIL() << "unknown word " << w;
    }
  }
}

struct script_case {
  const char* name;
  const char* script;
  const char* said;
};

TEST(SpeechQueue, SaysLinesOneAtATimeAndSkipsFloods) {
  const script_case cases[] = {
      {"a line when idle is said at once", "l:hello", "hello"},
      {"the next waits for the end of the first", "l:one l:two l:three", "one"},
      {"each end brings the next", "l:one l:two l:three done done done l:four",
       "one|two|three|four"},
      {"blank ends are trimmed, blank lines dropped", "l:__a_b__ l:___ l: done l:c", "a b|c"},
      {"a flood keeps the newest lines and says how many went", "l:first lx:20 done done done",
       "first|... 4 lines skipped|x4|x5"},
      {"one line skipped is singular", "l:first lx:17 done done done",
       "first|... 1 line skipped|x1|x2"},
      {"stop cancels and empties the queue", "l:one l:two lx:30 stop done l:after",
       "one|<cancel>|after"},
      {"stop when silent cancels nothing", "stop l:a", "a"},
      {"re-read interrupts, then the queue goes on", "l:a l:b l:c r:3 done done",
       "a|<cancel>|a|b|c"},
      {"re-read of the latest when idle", "l:a done l:b done r:1", "a|b|b"},
      {"re-read past what is kept says nothing", "l:a done r:2", "a"},
      {"before the service is ready lines wait", "ready:0 l:a l:b ready:1 done", "a|b"},
      {"an overdue end counts as finished", "t:0 l:a l:b t:5000 t:10150", "a|b"},
      {"a refused line is not retried", "refuse l:a l:b", "a|b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording_engine e;
    pelk_speech_queue q(e);
    run(c.script, q, e);
    EXPECT_EQ(e.log, c.said);
  }
}

TEST(SpeechQueue, KeepsTheLastTenLinesAndCapsEach) {
  recording_engine e;
  pelk_speech_queue q(e);
  for (int i = 0; i < 12; ++i) {
    const std::string line = "line " + std::to_string(i);
    q.add_line(line.data(), (int)line.size());
  }
  EXPECT_EQ(q.recent_lines(), 10);
  EXPECT_STREQ(q.recent(1), "line 11");
  EXPECT_STREQ(q.recent(10), "line 2");
  EXPECT_EQ(q.recent(11), nullptr);
  EXPECT_EQ(q.recent(0), nullptr);
  // The cap holds however much the queue was asked to keep.
  EXPECT_EQ(q.pending(), 11);

  // The game's single-byte text reaches the service as UTF-8, control
  // bytes as blanks, and no line longer than the cap.
  const char odd[] = "caf\xe9\tbar";
  q.add_line(odd, (int)sizeof odd - 1);
  EXPECT_STREQ(q.recent(1), "caf\xc3\xa9 bar");
  const std::string huge(5000, 'z');
  q.add_line(huge.data(), (int)huge.size());
  EXPECT_EQ(std::string(q.recent(1)), std::string(pelk_speech_queue::max_text, 'z'));
  const std::string wide(3000, '\xe9');
  q.add_line(wide.data(), (int)wide.size());
  EXPECT_LE(std::string(q.recent(1)).size(), (size_t)pelk_speech_queue::max_text);
  EXPECT_EQ(std::string(q.recent(1)).size() % 2, 0u);  // no half character at the cut
}

}  // namespace
