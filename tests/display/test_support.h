// Shared helpers for the scrollback tests: a fixed glyph table and views of
// the laid-out lines.
#pragma once

#include <string>
#include <vector>

#include "display/text_buffer.h"

// Every byte 10 pixels wide except the ones in zero_width; lines 10 high.
pelk_glyph_metrics fixed_metrics(int width = 10, int height = 10);

// A buffer of client size width x height with fixed 10-pixel glyphs.
void set_up_buffer(pelk_text_buffer& buffer, int width, int height);

struct line_view {
  std::string text;
  int hard_newline;
  int chunks;  // pieces of text (a piece never mixes colours)
};
std::vector<line_view> lines_of(const pelk_text_buffer& buffer);
std::vector<std::string> texts_of(const pelk_text_buffer& buffer);

// "rrggbb:text" for each run of one colour in a line, joined by "|".
std::string colored_runs(const pelk_text_buffer& buffer, int line);

// A buffer that records what it puts on the clipboard.
class recording_buffer : public pelk_text_buffer {
 public:
  std::vector<std::string> clipboard;
  int captures = 0;
  int autoscroll_starts = 0;

 protected:
  void put_on_clipboard(const std::string& text) override { clipboard.push_back(text); }
  void capture_mouse(bool on) override { captures += on ? 1 : -1; }
  void begin_autoscroll() override { autoscroll_starts++; }
};

std::string source_dir();
