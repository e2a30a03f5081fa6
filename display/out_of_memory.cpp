/*
 * Logs only at debug level 1 or higher, but ends the process either way.
 */
#include "display/out_of_memory.h"

#include <cstdlib>

#include "support/debug_log.h"

void display_out_of_memory(const char* what, long long bytes) {
  if (debug_level >= 1)
    debug_log("Error in pelk_textctrl, malloc failed for %lld bytes, type '%s'.  Failing and exiting.\n", bytes, what);
  exit(1);
}
