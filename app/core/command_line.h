// The client's command line: "-l" followed by the launcher's version, "-n"
// for an old launcher; anything else is logged and ignored.
#pragma once

// Longest launcher version kept.
constexpr int launcher_version_capacity = 256;

// Reads the arguments in order (argument 0 is the executable). The texts
// are the program's single-byte text (see to_program_text).
void pelk_read_command_line(int argc, const char* const* argv);

// Empty until "-l" or "-n" sets it.
const char* get_launcher_version();
// Tests only: back to empty.
void pelk_reset_launcher_version();
