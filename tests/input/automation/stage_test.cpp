// The stage in front of the display: lines held until their newline,
// prompts flushed, colours and gags in the raw stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "automation_test_host.h"
#include "input/automation/automation.h"
#include "input/automation/trigger_stage.h"

namespace {

struct sink : pelk_stage_sink {
  void stage_show(const char* text, int length) override { shown.append(text, (size_t)length); }
  void stage_hidden(const char* text, int length) override {
    hidden += std::string(text, (size_t)length) + "|";
  }
  std::string shown, hidden;
};

struct fixture {
  recording_host host;
  pelk_automation automation{host};
  sink out;
  pelk_trigger_stage stage{automation, out};
};

TEST(TriggerStage, ColoursAndGagsTheRawStream) {
  struct row {
    const char* action;
    const char* in;
    const char* shown;
  } rows[] = {
      // Untouched lines pass byte for byte, codes included.
      {"gag", "\x1b[32mplain\r\n", "\x1b[32mplain\r\n"},
      // The gagged line goes; the colour it set still holds afterwards.
      {"gag", "a\n\x1b[31mhit\x1b[33m me\nb\n", "a\n\x1b[0m\x1b[33mb\n"},
      {"color cyan", "You hit it.\n", "You \x1b[22m\x1b[36mhit\x1b[0m it.\n"},
      // Inside the span the server's codes are followed, not shown.
      {"color bright red", "\x1b[32mx h\x1b[34mit y\n",
       "\x1b[32mx \x1b[1m\x1b[31mhit\x1b[0m\x1b[34m y\n"},
      {"color line blue", "\x1b[1mhit\x1b[0m\n",
       "\x1b[1m\x1b[22m\x1b[34mhit\x1b[0m\x1b[1m\x1b[0m\n"},
  };
  for (const row& r : rows) {
    // Whole, and cut in two at every byte (inside the colour codes too).
    const int length = (int)strlen(r.in);
    for (int cut = length; cut >= 1; --cut) {
      fixture f;
      ASSERT_EQ(f.automation.add_trigger("hit", r.action), "");
      f.stage.text(r.in, cut);
      f.stage.text(r.in + cut, length - cut);
      f.stage.flush();
      EXPECT_EQ(f.out.shown, r.shown) << r.action << " / " << r.in << " cut at " << cut;
    }
  }
}

TEST(TriggerStage, JudgesTheTextAsTheDisplayReadsIt) {
  // Long plain runs with control, DEL and high bytes at every offset: high
  // bytes are judged as '.', DEL and control bytes (but tab) not at all.
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  for (size_t at = 0; at <= plain.size(); ++at) {
    for (const char odd : {'\x7f', '\xff', '\x80', '\x01', '\t'}) {
      fixture f;
      std::string judged = plain;
      if (odd == '\xff' || odd == '\x80') judged.insert(at, "\\.");
      else if (odd == '\t') judged.insert(at, "\\t");
      ASSERT_EQ(f.automation.add_trigger("^" + judged + "$", "gag"), "");
      std::string in = plain;
      in.insert(at, 1, odd);
      in += "\n";
      f.stage.text(in.data(), (int)in.size());
      EXPECT_EQ(f.out.shown, "") << at << " " << (int)(unsigned char)odd;
    }
  }
}

TEST(TriggerStage, ColoursTheMatchAfterOddBytesAtEveryOffset) {
  // The judged offsets count shown bytes only (not DEL or control bytes),
  // so the colour lands on the match whatever comes before it.
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  for (size_t at = 0; at <= plain.size(); ++at) {
    for (const char odd : {'\x7f', '\xff', '\x01', '\t'}) {
      fixture f;
      ASSERT_EQ(f.automation.add_trigger("hit", "color cyan"), "");
      std::string in = plain;
      in.insert(at, 1, odd);
      const std::string line = in + " a hit, hit\n";
      f.stage.text(line.data(), (int)line.size());
      EXPECT_EQ(f.out.shown, in + " a \x1b[22m\x1b[36mhit\x1b[0m, hit\n")
          << at << " " << (int)(unsigned char)odd;
    }
  }
}

TEST(TriggerStage, ColoursLinesLongerThanItsOutputBuffer) {
  const std::string text = std::string(6000, 'x') + " hit " + std::string(5000, 'y');
  struct row {
    const char* action;
    std::string shown;
  } rows[] = {
      {"color line blue", "\x1b[22m\x1b[34m" + text + "\x1b[0m\n"},
      {"color red",
       std::string(6000, 'x') + " \x1b[22m\x1b[31mhit\x1b[0m " + std::string(5000, 'y') + "\n"},
  };
  for (const row& r : rows) {
    fixture f;
    ASSERT_EQ(f.automation.add_trigger("hit", r.action), "");
    const std::string in = text + "\n";
    f.stage.text(in.data(), (int)in.size());
    EXPECT_EQ(f.out.shown, r.shown) << r.action;
  }
}

TEST(TriggerStage, LinesAcrossChunksPromptsAndHiddenReports) {
  fixture f;
  ASSERT_EQ(f.automation.set_separator(";;"), "");
  ASSERT_EQ(f.automation.add_trigger("^secret", "gag"), "");
  ASSERT_EQ(f.automation.add_trigger("^HP:", "color red;;x"), "");
  // A line in three pieces is held until its newline, then gagged whole.
  for (const char* piece : {"sec", "ret pla", "ns\nok\n"}) f.stage.text(piece, (int)strlen(piece));
  EXPECT_EQ(f.out.shown, "ok\n");
  EXPECT_EQ(f.out.hidden, "secret plans|");
  // A prompt shows when flushed; its end can no longer be gagged.
  f.stage.text("secret> ", 8);
  EXPECT_EQ(f.out.shown, "ok\n");
  f.stage.flush();
  EXPECT_EQ(f.out.shown, "ok\nsecret> ");
  f.stage.text("more\n", 5);
  EXPECT_EQ(f.out.shown, "ok\nsecret> more\n");
  // A clear drops what was held.
  f.stage.text("half", 4);
  f.stage.drop();
  f.stage.text("new\n", 4);
  EXPECT_EQ(f.out.shown, "ok\nsecret> more\nnew\n");
}

TEST(TriggerStage, ActionsRunAfterTheTextWentOn) {
  struct ordered : recording_host {
    sink* out = nullptr;
    void automation_command(const std::string& line, bool client) override {
      done.push_back("after [" + out->shown + "]: " + line);
      (void)client;
    }
  };
  ordered host;
  sink out;
  host.out = &out;
  pelk_automation automation(host);
  pelk_trigger_stage stage(automation, out);
  ASSERT_EQ(automation.add_trigger("^You are (\\w+) hungry", "eat bread"), "");
  const char* text = "You are very hungry.\nnext\n";
  stage.text(text, (int)strlen(text));
  ASSERT_EQ(host.done.size(), 1u);
  EXPECT_EQ(host.done[0], "after [You are very hungry.\nnext\n]: eat bread");
}

TEST(TriggerStage, OverlongLinesAreJudgedOnTheirStartAndPassThrough) {
  fixture f;
  ASSERT_EQ(f.automation.add_trigger("^a+$", "gag"), "");
  ASSERT_EQ(f.automation.add_trigger("^aaa", "ping"), "");
  std::string line(100000, 'a');
  line += "\n";
  for (size_t at = 0; at < line.size(); at += 10000)
    f.stage.text(line.data() + at, (int)std::min<size_t>(10000, line.size() - at));
  EXPECT_EQ(f.out.shown, line);
  EXPECT_EQ(f.host.done.size(), 1u);
}

}  // namespace
