/*
 * Checks how the program's arguments are read: which launcher version they leave behind, what is
 * logged, which action they select and which of them count as unknown. The launcher version is
 * state shared by the whole process, so tests that depend on it reset it before reading arguments.
 * pelk_read_command_line() stores and logs, while pelk_decide_command_line() must reach the same
 * decision without either effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/command_line.h"
#include "support/debug_log.h"
#include "tests/support/log_capture.h"

namespace {

// Resets the version first, since it would otherwise carry over from the previous case, and puts
// the program name in front, where argv has it.
std::string run(std::vector<const char*> args) {
  pelk_reset_launcher_version();
  args.insert(args.begin(), "vornhold");
  pelk_read_command_line(static_cast<int>(args.size()), args.data());
  return get_launcher_version();
}

// The last launcher flag wins, in either letter case. "-l" takes whatever follows as its value, so
// "-l -n" yields the version "-n", and a trailing "-l" sets nothing. A version of 300 characters
// is cut to 256.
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

// The flag and its value are logged on separate lines, in argument order.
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
  // The null entry must be skipped without ending the scan: the "-n" behind it still has to set
  // the version.
  const char* with_null[] = {"vornhold", nullptr, "-n"};
  pelk_read_command_line(3, with_null);
  EXPECT_STREQ(get_launcher_version(), "(old style launcher)");
}

// Whichever of the help and version options comes first decides the action. These options are
// matched exactly, so "-H" and "--versions" end up in the unknown list, as does an empty argument.
TEST(CommandLine, HelpVersionOrRunAndTheIgnoredArguments) {
  struct {
    std::vector<const char*> args;
    pelk_command_line_action action;
    std::vector<std::string> unknown;
  } cases[] = {
      {{}, CL_RUN, {}},
      {{"-l", "2.3", "-n"}, CL_RUN, {}},
      {{"--help"}, CL_HELP, {}},
      {{"-h"}, CL_HELP, {}},
      {{"--version"}, CL_VERSION, {}},
      {{"--version", "--help"}, CL_VERSION, {}},
      {{"-x", "--help", "--version"}, CL_HELP, {"-x"}},
      // The launcher's version is a value, even when it looks like an option.
      {{"-l", "--help"}, CL_RUN, {}},
      {{"-H", "--HELP", "-v", "--versions", "", "word"},
       CL_RUN,
       {"-H", "--HELP", "-v", "--versions", "", "word"}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = c.args;
    argv.insert(argv.begin(), "vornhold");
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    // Both entry points get the same arguments and must agree on the action and on the unknown
    // list.
    for (bool logged : {false, true}) {
      pelk_reset_launcher_version();
      pelk_command_line line = logged ? pelk_read_command_line((int)argv.size(), argv.data())
                                      : pelk_decide_command_line((int)argv.size(), argv.data());
      EXPECT_EQ(line.action, c.action) << joined;
      EXPECT_EQ(line.unknown, c.unknown) << joined;
    }
  }
  EXPECT_EQ(pelk_decide_command_line(0, nullptr).action, CL_RUN);
}

TEST(CommandLine, DecidingAloneNeitherLogsNorSetsTheVersion) {
  // Captures at level 3, above the level at which reading logs its arguments, so an empty log
  // really shows that deciding is silent.
  log_capture log(3);
  pelk_reset_launcher_version();
  const char* argv[] = {"vornhold", "-l", "2.3", "-x"};
  pelk_decide_command_line(4, argv);
  EXPECT_STREQ(get_launcher_version(), "");
  EXPECT_EQ(log.text(), "");
}

TEST(CommandLine, PrintedTexts) {
  EXPECT_EQ(pelk_command_line_version(), "vornhold " VH_TEST_VERSION "\n");
  const std::string help = pelk_command_line_help();
  for (const char* option : {"--help", "--version", "-l VERSION", "-n"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.back(), '\n');

  pelk_command_line line;
  // With no unknown arguments there is no line at all, not even a line end.
  EXPECT_EQ(pelk_command_line_unknown_line(line), "");
  line.unknown = {"-x", "two words"};
  EXPECT_EQ(pelk_command_line_unknown_line(line),
            "vornhold: ignoring unknown arguments: -x two words\n");
}

}  // namespace
