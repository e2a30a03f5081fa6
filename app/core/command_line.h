// The client's command line: "-l" followed by the launcher's version, "-n"
// for an old launcher, "--help" and "--version" (answered before the toolkit
// starts); anything else is logged and ignored.
#pragma once

#include <string>
#include <vector>

// Longest launcher version kept.
constexpr int launcher_version_capacity = 256;

enum pelk_command_line_action : int {
  CL_RUN = 0,  // start the client
  CL_HELP,     // print pelk_command_line_help() and exit 0
  CL_VERSION,  // print pelk_command_line_version() and exit 0
};

struct pelk_command_line {
  pelk_command_line_action action = CL_RUN;  // the first of --help / --version wins
  std::vector<std::string> unknown;          // arguments the client ignores, in order
};

// What the arguments ask for, without logging or changing anything (argument
// 0 is the executable).
pelk_command_line pelk_decide_command_line(int argc, const char* const* argv);

// Reads the arguments in order, logs each and sets the launcher version. The
// texts are the program's single-byte text (see to_program_text).
pelk_command_line pelk_read_command_line(int argc, const char* const* argv);

// The texts printed for --help and --version, each ending in a newline.
std::string pelk_command_line_help();
std::string pelk_command_line_version();
// The one standard-error line naming the ignored arguments; empty when none.
std::string pelk_command_line_unknown_line(const pelk_command_line& line);

// Empty until "-l" or "-n" sets it.
const char* get_launcher_version();
// Tests only: back to empty.
void pelk_reset_launcher_version();
