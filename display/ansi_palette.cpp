/*
 * Holds the colour tables that turn a palette index into a 0xRRGGBB value, and the one scheme
 * number that selects the table for the whole process.
 */
#include "display/ansi_palette.h"

// Colours come in threes, dim, normal, bright, matching the offsets ansi_palette_index adds: code
// 0x31 with the bright flag gives 3 + 2 = 5, "bred".
const char* const ansi_palette_names[ansi_palette_size] = {
    "dwhite",  "white",  "bwhite",  "dred",   "red",     "bred",     "dyellow", "yellow",
    "byellow", "dgreen", "green",   "bgreen", "dcyan",   "cyan",     "bcyan",   "dblue",
    "blue",    "bblue",  "dpurple", "purple", "bpurple", "ddefault", "default", "bdefault"};

namespace {

// Rows are indexed by pelk_palette_scheme and columns by the order of ansi_palette_names, so
// reordering either means changing both.
const int palettes[4][ansi_palette_size] = {
    // default
    {0x606060, 0xa0a0a0, 0xffffff, 0x550000, 0xaa0000, 0xff5555, 0x774000, 0xaa8800,
     0xffff55, 0x005500, 0x00aa00, 0x55ff55, 0x008060, 0x0080aa, 0x40ffff, 0x000088,
     0x0000cc, 0x5050ff, 0x550088, 0xaa00cc, 0xff40ff, 0x606060, 0xa0a0a0, 0xffffff},
    // bright
    {0x404040, 0xcccccc, 0xffffff, 0x800000, 0xcc0000, 0xff8080, 0x808000, 0xcccc00,
     0xffff80, 0x008000, 0x00cc00, 0x80ff80, 0x008080, 0x00cccc, 0x80ffff, 0x000080,
     0x0000cc, 0x8080ff, 0x800080, 0xcc00cc, 0xff80ff, 0x404040, 0xcccccc, 0xffffff},
    // ZMud-style
    {0x404040, 0x808080, 0xffffff, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
     0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
     0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0x808080, 0xffffff},
    // GMud-style: normal and bright whites swapped
    {0x404040, 0xffffff, 0x808080, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
     0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
     0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0xffffff, 0x808080},
};

int current_scheme = PALETTE_DEFAULT;

}  // namespace

const int* ansi_palette_table(int scheme) {
  if (scheme < 0 || scheme > 3) scheme = PALETTE_DEFAULT;
  return palettes[scheme];
}

// Needs no range check, because ansi_select_palette is the only writer of current_scheme and
// stores only 0 to 3.
const int* ansi_current_palette() { return palettes[current_scheme]; }

// Displays are not told: each keeps its applied colour until a code changes it or reapply_colors
// forces a new look-up.
void ansi_select_palette(int scheme) {
  current_scheme = (scheme < 0 || scheme > 3) ? PALETTE_DEFAULT : scheme;
}

int ansi_current_scheme() { return current_scheme; }
