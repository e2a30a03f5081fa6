/*
 * Sets up buffers with known glyph sizes and reads their laid-out lines back in forms a test can
 * compare. The readers take the buffer as const and go through its lines and pieces by index. The
 * plain texts are taken from the full line views, while the coloured form walks the pieces itself.
 */
#include "tests/display/test_support.h"

#include <cstdio>
#include <cstdlib>

pelk_glyph_metrics fixed_metrics(int width, int height) {
  pelk_glyph_metrics m{};
  for (int i = 0; i < 256; i++) m.widths[i] = width;
  m.height = height;
  return m;
}

void set_up_buffer(pelk_text_buffer& buffer, int width, int height) {
  buffer.set_glyph_metrics(fixed_metrics());
  buffer.set_client_size(width, height);
}

std::vector<line_view> lines_of(const pelk_text_buffer& buffer) {
  std::vector<line_view> out;
  for (int i = 0; i <= buffer.last_line(); i++) {
    line_view v{"", 0, 0};
    // A null line still yields an empty view, so the index in the result stays the line number.
    if (const pelk_textctrl_line* line = buffer.line_at(i)) {
      v.hard_newline = line->hard_newline;
      buffer.for_each_piece(i, [&](const char* text, int n, const pelk_color&) {
        v.text.append(text, (size_t)n);
        v.chunks++;
      });
    }
    out.push_back(v);
  }
  return out;
}

std::vector<std::string> texts_of(const pelk_text_buffer& buffer) {
  std::vector<std::string> out;
  for (const line_view& v : lines_of(buffer)) out.push_back(v.text);
  return out;
}

std::string colored_runs(const pelk_text_buffer& buffer, int index) {
  std::string out;
  int current = -1;
  buffer.for_each_piece(index, [&](const char* text, int n, const pelk_color& color) {
    // An empty piece must not write a label for a colour that shows no text.
    if (n == 0) return;
    int rgb = pelk_color_to_rgb(color);
    if (rgb != current) {
      char label[16];
      snprintf(label, sizeof label, "%06x:", rgb);
      if (!out.empty()) out += "|";
      out += label;
      current = rgb;
    }
    out.append(text, (size_t)n);
  });
  return out;
}

std::string source_dir() {
  const char* dir = getenv("VH_SOURCE_DIR");
  return dir ? dir : ".";
}
