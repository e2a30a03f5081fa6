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

// The application icon, 16, 24, 32, 48, 64, 128 and 256 pixels square
// (app/desktop/icons, embedded at build time).
extern const pelk_png_data pelk_icon_png[];
extern const int pelk_icon_png_count;
