// Triggers on lines of server text: matching, groups and actions.
#include <gtest/gtest.h>

#include <string>

#include "automation_test_host.h"
#include "input/automation/automation.h"

namespace {

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& p : v) s += "[" + p + "]";
  return s;
}

// Judges one line and runs what it queued.
std::string fire(pelk_automation& a, recording_host& host, const std::string& line,
                 pelk_line_verdict* v, bool can_change = true) {
  host.done.clear();
  v->reset();
  a.judge_line(line.data(), (int)line.size(), can_change, v);
  a.stage_text_done();
  return joined(host.done);
}

TEST(TriggerActions, Table) {
  recording_host host;
  pelk_automation a(host);
  ASSERT_EQ(a.set_separator(";;"), "");
  ASSERT_EQ(a.aliases().set("eatall", "eat $1;;drink water"), "");
  struct trig {
    const char* pattern;
    const char* action;
  } triggers[] = {
      {"^You are (\\w+) hungry", "eat bread"},
      {"(\\w+) arrives", "say hello $1;;sound misc/bell"},
      {"^Famine (\\w+)", "eatall $1"},
      {"tells you '(.*)'", "$1"},
      {"whispers '(.*)'", "reply $1;;//echo heard $1"},
      {"^spam", "gag"},
      {"gold", "color bright yellow"},
      {"^DANGER", "color line red;;flee"},
      {"^(\\w+) attacks you", "speak $1 attacks;;gag"},
  };
  for (const trig& t : triggers) ASSERT_EQ(a.add_trigger(t.pattern, t.action), "") << t.pattern;

  struct row {
    const char* line;
    const char* done;
    bool gag;
    int spans;
  } rows[] = {
      {"You are very hungry.", "[send eat bread]", false, 0},
      {"Nothing here.", "", false, 0},
      {"Bob arrives from the north.", "[send say hello Bob][sound misc/bell]", false, 0},
      {"Famine strikes", "[send eat strikes][send drink water]", false, 0},
      // Server text never becomes a client command, even through a group.
      {"Eve tells you '//quit'", "[message A trigger's command would start with \"//\"; not run.]",
       false, 0},
      {"Eve tells you 'north;;south'", "[send north;;south]", false, 0},
      {"Al whispers 'hi'", "[send reply hi][client //echo heard hi]", false, 0},
      {"spam spam", "", true, 0},
      {"a gold coin and gold dust", "", false, 1},
      {"DANGER: gold dragon", "[send flee]", false, 2},
      // Words to say, with the groups filled in; never sent to the game.
      {"Troll attacks you!", "[speak Troll attacks]", true, 0},
  };
  for (const row& r : rows) {
    pelk_line_verdict v;
    EXPECT_EQ(fire(a, host, r.line, &v), r.done) << r.line;
    EXPECT_EQ(v.gag, r.gag) << r.line;
    EXPECT_EQ(v.span_count, r.spans) << r.line;
  }
  // The span of a match, in its colour; spans never overlap (the earlier
  // trigger's colour stays, the line's colour takes what is left before it).
  pelk_line_verdict v;
  fire(a, host, "a gold coin", &v);
  ASSERT_EQ(v.span_count, 1);
  EXPECT_EQ(v.spans[0].begin, 2);
  EXPECT_EQ(v.spans[0].end, 6);
  EXPECT_EQ(v.spans[0].bright, 1);
  EXPECT_EQ(v.spans[0].color, 0x33);
  // A line already on the screen keeps its look; its commands still run.
  EXPECT_EQ(fire(a, host, "DANGER now", &v, false), "[send flee]");
  EXPECT_EQ(v.span_count, 0);
  fire(a, host, "spam", &v, false);
  EXPECT_FALSE(v.gag);
}

TEST(TriggerActions, MoreThanAHundredCommandsSendNothing) {
  recording_host host;
  pelk_automation a(host);
  ASSERT_EQ(a.set_separator(";"), "");
  std::string fifty = "x";
  for (int i = 1; i < 50; ++i) fifty += ";x";
  ASSERT_EQ(a.add_trigger("a", fifty), "");
  ASSERT_EQ(a.add_trigger("b", fifty), "");
  pelk_line_verdict v;
  EXPECT_EQ(host.done.size(), 0u);
  fire(a, host, "a b", &v);
  EXPECT_EQ(host.done.size(), 100u);
  ASSERT_EQ(a.add_trigger("c", "y"), "");
  EXPECT_EQ(fire(a, host, "a b c", &v),
            "[message Triggers made more than 100 commands for one line; nothing sent.]");
}

TEST(TriggerSet, OneScanFindsEveryTriggerInOrder) {
  pelk_trigger_set s;
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(s.add(i % 2 ? "w" + std::to_string(i) : "(\\d+) w" + std::to_string(i), "x"), "");
  ASSERT_TRUE(s.set_enabled(3, false));
  pelk_trigger_match m[8];
  const std::string line = "12 w2 w3 w5 w199";
  const int n = s.scan(line.data(), line.size(), m, 8);
  // "w1" and "w19" inside "w199", "12 w2" with its group, w3 is off, w5.
  ASSERT_EQ(n, 5);
  const int expected[] = {1, 2, 5, 19, 199};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m[i].trigger, expected[i]);
  EXPECT_EQ(std::string(line, (size_t)m[1].begin[1], (size_t)(m[1].end[1] - m[1].begin[1])), "12");
  EXPECT_EQ(m[4].begin[1], -1);
}

TEST(TriggerSet, PathologicalPatternOnALongLineStaysLinear) {
  // Patterns that make backtracking engines take exponential time, and
  // some that blow up an automaton, against 100,000 characters.
  pelk_trigger_set s;
  for (const char* p : {"(a+)+b", "(a|aa)*c", "(.*a){20}", "[a-q][^u-z]{13}x", "(x+x+)+y"})
    ASSERT_EQ(s.add(p, "x"), "") << p;
  const std::string line(100000, 'a');
  pelk_trigger_match m[8];
  // Only (.*a){20} matches; the scan ends (the test's own time limit
  // would catch a hang).
  EXPECT_EQ(s.scan(line.data(), line.size(), m, 8), 1);
}

TEST(TriggerSet, ThePlayersTestOfAPattern) {
  struct row {
    const char* pattern;
    const char* sample;
    const char* result;
  } rows[] = {
      {"^You are (\\w+) hungry", "You are very hungry.",
       "Matches: $0=\"You are very hungry\" $1=\"very\""},
      {"(a)|(b)", "b", "Matches: $0=\"b\" $1=(none) $2=\"b\""},
      {"goblin", "a troll", "No match."},
      {"(x", "x", "Invalid pattern: missing ): (x"},
  };
  for (const row& r : rows)
    EXPECT_EQ(pelk_trigger_set::describe_match(r.pattern, r.sample), r.result) << r.pattern;
}

}  // namespace
