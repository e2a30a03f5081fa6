// The built-in pictures as PNG bytes compiled into the program.
#pragma once

#include <cstddef>

struct pelk_png_data {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};

// In order: logo, lock, then the five state icons.
extern const pelk_png_data pelk_builtin_png[];
extern const int pelk_builtin_png_count;
