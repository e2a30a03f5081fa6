// Provisional: writes to standard error until the lazy log file lands.
#include "support/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

int debug_level = 1;

int debug_log(const char* format, ...) {
  char buf[10240];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return 0;
  if (n >= (int)sizeof buf) n = sizeof buf - 1;
  return write(2, buf, n) == n;
}

void library_log(const char* text, int log_class) {
  if (debug_level < 1) return;
  if ((log_class & LOG_VERBOSE) && debug_level < 3) return;
  debug_log("%s\n", text ? text : "(null)");
}
