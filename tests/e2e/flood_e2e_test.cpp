// A hostile server floods the real client, which runs with its address
// space limited to 1.2 GB: the client keeps running, releases its oldest
// lines instead of failing, still answers typing and shows the newest text.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "e2e_harness.h"

namespace {

// Pixels of the bright purple closing line in the default palette (ff40ff).
long bright_purple_pixels(const std::string& png) {
  std::string histogram;
  if (e2e::run_tool({"convert", png, "-format", "%c", "histogram:info:-"}, &histogram, 30000) != 0)
    return -1;
  long total = 0;
  std::istringstream in(histogram);
  std::string line;
  while (std::getline(in, line)) {
    long count = 0;
    int r = 0, g = 0, b = 0;
    if (sscanf(line.c_str(), " %ld: (%d,%d,%d", &count, &r, &g, &b) != 4) continue;
    if (r > 200 && b > 200 && g > 30 && g < 110) total += count;
  }
  return total;
}

// pattern (scenario escapes) repeated over 640 MB: more than the scrollback
// may keep within the address space left (about half of what the client
// does not use at start). Then a bright purple closing line and a login
// record, which the client answers with its status report once it has
// taken in everything.
void survive_flood(const std::string& pattern) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  if (e2e::run_tool({"prlimit", "--version"}) != 0) GTEST_SKIP() << "prlimit missing";
  e2e::session s;
  s.set_client_prefix({"prlimit", "--as=1200000000", "--"});
  s.set_transcript(false);  // hundreds of megabytes of it would only fill the disk
  ASSERT_TRUE(
      s.start("expect~ ^_Tarnlink\n"
              "flood 671088640 " +
              pattern +
              "\n"
              "line \n"
              "line \\e[1m\\e[35mThe flood is over and this is the newest line.\\e[0m\n"
              "tag login Streamer\n"
              "timeout 600000\n"
              "expect~ ^kxlstatus\n"))
      << s.error();
  ASSERT_TRUE(e2e::wait_until([&] { return !s.script_result().empty(); }, 360000))
      << "client still taking in the flood";
  EXPECT_EQ(s.script_result().compare(0, 4, "PASS"), 0) << s.script_result();
  ASSERT_TRUE(s.client_running()) << "client ended with status " << s.wait_exit(0);
  // It released old lines to stay within its limit, and said so once.
  const std::string log = s.debug_log();
  EXPECT_EQ(e2e::count_of(log, "scrollback memory limit of"), 1) << log.substr(0, 2000);
  // The window answers.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  EXPECT_TRUE(s.wait_received("look"));
  // The newest text, the bright purple closing line, is on screen.
  std::string shot = s.screenshot_when(
      "flood", [](const std::string& png) { return bright_purple_pixels(png) > 100; });
  ASSERT_FALSE(shot.empty());
  EXPECT_GT(bright_purple_pixels(shot), 100);
  EXPECT_TRUE(s.client_running());
}

TEST(FloodEndToEnd, EndlessLineUnderAnAddressSpaceLimit) { survive_flood("flood\\s"); }

TEST(FloodEndToEnd, EndlessShortLinesUnderAnAddressSpaceLimit) {
  survive_flood("an\\sendless\\sflood\\sof\\sshort\\slines\\n");
}

}  // namespace
