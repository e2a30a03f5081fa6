// The automation file: round trip, and what a damaged or hostile file gets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "automation_test_host.h"
#include "input/automation/automation.h"
#include "input/automation/automation_file.h"
#include "tests/support/test_dir.h"

namespace {

// The values are picked to break a careless writer or reader: markup characters, quotes, a doubled
// separator, blanks at both ends, and one disabled entry of each kind.
pelk_automation_data sample() {
  pelk_automation_data d;
  d.separator = ";;";
  d.aliases.push_back({"gg", "get $1 from corpse", true});
  d.aliases.push_back({"sp", "  say <b> & \"quoted\" ;;;; done  ", false});
  d.triggers.push_back({"^You are (\\w+) hungry", "eat bread", true});
  d.triggers.push_back({"<(\\d+)hp>", "color red;;sound misc/bell", false});
  return d;
}

bool same(const pelk_automation_data& a, const pelk_automation_data& b) {
  // Sizes are compared first so that the loops below cannot index past the end of a shorter list.
  // Entries are then compared by position, so a changed order counts as a difference.
  if (a.separator != b.separator || a.aliases.size() != b.aliases.size() ||
      a.triggers.size() != b.triggers.size())
    return false;
  for (size_t i = 0; i < a.aliases.size(); ++i)
    if (a.aliases[i].name != b.aliases[i].name ||
        a.aliases[i].expansion != b.aliases[i].expansion ||
        a.aliases[i].enabled != b.aliases[i].enabled)
      return false;
  for (size_t i = 0; i < a.triggers.size(); ++i)
    if (a.triggers[i].pattern != b.triggers[i].pattern ||
        a.triggers[i].action != b.triggers[i].action ||
        a.triggers[i].enabled != b.triggers[i].enabled)
      return false;
  return true;
}

TEST(AutomationFile, RoundTripsThroughTheDisk) {
  test_dir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir / "Aldric.auto.xml";
  std::string why;
  pelk_automation_data loaded;
  // This has to run before the save: a file that does not exist gives 0, which is distinct from 1
  // for a file that was read and -1 for one that was refused.
  EXPECT_EQ(pelk_load_automation_file(path, &loaded, &why), 0);
  ASSERT_TRUE(pelk_save_automation_file(path, sample(), &why)) << why;
  ASSERT_EQ(pelk_load_automation_file(path, &loaded, &why), 1) << why;
  EXPECT_TRUE(same(loaded, sample()));
  recording_host host;
  pelk_automation a(host);
  // Passing the loaded data through a live automation and back shows that assign and snapshot also
  // keep order, blanks and the enabled flags.
  ASSERT_EQ(a.assign(loaded), "");
  EXPECT_TRUE(same(a.snapshot(), sample()));
}

TEST(AutomationFile, DamagedOrHostileFilesAreRefusedWhole) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  std::string many_aliases = head + "<automation>\n";
  // The names a0 to a500 all differ, so these are 501 separate aliases, one past the limit.
  for (int i = 0; i < 501; ++i)
    many_aliases +=
        "<alias><name>a" + std::to_string(i) + "</name><expansion>x</expansion></alias>\n";
  many_aliases += "</automation>\n";
  struct row {
    std::string text;
    const char* why_part;  // from reading or, when it reads, from assigning
  } rows[] = {
      {"", "no XML header"},
      {"garbage\n<automation></automation>", "no XML header"},
      {head, "no <automation> element"},
      {head + "<automation><alias><name>x</name>", "ends inside"},
      {head + "<automation><bogus>1</bogus></automation>", "unknown element <bogus>"},
      {head + "<automation><alias><expansion>x</expansion></alias></automation>", "without a name"},
      {head + "<automation><alias><name>a</name><name><x>deep</x></name></alias></automation>",
       "Alias"},
      {head +
           "<automation><trigger><pattern>(bad</pattern><action>x</action></trigger></automation>",
       "Trigger 1: Invalid pattern"},
      {head + "<automation><trigger><pattern>ok</pattern><action>color mauve</action></trigger>"
              "</automation>",
       "Unknown colour"},
      {head + "<automation><alias><name>a</name><expansion>" + std::string(1001, 'x') +
           "</expansion></alias></automation>",
       "at most 1000"},
      {head + "<automation><alias><name>a</name><enabled>7</enabled></alias></automation>",
       "not 0 or 1"},
      {head + "<automation><alias><name>a\x01</name></alias></automation>", "cannot be read"},
      {head + "<automation><separator>a b</separator></automation>", "without blanks"},
      {many_aliases, "more than 500 aliases"},
  };
  // Every row gets a fresh automation already holding the sample, so a refusal has something to
  // preserve and no row can affect the next.
  for (const row& r : rows) {
    recording_host host;
    pelk_automation a(host);
    ASSERT_EQ(a.assign(sample()), "");
    pelk_automation_data d;
    std::string why;
    // A refusal can come from either step. If the reader fails, why keeps its reason; if it
    // succeeds, the result of assign replaces it. A file accepted by both leaves why empty, and
    // since no why_part is empty, the check below then fails.
    if (pelk_automation_from_xml(r.text.data(), r.text.size(), &d, &why)) why = a.assign(d);
    // Only the first 200 characters are printed, as the row with 501 aliases runs to many
    // thousands.
    EXPECT_NE(why.find(r.why_part), std::string::npos) << r.text.substr(0, 200) << ": " << why;
    // What was there before stays, unchanged.
    EXPECT_TRUE(same(a.snapshot(), sample())) << r.text.substr(0, 200);
  }
}

TEST(AutomationFile, OnlyRegularFilesAreRead) {
  test_dir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir / "x.auto.xml";
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // loader that simply opened the path could hang. The result must be -1, not the 0 of an absent
  // file.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  pelk_automation_data d;
  std::string why;
  EXPECT_EQ(pelk_load_automation_file(path, &d, &why), -1);
  EXPECT_EQ(why, "not a regular file");
}

}  // namespace
