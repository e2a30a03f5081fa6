// Triggers on lines of server text: matching, groups and actions.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "automation_test_host.h"
#include "input/automation/automation.h"
#include "input/automation/literal_filter.h"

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

// What each pattern alone makes of a line, as RE2 sees it: the triggers
// that match, each with the offsets of its groups.
std::string plain_matches(const std::vector<std::string>& patterns, const std::string& line) {
  RE2::Options o;
  o.set_log_errors(false);
  o.set_encoding(RE2::Options::EncodingLatin1);
  std::string out;
  for (size_t t = 0; t < patterns.size(); ++t) {
    const RE2 re(patterns[t], o);
    re2::StringPiece g[10];
    const int want = std::min(re.NumberOfCapturingGroups() + 1, 10);
    if (!re.Match(line, 0, line.size(), RE2::UNANCHORED, g, want)) continue;
    out += "#" + std::to_string(t);
    for (int k = 0; k < want; ++k)
      out += g[k].data() ? " " + std::to_string(g[k].data() - line.data()) + "+" +
                               std::to_string(g[k].size())
                         : " -";
  }
  return out;
}

std::string scanned_matches(pelk_trigger_set& s, const std::string& line) {
  pelk_trigger_match m[64];
  const int n = s.scan(line.data(), line.size(), m, 64);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "#" + std::to_string(m[i].trigger);
    const RE2 re(s.list()[(size_t)m[i].trigger].pattern);
    const int want = std::min(re.NumberOfCapturingGroups() + 1, 10);
    for (int k = 0; k < want; ++k)
      out += m[i].begin[k] >= 0 ? " " + std::to_string(m[i].begin[k]) + "+" +
                                      std::to_string(m[i].end[k] - m[i].begin[k])
                                : " -";
  }
  return out;
}

TEST(TriggerSet, TheStringFilterKeepsEveryMatch) {
  // Patterns a filter in front of the expressions could get wrong: case
  // folded or not, anchors, strings of the minimum length and below it,
  // none at all, alternatives, an "and" of two strings, bytes above 127,
  // and strings longer than the filter keeps.
  const std::vector<std::string> patterns = {
      "rat",
      "(?i)goblin (\\w+)",
      "^You hit (\\w+) for (\\d+)",
      "(dies|flees)$",
      "hp",
      "^\\[(\\w+)\\] (\\w+): (.*)",
      ".*",
      "a|bc",
      "caf\\xe9",
      "(?i)caf\\xe9 (\\w+)",
      "[A-C]bcd",
      "(?i)the (\\w+) arrives from the (north|south)",
      "averyveryverylongwordindeed (\\d+)",
      "Rat(s?)",
      "x{3}yz",
      "(?i)orc|troll",
      "zq1 (\\w+) whispers",
      "Rats! A",
      "ats! a",
  };
  pelk_trigger_set s;
  for (const std::string& p : patterns) ASSERT_EQ(s.add(p, "x"), "") << p;
  const std::vector<std::string> lines = {
      "",
      "ra",
      "A rat.",
      "a rat",
      "RAT",
      "Rats! A GOBLIN Smiles.",
      "You hit the goblin for 12 points.",
      "you hit the goblin for 12 points.",
      "The troll dies",
      "The troll dies.",
      "[Eve] Bob: hello hp",
      "caf\xe9 CAF\xc9 noir",
      "CAF\xe9 noir",
      "Abcd bbcd cbcd dbcd",
      "THE WOLF ARRIVES FROM THE NORTH",
      "averyveryverylongwordindeed 7 averyveryverylong 8",
      "xxxyz XXXYZ",
      "zq1 Al whispers",
      "Orcs and trolls",
  };
  for (const std::string& line : lines)
    EXPECT_EQ(scanned_matches(s, line), plain_matches(patterns, line)) << line;
}

TEST(TriggerSet, ManyCandidatesAndManyPatternsWithoutStrings) {
  // More candidates in a line than are tried one by one, and more patterns
  // needing no string than are tried without their small set.
  std::vector<std::string> patterns;
  for (int i = 0; i < 12; ++i) patterns.push_back("wolf" + std::string((size_t)(i % 3), 'f'));
  for (int i = 0; i < 6; ++i) patterns.push_back("^(\\w)" + std::to_string(i % 10));
  for (int i = 0; i < 6; ++i) patterns.push_back("wolf(\\w*) " + std::to_string(i));
  pelk_trigger_set s;
  for (const std::string& p : patterns) ASSERT_EQ(s.add(p, "x"), "") << p;
  ASSERT_TRUE(s.set_enabled(4, false));
  patterns[4] = "a^";  // a switched-off trigger matches nothing
  for (const std::string line :
       {"wolffff 3", "a1 wolf", "wolf 2 a3 wolff 4", "b", "wolf wolff wolfff wolf 5 q1 0"})
    EXPECT_EQ(scanned_matches(s, line), plain_matches(patterns, line)) << line;
}

TEST(LiteralFilter, FindsEveryStringOnceWhateverTheCase) {
  pelk_literal_filter f;
  EXPECT_EQ(f.add("ab"), -1);  // below the minimum length
  const int rat = f.add("rat");
  const int rats = f.add("rats");
  const int longer = f.add("abcdefghijklmnopqrstuvwxyz");
  const int cut = f.add("abcdefghijklmnopQRSTUV");  // the same once cut
  const int high = f.add("caf\xe9");
  EXPECT_EQ(cut, longer);
  EXPECT_EQ(f.size(), 4);
  struct row {
    const char* line;
    std::vector<int> found;
  } rows[] = {
      {"", {}},
      {"ra", {}},
      {"rat", {rat}},
      {"A RAT, rats and RaTs", {rat, rats}},
      {"xxABCDEFGHIJKLMNOPzz", {longer}},  // the cut string is enough
      {"ABCDEFGHIJKLMNO", {}},
      {"caf\xe9", {high}},
      {"CAF\xc9", {}},  // only ASCII letters fold
      {"ratrat", {rat}},
  };
  for (const row& r : rows) {
    std::vector<int> found;
    f.scan(r.line, strlen(r.line), &found);
    std::sort(found.begin(), found.end());
    std::vector<int> want = r.found;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want) << r.line;
    for (int id : want) EXPECT_TRUE(f.found(id)) << r.line;
  }
}

TEST(LiteralFilter, FindsAStringAtEveryPlaceOfLinesOfEveryLength) {
  // The scan takes sixteen or thirty-two positions a step and the end of
  // a line in one last block that overlaps the step before: a string at
  // any offset, in a line of any length, is found once, over fillers of
  // near misses.
  pelk_literal_filter f;
  const int rat = f.add("rat");
  const int zq = f.add("zq7 w");
  for (const std::string filler : {"-", "ra", "zq7 "}) {
    for (size_t length = 3; length <= 100; ++length) {
      for (size_t at = 0; at + 3 <= length; ++at) {
        std::string line;
        while (line.size() < length) line += filler;
        line.resize(length);
        line.replace(at, 3, "RaT");
        std::vector<int> found;
        f.scan(line.data(), line.size(), &found);
        std::vector<int> want = {rat};
        if (line.find("zq7 w") != std::string::npos) want.push_back(zq);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, want) << "\"" << line << "\"";
      }
    }
  }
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
