// Link clicks and colour flashes of the scrollback control: the parts that
// need no window.
#include <string>

#include "display/link_finder.h"
#include "display/text_buffer.h"
#include "support/debug_log.h"

int pelk_text_buffer::url_clicked_on(int line, int offset) {
  if (!link_opener_ || !link_opener_->opens_links()) return 0;
  if (!line_at(line)) {
    if (debug_level >= 2 && line != 0)
      debug_log("Error in url_clicked_on(), null line %d.\n", line);
    return 0;
  }
  // A link is one word; the line is read up to the size of one append,
  // which is more than any link that can be opened.
  std::string text;
  line_text(line, text, (size_t)max_append);
  int first = 0, last = 0;
  if (!find_link(text.data(), (int)text.size(), offset, &first, &last)) return 0;
  char url[pelk_link_capacity + 1];
  if (!pelk_link_url(text.data(), first, last, url, (int)sizeof url)) {
    if (debug_level >= 2)
      debug_log("url_clicked_on() - link of %d characters refused.\n", last - first + 1);
    return 0;
  }
  link_opener_->open_url(url);
  selection_active_ = 1;
  selecting_ = 0;
  selection_start_ = anchor_ = {line, first};
  selection_end_ = drag_end_ = {line, last};
  copy_selection_to_clipboard();
  request_repaint();
  url_clicked_ = 1;
  return 1;
}

int pelk_text_buffer::parse_colorflash(const char* arguments) {
  const int total = flashes_.parse(arguments);
  if (total <= 0) return 0;
  flash_tick();
  start_flash_animation(total);
  request_repaint();
  return total;
}

bool pelk_text_buffer::flash_tick() {
  if (flashes_.empty()) return false;
  pelk_color c;
  // The last step ends on its target; the tick after shows the base again.
  background_ = flashes_.current_flash_color(&c) ? c : base_background_;
  return true;
}
