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
  if (e2e::run_tool({"convert", png, "-format", "%c", "histogram:info:-"}, &histogram, 30000) != 0) return -1;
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

void survive_flood(const char* kind) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  if (e2e::run_tool({"prlimit", "--version"}) != 0) GTEST_SKIP() << "prlimit missing";
  e2e::session s;
  s.set_client_prefix({"prlimit", "--as=1200000000", "--"});
  s.set_transcript(false);  // hundreds of megabytes of it would only fill the disk
  // More than the scrollback may keep within the address space left (about
  // half of what the client does not use at start).
  ASSERT_TRUE(s.start("", {"--flood", kind, "--flood-mb", "640"})) << s.error();
  ASSERT_TRUE(e2e::wait_until([&] { return !s.server_file("flood-result.txt").empty(); }, 360000))
      << "client still taking in the flood";
  EXPECT_EQ(s.server_file("flood-result.txt").compare(0, 4, "PASS"), 0) << s.server_file("flood-result.txt");
  ASSERT_TRUE(s.client_running()) << "client ended with status " << s.wait_exit(0);
  // It released old lines to stay within its limit, and said so once.
  const std::string log = s.debug_log();
  EXPECT_EQ(e2e::count_of(log, "scrollback memory limit of"), 1) << log.substr(0, 2000);
  // The window answers.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  EXPECT_TRUE(s.wait_received("look"));
  // The newest text, the flood's bright purple closing line, is on screen.
  e2e::wait_until([] { return false; }, 300);
  std::string shot = s.screenshot(std::string("flood-") + kind);
  ASSERT_FALSE(shot.empty());
  EXPECT_GT(bright_purple_pixels(shot), 100);
  EXPECT_TRUE(s.client_running());
}

TEST(FloodEndToEnd, EndlessLineUnderAnAddressSpaceLimit) { survive_flood("line"); }

TEST(FloodEndToEnd, EndlessShortLinesUnderAnAddressSpaceLimit) { survive_flood("lines"); }

}  // namespace
