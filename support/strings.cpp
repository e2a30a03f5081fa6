#include "support/strings.h"

#include <cstring>

#include "support/debug_log.h"

int safe_strcpy(char* dest, const char* src, int size) {
  if (!dest) { library_log("Error in safe_strcpy(), NULL dest.", LOG_ERROR); return 0; }
  if (size <= 0) { library_log("Error in safe_strcpy(), dest too short.", LOG_ERROR); return 0; }
  if (!src) { dest[0] = 0; library_log("Error in safe_strcpy(), NULL src.", LOG_ERROR); return 0; }
  size_t n = strlen(src);
  if (n < (size_t)size) { memcpy(dest, src, n + 1); return 1; }
  memcpy(dest, src, size - 1);
  dest[size - 1] = 0;
  return 0;
}
