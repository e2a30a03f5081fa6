#include "protocol/client_identifier.h"

#include "app/core/random.h"

char* pelk_make_default_identifier(char* out, int size) {
  if (!out || size <= 0) return out;
  if (size < 33) {
    out[0] = 0;
    return out;
  }
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) out[i] = hex[random_next() & 15];
  out[0] = 'D';
  out[1] = 'F';
  out[2] = 'L';
  out[3] = 'T';
  out[32] = 0;
  return out;
}
