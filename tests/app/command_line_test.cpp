#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/command_line.h"
#include "support/debug_log.h"
#include "tests/support/log_capture.h"

namespace {

std::string run(std::vector<const char*> args) {
  pelk_reset_launcher_version();
  args.insert(args.begin(), "vornhold");
  pelk_read_command_line(static_cast<int>(args.size()), args.data());
  return get_launcher_version();
}

TEST(CommandLine, LauncherVersionRules) {
  const std::string long_version(300, 'v');
  struct {
    std::vector<const char*> args;
    std::string version;
  } cases[] = {
      {{}, ""},
      {{"-l", "2.3"}, "2.3"},
      {{"-L", "2.3"}, "2.3"},
      {{"-l"}, ""},
      {{"-lx", "2.3"}, ""},
      {{"-l", "-n"}, "-n"},
      {{"-n"}, "(old style launcher)"},
      {{"-N"}, "(old style launcher)"},
      {{"-l", "1.0", "-n"}, "(old style launcher)"},
      {{"-n", "-l", "4.1"}, "4.1"},
      {{"--help", "x"}, ""},
      {{"-l", long_version.c_str()}, std::string(256, 'v')},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    EXPECT_EQ(run(c.args), c.version) << joined;
  }
}

TEST(CommandLine, EveryArgumentIsLoggedAtLevelTwo) {
  log_capture log(2);
  run({"-l", "2.3", "-n", "-x"});
  EXPECT_EQ(log.text(),
            "DEBUG - Command line executable name:  vornhold\n"
            "DEBUG - Command line launcher flag:    -l\n"
            "DEBUG - Command line launcher version: 2.3\n"
            "DEBUG - Command line old launcher:     -n\n"
            "DEBUG - Unknown command line arg:      -x\n");
}

TEST(CommandLine, QuietBelowLevelTwoAndSafeOnNothing) {
  log_capture log(1);
  run({"-l", "2.3"});
  EXPECT_EQ(log.text(), "");
  pelk_read_command_line(0, nullptr);
  const char* with_null[] = {"vornhold", nullptr, "-n"};
  pelk_read_command_line(3, with_null);
  EXPECT_STREQ(get_launcher_version(), "(old style launcher)");
}

}  // namespace
