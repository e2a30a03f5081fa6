// Separator, alias expansion and the automation's commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/automation/automation.h"
#include "input/automation/command_text.h"

namespace {

// Only automation_changed is counted. The other callbacks do nothing because these tests read
// their results from return values and output parameters.
struct quiet_host : pelk_automation_host {
  void automation_command(const std::string&, bool) override {}
  void automation_sound(const std::string&) override {}
  void automation_message(const std::string&) override {}
  void automation_changed() override { ++changes; }
  int changes = 0;
};

// The brackets keep empty pieces visible: ";;x;;" split at ";;" shows as "[][x][]", which plain
// concatenation could not tell from a single "x".
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& p : v) s += "[" + p + "]";
  return s;
}

TEST(CommandSplit, SeparatorsAndDoubledLiterals) {
  // A doubled separator stands for one literal separator and is taken before a single one, from
  // left to right. In "say a;;;;;;b" the first four semicolons become a literal ";;" and the last
  // two split, giving "say a;;" and "b". An empty separator turns splitting off.
  struct row {
    const char* sep;
    const char* text;
    const char* pieces;
  } rows[] = {
      {"", "n;;e", "[n;;e]"},
      {";;", "n;;e;;s", "[n][e][s]"},
      {";;", "say a;;;;b", "[say a;;b]"},
      {";;", "say a;;;;;;b", "[say a;;][b]"},
      {";", "a;b;;c", "[a][b;c]"},
      {";;", ";;x;;", "[][x][]"},
      {"&", "plain", "[plain]"},
  };
  for (const row& r : rows) {
    std::vector<std::string> out;
    ASSERT_TRUE(pelk_split_commands(r.text, r.sep, 100, &out)) << r.text;
    EXPECT_EQ(joined(out), r.pieces) << r.sep << " " << r.text;
  }
  std::vector<std::string> out;
  // Three pieces against a limit of two must fail, not come back cut to two.
  EXPECT_FALSE(pelk_split_commands("a;b;c", ";", 2, &out));
}

TEST(AliasExpansion, Table) {
  quiet_host host;
  pelk_automation a(host);
  ASSERT_EQ(a.set_separator(";;"), "");
  ASSERT_EQ(a.aliases().set("gg", "get $1 from corpse"), "");
  // With "loot sword and shield", $* carries all three words into gg, whose $1 takes just "sword".
  // $$ yields one dollar sign, so $$5 ends as "$5", and $x stays as written because it names no
  // argument.
  ASSERT_EQ(a.aliases().set("loot", "gg gold;;gg $*;;say $$5 $x"), "");
  ASSERT_EQ(a.aliases().set("two", "say $2 then $1"), "");
  ASSERT_EQ(a.aliases().set("me", "me"), "");  // names itself: stops at the depth limit
  ASSERT_EQ(a.aliases().set("off", "never"), "");
  // The list keeps the order of adding, so the last index is "off", which was set just before.
  // Another alias added in between would be the one switched off.
  a.aliases().set_enabled(a.aliases().list().size() - 1, false);
  // Only the first word of a command is looked up, so "gold gg" stays as it is. Lines starting
  // with "//" are neither split nor expanded, which lets "//alias x a;;b" keep its separator for
  // the definition.
  struct row {
    const char* typed;
    const char* commands;
  } rows[] = {
      {"gg gold", "[get gold from corpse]"},
      {"gg", "[get  from corpse]"},
      {"gold gg", "[gold gg]"},
      {"loot sword and shield", "[get gold from corpse][get sword from corpse][say $5 $x]"},
      {"two a b c", "[say b then a]"},
      {"gg a;;north;;gg b", "[get a from corpse][north][get b from corpse]"},
      {"//echo gg x", "[//echo gg x]"},
      {"off x", "[off x]"},
      {"//alias x a;;b", "[//alias x a;;b]"},
      {"say one;;;;two", "[say one;;two]"},
  };
  for (const row& r : rows) {
    std::vector<std::string> out;
    std::string message;
    EXPECT_TRUE(a.typed_line(r.typed, &out, &message)) << r.typed << ": " << message;
    EXPECT_EQ(joined(out), r.commands) << r.typed;
  }
}

