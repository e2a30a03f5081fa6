#include "app/core/command_line.h"

#include <strings.h>

#include "support/debug_log.h"

namespace {

char launcher_version[launcher_version_capacity + 1] = "";

void set_launcher_version(const char* text) {
  // Cutting an overlong version is expected; the copy's own log line is not.
  size_t n = 0;
  while (text[n] && n < static_cast<size_t>(launcher_version_capacity)) {
    launcher_version[n] = text[n];
    n++;
  }
  launcher_version[n] = 0;
}

}  // namespace

void pelk_read_command_line(int argc, const char* const* argv) {
  if (!argv || argc <= 0) return;
  if (debug_level >= 2)
    debug_log("DEBUG - Command line executable name:  %s\n", argv[0] ? argv[0] : "(null)");
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!arg) continue;
    if (strcasecmp(arg, "-l") == 0) {
      if (debug_level >= 2) debug_log("DEBUG - Command line launcher flag:    %s\n", arg);
      if (i + 1 < argc && argv[i + 1]) {
        i++;
        if (debug_level >= 2) debug_log("DEBUG - Command line launcher version: %s\n", argv[i]);
        set_launcher_version(argv[i]);
      }
    } else if (strcasecmp(arg, "-n") == 0) {
      if (debug_level >= 2) debug_log("DEBUG - Command line old launcher:     %s\n", arg);
      set_launcher_version("(old style launcher)");
    } else {
      if (debug_level >= 2) debug_log("DEBUG - Unknown command line arg:      %s\n", arg);
    }
  }
}

const char* get_launcher_version() { return launcher_version; }

void pelk_reset_launcher_version() { launcher_version[0] = 0; }
