/*
 * Builds the default identifier and the greeting line in buffers owned by the caller.
 */
#include "protocol/client_identifier.h"

#include <cstdio>

#include "support/random.h"

char* pelk_make_default_identifier(char* out, int size) {
  if (!out || size <= 0) return out;
  // The identifier takes 32 characters and a terminator; a smaller buffer gets an empty string,
  // not a cut identifier.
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

char* pelk_format_greeting(char* out, int size, const char* identifier, const char* version) {
  if (!out || size <= 0) return out;
  if (!identifier) identifier = "";
  if (!version) version = "";
  char word[34];
  int n = 0;
  // Stopping at 33 characters leaves the last byte of word for the terminator.
  for (; identifier[n] && n < 33; ++n) {
    unsigned char c = static_cast<unsigned char>(identifier[n]);
    word[n] = (c > ' ' && c < 127) ? static_cast<char>(c) : '.';
  }
  word[n] = 0;
  snprintf(out, size, "_Tarnlink %s %s", word, version);
  return out;
}