TEST(AliasExpansion, LimitsRefuseTheWholeLine) {
  quiet_host host;
  pelk_automation a(host);
  ASSERT_EQ(a.set_separator(";"), "");
  // Ten levels deep is fine; one more is refused, as is a loop.
  for (int i = 0; i < 11; ++i)
    ASSERT_EQ(a.aliases().set("l" + std::to_string(i), "l" + std::to_string(i + 1)), "");
  ASSERT_EQ(a.aliases().set("loop", "north;loop"), "");
  ASSERT_EQ(a.aliases().set("fan", "a;a;a;a;a;a;a;a;a;a"), "");
  // fan makes ten commands, so eleven of them make 110 and pass the limit of 100 while staying
  // only two levels deep.
  ASSERT_EQ(a.aliases().set("fan2", "fan;fan;fan;fan;fan;fan;fan;fan;fan;fan;fan"), "");
  // The chain ends at l11, which is no alias. Typing l1 expands l1 to l10, ten levels; l0 needs an
  // eleventh expansion, and the message names l10, the alias that could not be expanded.
  struct row {
    const char* typed;
    bool ok;
    const char* message_part;
  } rows[] = {
      {"l1", true, ""},
      {"l0", false, "deeper than 10 levels (alias \"l10\")"},
      {"loop", false, "deeper than 10 levels"},
      {"fan2", false, "more than 100 commands"},
  };
  for (const row& r : rows) {
    std::vector<std::string> out;
    std::string message;
    EXPECT_EQ(a.typed_line(r.typed, &out, &message), r.ok) << r.typed;
    // For the accepted row the part is empty and find returns 0, so this check has force only for
    // the refused rows.
    EXPECT_NE(message.find(r.message_part), std::string::npos) << r.typed << ": " << message;
    // A refusal leaves no partial output, even when earlier commands such as the "north" in loop
    // had already been expanded.
    if (!r.ok) {
      EXPECT_TRUE(out.empty());
      EXPECT_NE(message.find("nothing sent"), std::string::npos);
    }
  }
  // A hundred commands typed at once pass, one more does not.
  std::string hundred = "n";
  // The string starts with one command and the loop adds 99, making exactly 100.
  for (int i = 1; i < 100; ++i) hundred += ";n";
  std::vector<std::string> out;
  std::string message;
  EXPECT_TRUE(a.typed_line(hundred, &out, &message));
  EXPECT_EQ(out.size(), 100u);
  EXPECT_FALSE(a.typed_line(hundred + ";n", &out, &message));
  // Doubling $* at each level would grow without end: cut by the length.
  ASSERT_EQ(a.aliases().set("grow", "grow $* $* $* $*"), "");
  // The 100 characters grow to 403, then 1615, about fourfold each time. Ten permitted levels
  // would reach some 100 million, so the depth limit alone is not enough.
  EXPECT_FALSE(a.typed_line("grow " + std::string(100, 'x'), &out, &message));
}

TEST(AutomationCommands, Table) {
  quiet_host host;
  pelk_automation a(host);
  // The rows share one automation and run in order, each relying on what earlier rows left: the
  // second //unalias fails because the first removed gg, and the refused triggers take no number,
  // so trigger 2 does not exist.
  struct row {
    const char* typed;
    const char* reply_part;  // empty: not an automation command
  } rows[] = {
      {"//alias gg get $1 from corpse", "Alias \"gg\" set."},
      {"//alias gg", "gg = get $1 from corpse"},
      {"//aliases", "  gg = get $1 from corpse"},
      {"//alias //x y", "cannot be aliased"},
      {"//alias", "Usage: //alias NAME EXPANSION"},
      {"//unalias gg", "Alias \"gg\" removed."},
      {"//unalias gg", "No alias \"gg\"."},
      {"//aliases", "No aliases."},
      {"//trigger ^You are (\\w+) hungry => eat bread", "Trigger 1 added."},
      {"//trigger (unclosed => eat", "Invalid pattern: missing ): (unclosed"},
      {"//trigger x => color purple", "Unknown colour"},
      {"//trigger no arrow here", "Usage: //trigger PATTERN => ACTION"},
      {"//triggers", "  1: ^You are (\\w+) hungry => eat bread"},
      {"//untrigger 2", "No trigger \"2\"."},
      {"//untrigger 1", "Trigger 1 removed."},
      {"//separator ;;", "Command separator: ;;"},
      {"//separator a b", "without blanks"},
      {"//separator", "Command separator off."},
      {"//aliasx", ""},
      {"say //alias", ""},
  };
  for (const row& r : rows) {
    std::string reply;
    const int taken = a.run_command(r.typed, &reply);
    // A command that is refused or misused still counts as taken and returns 1; 0 means the line
    // is left for others to handle.
    EXPECT_EQ(taken, r.reply_part[0] ? 1 : 0) << r.typed;
    EXPECT_NE(reply.find(r.reply_part), std::string::npos) << r.typed << ": " << reply;
  }
  // The six are gg set and removed, trigger 1 added and removed, and the separator set and
  // switched off. Listings and refused commands report no change.
  EXPECT_EQ(host.changes, 6);
  EXPECT_EQ(a.separator(), "");
}

TEST(AutomationLimits, CountsAndLengths) {
  pelk_alias_table t;
  for (size_t i = 0; i < pelk_alias_table::max_aliases; ++i)
    ASSERT_EQ(t.set("a" + std::to_string(i), "x"), "");
  EXPECT_NE(t.set("one_more", "x"), "");
  // This works on a full table only because the loop already created a1. A length of 1000 is still
  // accepted, 1001 is not.
  EXPECT_EQ(t.set("a1", std::string(1000, 'y')), "");  // replacing is no new alias
  EXPECT_NE(t.set("a1", std::string(1001, 'y')), "");
  pelk_trigger_set s;
  for (size_t i = 0; i < pelk_trigger_set::max_triggers; ++i)
    ASSERT_EQ(s.add("w" + std::to_string(i), "x"), "");
  EXPECT_NE(s.add("one more", "x"), "");
  EXPECT_NE(pelk_trigger_set::check_pattern(std::string(1001, 'p')), "");
  EXPECT_EQ(pelk_trigger_set::check_pattern(std::string(1000, 'p')), "");
}

}  // namespace
