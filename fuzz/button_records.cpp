// The numbered button records ("bf" + n for function keys, "b" + n for hint
// buttons) and the function-key text split. The input's first line is the
// tag, the rest the payload; its first byte picks the button width.
#include <cstddef>
#include <cstdint>
#include <string>

#include "panels/button_bars_core.h"
#include "panels/glyph_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pelk_glyph_set* font = [] {
    auto* f = new pelk_glyph_set();
    f->fill_block_glyphs(7, 12);
    return f;
  }();
  if (size == 0) return 0;
  const int width = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nl = input.find('\n');
  const std::string tag = input.substr(0, nl);
  const std::string payload = nl == std::string::npos ? "" : input.substr(nl + 1);

  pelk_fkey_record f = pelk_parse_fkey_record(tag.c_str(), payload.c_str());
  if (f.kind == PELK_FKEY_SET && (f.number < 1 || f.number > 8)) __builtin_trap();
  if (f.text.size() > size_t(pelk_button_text_max) || f.text.find('\n') != std::string::npos)
    __builtin_trap();
  pelk_fkey_lines lines = pelk_split_fkey_text(*font, payload.c_str(), width);
  if (lines.line2.size() > 98 || lines.line1.size() > payload.size()) __builtin_trap();
  for (const std::string* s : {&lines.line1, &lines.line2})
    if (s->find_first_of("\t\n") != std::string::npos) __builtin_trap();

  pelk_hint_record h = pelk_parse_hint_record(tag.c_str(), payload.c_str());
  if ((h.kind == PELK_HINT_SET || h.kind == PELK_HINT_CLEAR) && (h.number < 1 || h.number > 12))
    __builtin_trap();
  if (h.kind == PELK_HINT_SET && h.command.empty()) __builtin_trap();
  if (h.label.size() > size_t(pelk_button_text_max) ||
      h.command.size() > size_t(pelk_button_text_max))
    __builtin_trap();
  (void)pelk_is_client_command(h.command.c_str());
  return 0;
}
