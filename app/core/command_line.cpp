/*
 * Turns the program's arguments into an action and a list of ignored arguments, and keeps the
 * launcher version in a static buffer. Both readers run the same loop and differ only in the
 * callback they hand it: one does nothing, the other logs and stores the version. The first can
 * therefore run early and still agree with the second. The remaining functions build the printed
 * texts and give access to the buffer.
 */
#include "app/core/command_line.h"

#include <string.h>
#include <strings.h>

#include "support/debug_log.h"

namespace {

char launcher_version[launcher_version_capacity + 1] = "";

void set_launcher_version(const char* text) {
  // Cutting an overlong version is expected; the copy's own log line is not.
  size_t n = 0;
  // The array has one byte more than the capacity, so a 300-character version keeps its first 256
  // and the terminator still fits at index 256.
  while (text[n] && n < static_cast<size_t>(launcher_version_capacity)) {
    launcher_version[n] = text[n];
    n++;
  }
  launcher_version[n] = 0;
}

bool is_help(const char* arg) { return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0; }

bool is_version(const char* arg) { return strcmp(arg, "--version") == 0; }

// One pass for both readers, so that the early decision and the logged one
// never disagree on which argument is the launcher version.
template <typename Visit>
pelk_command_line walk(int argc, const char* const* argv, Visit visit) {
  pelk_command_line line;
  if (!argv || argc <= 0) return line;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!arg) continue;
    if (strcasecmp(arg, "-l") == 0) {
      // The next argument is consumed whatever it looks like: "-l --help" stores "--help" as the
      // version and the action stays CL_RUN. A trailing "-l" passes null, which leaves the stored
      // version as it was.
      const char* version = i + 1 < argc && argv[i + 1] ? argv[++i] : nullptr;
      visit('l', arg, version);
    } else if (strcasecmp(arg, "-n") == 0) {
      visit('n', arg, nullptr);
    } else if (is_help(arg) || is_version(arg)) {
      // "--version --help" gives CL_VERSION; the later flag is dropped without counting as
      // unknown.
      if (line.action == CL_RUN) line.action = is_help(arg) ? CL_HELP : CL_VERSION;
    } else {
      visit('?', arg, nullptr);
      line.unknown.push_back(arg);
    }
  }
  return line;
}

}  // namespace

pelk_command_line pelk_decide_command_line(int argc, const char* const* argv) {
  return walk(argc, argv, [](char, const char*, const char*) {});
}

pelk_command_line pelk_read_command_line(int argc, const char* const* argv) {
  // Checked here as well as in the loop, because argv[0] is read for the log first.
  if (!argv || argc <= 0) return pelk_command_line();
  if (debug_level >= 2)
    debug_log("DEBUG - Command line executable name:  %s\n", argv[0] ? argv[0] : "(null)");
  return walk(argc, argv, [](char kind, const char* arg, const char* version) {
    if (kind == 'l') {
      if (debug_level >= 2) debug_log("DEBUG - Command line launcher flag:    %s\n", arg);
      if (version) {
        if (debug_level >= 2) debug_log("DEBUG - Command line launcher version: %s\n", version);
        set_launcher_version(version);
      }
    } else if (kind == 'n') {
      if (debug_level >= 2) debug_log("DEBUG - Command line old launcher:     %s\n", arg);
      // Shares the buffer with "-l", so whichever of the two comes last decides the stored text.
      set_launcher_version("(old style launcher)");
    } else {
      if (debug_level >= 2) debug_log("DEBUG - Unknown command line arg:      %s\n", arg);
    }
  });
}

std::string pelk_command_line_help() {
  return "Usage: vornhold [OPTION]...\n"
         "The desktop client for Vornhold, a text-based multiplayer game.\n"
         "\n"
         "  -h, --help       print this help and exit\n"
         "      --version    print the version and exit\n"
         "  -l VERSION       the launcher's version (shown to the game)\n"
         "  -n               started by an old-style launcher\n"
         "\n"
         "Other arguments are ignored. The client needs an X display (DISPLAY).\n"
         "See vornhold(6) for the environment variables and files.\n";
}

std::string pelk_command_line_version() { return std::string("vornhold ") + VH_VERSION + "\n"; }

std::string pelk_command_line_unknown_line(const pelk_command_line& line) {
  if (line.unknown.empty()) return "";
  std::string text = "vornhold: ignoring unknown arguments:";
  for (const auto& arg : line.unknown) text += " " + arg;
  return text + "\n";
}

// Points into the static buffer, so a later read or reset changes the text the caller sees.
const char* get_launcher_version() { return launcher_version; }

void pelk_reset_launcher_version() { launcher_version[0] = 0; }
