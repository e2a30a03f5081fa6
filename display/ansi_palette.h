// ANSI colour codes, attribute flags and the four 24-entry palettes.
#pragma once

enum pelk_ansi_attribute {
  ANSI_ATTR_NONE = 0,
  ANSI_ATTR_BLINK = 2,
  ANSI_ATTR_BRIGHT = 4,
  ANSI_ATTR_DIM = 8,
  ANSI_ATTR_REVERSE = 16,
};

enum pelk_palette_scheme {
  PALETTE_DEFAULT = 0,
  PALETTE_BRIGHT = 1,
  PALETTE_ZMUD = 2,
  PALETTE_GMUD = 3,
};

constexpr int ansi_palette_size = 24;

// Entry names in palette order; also the style class names of the log export.
extern const char* const ansi_palette_names[ansi_palette_size];

// The table of one scheme (0..3; anything else gives the default scheme).
const int* ansi_palette_table(int scheme);

// The palette shared by every display of the process; starts as the default.
const int* ansi_current_palette();
void ansi_select_palette(int scheme);
int ansi_current_scheme();

// Palette entry for a colour code and attribute flag, or -1 when the code
// is not one of 0, 0x31..0x37.
constexpr int ansi_palette_index(int color_code, int attributes) {
  int dim = 0;
  switch (color_code) {
    case 0: dim = 21; break;
    case 0x31: dim = 3; break;
    case 0x32: dim = 9; break;
    case 0x33: dim = 6; break;
    case 0x34: dim = 15; break;
    case 0x35: dim = 18; break;
    case 0x36: dim = 12; break;
    case 0x37: dim = 0; break;
    default: return -1;
  }
  if (attributes & ANSI_ATTR_BRIGHT) return dim + 2;
  if (attributes & ANSI_ATTR_DIM) return dim;
  return dim + 1;
}
