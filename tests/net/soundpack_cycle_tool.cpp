// One pass of the sound-pack schedule in a process of its own, so tests
// can run two "clients" against one sound pack at the same time.
//   soundpack_cycle_tool CONFIG_DIR HOST PORT LOG_FILE
// Prints the delay before the next pass (ms) on standard output.
#include <cstdio>
#include <cstdlib>

#include "net/soundpack_updater.h"
#include "support/debug_log.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s CONFIG_DIR HOST PORT LOG_FILE\n", argv[0]);
    return 2;
  }
  pelk_client_set_debug_logfile_name(argv[4]);
  debug_level = 3;
  pelk_soundpack_settings settings;
  settings.config_directory = argv[1];
  settings.host = argv[2];
  settings.port = atoi(argv[3]);
  settings.idle_timeout_ms = 5000;
  printf("%d\n", pelk_soundpack_updater::run_cycle(settings));
  return 0;
}
