// The ANSI interpreter into the scrollback's text buffer: the stream in
// reads of the sizes the input chooses, with relayouts at random widths,
// rerenders, suspended updates, wrapping switched, palette changes and
// clears in between. Checked at the end: no display line is wider than the
// control (when a glyph fits at all), a relayout keeps every character and
// going back to the old width gives the same lines, and a rerender from the
// render list shows the same text.
#include <cstdint>
#include <string>
#include <vector>

#include "display/ansi_display_core.h"
#include "display/ansi_palette.h"
#include "fuzz/fuzz_support.h"

namespace {

// Proportional glyphs of 4 to 12 pixels, lines 10 pixels high.
pelk_glyph_metrics metrics() {
  pelk_glyph_metrics m{};
  for (int i = 0; i < 256; i++) m.widths[i] = 4 + i % 9;
  m.height = 10;
  return m;
}
constexpr int widest_glyph = 12;

std::vector<std::string> lines_of(const pelk_text_buffer& text) {
  std::vector<std::string> lines;
  std::string line;
  for (int i = 0; i <= text.last_line(); i++) {
    text.line_text(i, line);
    lines.push_back(line);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l;
  return all;
}

void check_widths(const pelk_text_buffer& text, const std::vector<std::string>& lines) {
  if (!text.is_wrap_enabled() || text.client_width() <= widest_glyph) return;
  for (const auto& line : lines)
    if (text.text_width(line.data(), (int)line.size()) >= text.client_width()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  ansi_select_palette(PALETTE_DEFAULT);
  pelk_text_buffer text;
  pelk_ansi_display_core display(&text);
  text.set_glyph_metrics(metrics());
  const int width = in.byte() * 8;
  text.set_client_size(width, in.byte() * 2);

  while (in.left() > 0) {
    const uint8_t control = in.byte();
    if (control < 0xf0) {
      const size_t length = control < 0xc0 ? control % 64 + 1 : (control - 0xbf) * 128;
      const std::string piece = in.bytes(length);
      display.display_ansi_text(piece.data(), (int)piece.size());
      continue;
    }
    switch (control) {
      case 0xf0: text.set_client_size(in.byte() * 8, text.client_height()); break;
      case 0xf1: text.set_client_size(text.client_width(), in.byte() * 2); break;
      case 0xf2: display.rerender(); break;
      case 0xf3: display.suspend_updates(); break;
      case 0xf4: display.resume_updates(); break;
      case 0xf5: display.clear(); break;
      case 0xf6:
        text.set_wrap_enabled(!text.is_wrap_enabled());
        display.rerender();
        break;
      case 0xf7: ansi_select_palette(in.byte() % 4); break;
      case 0xf8: display.reset_colors(); break;
      default: display.set_text_style(in.byte() % 8, 0x30 + in.byte() % 8); break;
    }
  }
  if (display.updates_suspended()) display.resume_updates();
  // Whatever the width now is, the buffer lays out to it.
  text.set_client_size(width, text.client_height());
  const std::vector<std::string> before = lines_of(text);
  check_widths(text, before);

  text.set_client_size(width + 1 + width / 3, text.client_height());
  const std::vector<std::string> wider = lines_of(text);
  check_widths(text, wider);
  if (joined(wider) != joined(before)) __builtin_trap();
  text.set_client_size(width, text.client_height());
  if (lines_of(text) != before) __builtin_trap();

  display.rerender();
  // Line texts hold no newlines, so the leading newlines the buffer skips
  // (a rerender may join runs that arrived apart) do not count here.
  if (joined(lines_of(text)) != joined(before)) __builtin_trap();
  ansi_select_palette(PALETTE_DEFAULT);
  return 0;
}
