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
int ansi_palette_index(int color_code, int attributes);
