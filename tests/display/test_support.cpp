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
    if (const pelk_textctrl_line* line = buffer.line_at(i)) {
      v.hard_newline = line->hard_newline;
      for (const pelk_textctrl_chunk* c = line->first; c; c = c->next) {
        v.text += c->text;
        v.chunks++;
      }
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
  const pelk_textctrl_line* line = buffer.line_at(index);
  if (!line) return out;
  int current = -1;
  for (const pelk_textctrl_chunk* c = line->first; c; c = c->next) {
    if (!*c->text) continue;
    int rgb = pelk_color_to_rgb(c->color);
    if (rgb != current) {
      char label[16];
      snprintf(label, sizeof label, "%06x:", rgb);
      if (!out.empty()) out += "|";
      out += label;
      current = rgb;
    }
    out += c->text;
  }
  return out;
}

std::string source_dir() {
  const char* dir = getenv("VH_SOURCE_DIR");
  return dir ? dir : ".";
}
