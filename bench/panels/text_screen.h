// A 1280 by 768 screen of 9-point text: 70 lines of 150 characters in
// chunks of several colours, as the scrollback paints it.
#pragma once

#include <string>
#include <vector>

#include "panels/bitmap.h"
#include "panels/glyph_set.h"

struct bench_text_screen {
  std::vector<std::string> lines;
  bench_text_screen() {
    const char* words[] = {"The ", "guard ", "says, ",   "'Halt!' ", "You ",      "see ",
                           "a ",   "torch ", "burning ", "here. ",   "[HP:140] ", "north "};
    unsigned k = 1;
    for (int i = 0; i < 70; ++i) {
      std::string line;
      while (line.size() < 150) {
        k = k * 1103515245u + 12345u;
        line += words[(k >> 16) % 12];
      }
      line.resize(150);
      lines.push_back(line);
    }
  }
  void paint(pelk_bitmap& b, const pelk_glyph_set& font) const {
    static const pelk_color colors[] = {
        {192, 192, 192}, {255, 255, 0}, {0, 255, 255}, {255, 64, 64}, {64, 255, 64}};
    const pelk_color bg(0, 0, 0);
    b.Clear(bg);
    int cw = 0, ch = 0;
    font.glyph_size('M', &cw, &ch);
    const int height = b.GetHeight();
    for (int i = 0; i < int(lines.size()); ++i) {
      const int y = i * height / int(lines.size());
      int x = 2;
      // Five chunks of 30 characters, one colour each.
      for (int c = 0; c < 5; ++c) {
        b.DrawText(font, lines[i].data() + 30 * c, 30, x, y, colors[(i + c) % 5], bg);
        x += 30 * cw;
      }
    }
  }
};

// A stand-in for the 9-point fixed font (7 by 15 cells, a third inked)
// when no display is there to render the real one.
inline void bench_fake_font(pelk_glyph_set& font) {
  std::vector<uint8_t> cov(7 * 15);
  for (int c = 33; c <= 126; ++c) {
    for (int i = 0; i < 7 * 15; ++i)
      cov[i] = ((i * 7 + c * 13) % 3 == 0) ? uint8_t((i * 37 + c) & 0xff) : 0;
    font.set_glyph(c, 7, 15, cov.data());
  }
  std::fill(cov.begin(), cov.end(), 0);
  font.set_glyph(' ', 7, 15, cov.data());
}
