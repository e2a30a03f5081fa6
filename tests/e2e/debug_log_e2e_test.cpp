// A hostile server sends 200,000 bare "chudiv" tags, each of which the
// client answers with the same warning: the debug log counts the repeats
// instead of writing them and stays small, and the client still answers.
// (The flood writes whole copies of its pattern, so every tag stays a tag.)
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace {

TEST(DebugLogEndToEnd, RepeatedWarningsFromAFloodAreCounted) {
  std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  s.set_transcript(false);
  // 9 bytes a tag: 200,000 tags.
  ASSERT_TRUE(
      s.start("expect~ ^_Tarnlink\n"
              "flood 1800000 ;tchudiv;\n"
              "line The flood is over.\n"
              "tag login Streamer\n"
              "timeout 120000\n"
              "expect~ ^kxlstatus\n"))
      << s.error();
  ASSERT_TRUE(e2e::wait_until([&] { return !s.script_result().empty(); }, 150000))
      << "client still taking in the flood";
  EXPECT_EQ(s.script_result().compare(0, 4, "PASS"), 0) << s.script_result();
  ASSERT_TRUE(s.client_running()) << "client ended with status " << s.wait_exit(0);
  const std::string log = s.debug_log();
  // Before, each tag wrote its 75-byte line: 15 MB.
  EXPECT_LT(log.size(), 64u * 1024) << log.substr(0, 2000);
  EXPECT_LE(e2e::count_of(log, "clear_divert_channel(), null divert channel?"), 3)
      << log.substr(0, 2000);
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  EXPECT_TRUE(s.wait_received("look"));
  EXPECT_TRUE(s.client_running());
  // At exit the count is written: every tag arrived as a tag (three lines
  // written, the rest counted).
  ASSERT_TRUE(s.type("//quit") && s.key("Return"));
  ASSERT_EQ(s.wait_exit(30000), 0);
  const std::string closed = s.debug_log();
  EXPECT_NE(closed.find("last message repeated 199997 times"), std::string::npos)
      << closed.substr(0, 2000);
}

}  // namespace
