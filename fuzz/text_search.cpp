// Searching a scrollback filled with any server text: the ANSI interpreter
// (colour runs, tabs and high bytes stored a second time, soft wraps at
// any width, clears) and a pattern of the input's choosing, case folded or
// not, searched in steps of any size while more text arrives. Checked
// against a plain search over the display lines joined (with a newline
// after each hard line end): the same number of matches, the newest first
// where the plain search has its last, and every step older and newer to
// the very match the plain search has next.
#include "display/text_search.h"

#include <cstdint>
#include <string>
#include <vector>

#include "display/ansi_display_core.h"
#include "fuzz/fuzz_support.h"

namespace {

unsigned char fold(unsigned char c, bool match_case) {
  return !match_case && c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
}

// Where each match of pattern starts, as display line and offset.
std::vector<pelk_text_position> plain_matches(const pelk_text_buffer& text,
                                              const std::string& pattern, bool match_case) {
  std::string all;
  std::vector<pelk_text_position> at;  // of each byte of all
  std::string line;
  for (int i = 0; i <= text.last_line(); i++) {
    text.line_text(i, line);
    for (size_t k = 0; k < line.size(); k++) at.push_back({i, (int)k});
    all += line;
    const pelk_textctrl_line* l = text.line_at(i);
    if (l && l->hard_newline) {
      at.push_back({i, (int)line.size()});
      all += '\n';
    }
  }
  std::vector<pelk_text_position> found;
  const size_t m = pattern.size();
  for (size_t s = 0; m > 0 && s + m <= all.size(); s++) {
    size_t k = 0;
    while (k < m && fold((unsigned char)all[s + k], match_case) ==
                        fold((unsigned char)pattern[k], match_case))
      k++;
    if (k == m) found.push_back(at[s]);
  }
  return found;
}

void settle(pelk_text_search& search, size_t step) {
  for (int i = 0; i < 1000000 && search.step(step); i++) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::input in(data, size);
  pelk_text_buffer text;
  pelk_ansi_display_core display(&text);
  pelk_glyph_metrics m{};
  for (int i = 0; i < 256; i++) m.widths[i] = 4 + i % 9;
  m.height = 10;
  text.set_glyph_metrics(m);
  text.set_client_size(8 + in.byte() * 4, 100);
  const bool match_case = in.byte() & 1;
  const size_t step = 1 + in.byte() * 64;
  const std::string pattern = in.until('\x01').substr(0, 40);
  pelk_text_search search(text);
  search.set_query(pattern, match_case);
  while (in.left() > 0) {
    const uint8_t control = in.byte();
    if (control == 0xff) display.clear();
    const std::string piece = in.bytes(control % 200 + 1);
    display.display_ansi_text(piece.data(), (int)piece.size());
    search.step(step);
  }
  settle(search, step);
  const std::vector<pelk_text_position> plain = plain_matches(text, pattern, match_case);
  if (!search.active()) return pattern.empty() ? 0 : (__builtin_trap(), 0);
  if ((long long)plain.size() != search.total()) __builtin_trap();
  if (plain.empty()) {
    if (search.has_current() || search.counter_text() != "no match") __builtin_trap();
    return 0;
  }
  // A search begun now finds the newest; then older to the oldest and back.
  search.set_query(pattern, match_case);
  settle(search, step);
  for (size_t i = plain.size(); i-- > 0;) {
    if (text.position_of(search.current().start) != plain[i]) __builtin_trap();
    if (search.index() != (long long)(plain.size() - i)) __builtin_trap();
    search.older();
    settle(search, step);
  }
  for (size_t i = 0; i < plain.size() && i < 50; i++) {
    if (text.position_of(search.current().start) != plain[i]) __builtin_trap();
    search.newer();
    settle(search, step);
  }
  return 0;
}
