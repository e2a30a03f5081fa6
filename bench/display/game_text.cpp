/*
 * Builds benchmark text line by line from fixed word and colour tables. A small generator,
 * restarted from the same seed on every call, picks each word and colour, so equal line counts
 * give equal text.
 */
#include "bench/display/game_text.h"

#include <cstdint>

namespace {
const char* const words[] = {"the",    "goblin", "hits",   "you",   "with",  "a",       "rusty",
                             "sword",  "and",    "misses", "You",   "see",   "an",      "ancient",
                             "gate",   "to",     "the",    "north", "where", "torches", "flicker",
                             "in",     "cold",   "wind",   "gold",  "coins", "lie",     "scattered",
                             "across", "floor",  "of",     "this",  "dusty", "hall"};
const char* const colours[] = {"\x1b[0m",  "\x1b[31m",         "\x1b[1m\x1b[32m",
                               "\x1b[33m", "\x1b[22m\x1b[36m", "\x1b[1m\x1b[37m",
                               "\x1b[35m", "\x1b[2m\x1b[34m"};
}  // namespace

std::string make_game_text(int lines) {
  std::string out;
  out.reserve((size_t)lines * 110);
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The upper 16 bits are used because the low bits of such a generator repeat after short
    // cycles.
    return (seed >> 16) % n;
  };
  const int word_count = sizeof words / sizeof words[0];
  for (int l = 0; l < lines; l++) {
    size_t start = out.size();
    size_t visible = 0;
    // Five runs of about 16 visible characters.
    for (int run = 0; run < 5; run++) {
      out += colours[next(8)];
      size_t target = (size_t)(run + 1) * 16;
      while (visible < target) {
        const char* w = words[next(word_count)];
        // Words are cut at the target, so a run is exactly 16 visible characters: "scattered" and
        // a space take 10, a second "scattered" gives only "scatte".
        for (const char* p = w; *p && visible < target; p++, visible++) out += *p;
        if (visible < target) {
          out += ' ';
          visible++;
        }
      }
    }
    (void)start;
    out += "\r\n";
  }
  return out;
}
