// Any text under a click: the link finder at every offset of the first
// line, and the same text in a scrollback with real presses on it. Checked:
// a link lies inside the text, holds the click and only link characters,
// reads as an address, and is handed to the opener whole (with "http://" in
// front when it has no scheme) or refused, never cut.
#include "display/link_finder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display_host.h"
#include "display/text_buffer.h"
#include "fuzz/fuzz_support.h"

namespace {

// Counts what reaches the opener and keeps the last one.
class counting_opener : public pelk_link_opener {
 public:
  bool opens_links() const override { return true; }
  void open_url(const char* url) override {
    last_opened = url;
    opened_count++;
  }
  std::string last_opened;
  int opened_count = 0;
};

bool has_scheme(const std::string& s) {
  return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0 || s.rfind("ftp://", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_logs();
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int length = (int)text.size();
  for (int offset = -1; offset <= length; offset++) {
    int first = -1, last = -1;
    if (!find_link(text.data(), length, offset, &first, &last)) continue;
    if (first < 0 || last >= length || first > offset || offset > last) abort();
    const std::string word = text.substr((size_t)first, (size_t)(last - first + 1));
    for (char c : word)
      if (!pelk_is_link_char((unsigned char)c)) abort();
    if (!looks_like_address(word.c_str()) || word.find('.') == std::string::npos) abort();
    char url[pelk_link_capacity + 1];
    if (pelk_link_url(text.data(), first, last, url, (int)sizeof url)) {
      const std::string expected = has_scheme(word) ? word : "http://" + word;
      if (expected != url) abort();
    } else if ((has_scheme(word) ? 0 : 7) + word.size() < sizeof url) {
      abort();  // it fitted but was refused
    }
  }

  // The same bytes in a scrollback, pressed on at a few places.
  counting_opener opener;
  pelk_text_buffer buffer;
  buffer.set_link_opener(&opener);
  pelk_glyph_metrics m{};
  for (int i = 0; i < 256; i++) m.widths[i] = 6;
  m.height = 10;
  buffer.set_glyph_metrics(m);
  buffer.set_client_size(600, 100);
  buffer.append_text(text.data(), length);
  for (int press = 0; press < 8 && press < length; press++) {
    pelk_mouse_input in;
    in.kind = pelk_mouse_input::left_down;
    in.left_held = true;
    in.x = (unsigned char)text[(size_t)press] * 3 % 600;
    in.y = (unsigned char)text[(size_t)(length - 1 - press)] % 100;
    const int before = opener.opened_count;
    buffer.handle_mouse(in);
    if (opener.opened_count != before) {
      if (opener.last_opened.size() > (size_t)pelk_link_capacity) abort();
      if (!buffer.has_selection()) abort();
      std::string selected;
      if (!buffer.collect_text(buffer.selection_start(), buffer.selection_end(), selected)) abort();
      const std::string expected = has_scheme(selected) ? selected : "http://" + selected;
      if (expected != opener.last_opened) abort();
    }
    in.kind = pelk_mouse_input::left_up;
    in.left_held = false;
    buffer.handle_mouse(in);
  }
  return 0;
}
