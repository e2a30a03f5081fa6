#include "app/core/reader_text.h"

#include <algorithm>
#include <cstring>

void pelk_reader_text::set_line_limit(int lines) {
  limit_ = std::max(min_lines, std::min(max_lines, lines));
}

namespace {

void append_readable(std::string& out, const char* text, int length, bool keep_newlines) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + (length > 0 ? length : 0);
  while (p < end) {
    // Printable ASCII, the bulk of game text, goes in runs.
    const unsigned char* run = p;
    while (p < end && *p >= 0x20 && *p < 0x7f) ++p;
    if (p > run) out.append(reinterpret_cast<const char*>(run), p - run);
    if (p == end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      if (c == '\t') out += ' ';
      else if (c == '\n' && keep_newlines) out += '\n';
      ++p;
      continue;
    }
    // A well-formed UTF-8 sequence is kept (no overlong form, surrogate
    // or code point past U+10FFFF: GTK refuses text that holds one).
    int n = 0;
    if (c >= 0xc2 && c <= 0xdf) n = 1;
    else if (c >= 0xe0 && c <= 0xef) n = 2;
    else if (c >= 0xf0 && c <= 0xf4) n = 3;
    bool whole = n > 0 && end - p > n;
    for (int i = 1; whole && i <= n; i++) whole = (p[i] & 0xc0) == 0x80;
    if (whole && n == 2) {
      const unsigned int cp = ((c & 0x0fu) << 12) | ((p[1] & 0x3fu) << 6);
      whole = cp >= 0x800 && (cp < 0xd800 || cp > 0xdfff);
    }
    if (whole && n == 3) {
      const unsigned int cp = ((c & 0x07u) << 18) | ((p[1] & 0x3fu) << 12);
      whole = cp >= 0x10000 && cp <= 0x10ffff;
    }
    if (whole) {
      out.append(reinterpret_cast<const char*>(p), n + 1);
      p += n + 1;
      continue;
    }
    // A stray byte is the Latin-1 character of its value; C1 controls go.
    if (c >= 0xa0) {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
    ++p;
  }
}

}  // namespace

void pelk_append_readable(std::string& out, const char* text, int length) {
  append_readable(out, text, length, false);
}

void pelk_reader_text::add_line(const char* text, int length) {
  // Kept as shown (a line holds no newline) and made readable only if it is
  // still among the last lines when the control gets it: a flood drops most.
  const size_t at = batch_.size();
  if (length > 0) batch_.append(text, length);
  // The count of lines depends on the newlines: one inside a line would
  // make two.
  char* p = &batch_[0] + at;
  char* const end = &batch_[0] + batch_.size();
  while ((p = static_cast<char*>(memchr(p, '\n', end - p))) != nullptr) *p++ = ' ';
  batch_ += '\n';
  // A flood longer than the control keeps is cut while it gathers, so the
  // batch never holds more than twice the limit.
  if (++batch_lines_ >= 2 * limit_) trim_batch();
}

void pelk_reader_text::trim_batch() {
  if (batch_lines_ <= limit_) return;
  int drop = batch_lines_ - limit_;
  size_t at = 0;
  while (drop-- > 0) at = batch_.find('\n', at) + 1;
  batch_.erase(0, at);
  batch_lines_ = limit_;
}

void pelk_reader_text::set_partial(const char* text, int length) {
  partial_.clear();
  pelk_append_readable(partial_, text, length);
}

void pelk_reader_text::clear() {
  batch_.clear();
  batch_lines_ = 0;
  partial_.clear();
  cleared_ = true;
}

pelk_reader_update pelk_reader_text::tick() {
  if (wait_ > 0) --wait_;
  const bool flood = batch_lines_ >= std::max(1, limit_ / 4);
  if (flood && wait_ > 0) return pelk_reader_update();
  if (flood) wait_ = flood_ticks;
  return take_update();
}

pelk_reader_update pelk_reader_text::take_update() {
  pelk_reader_update u;
  u.keep_lines = shown_lines_;
  if (cleared_ || batch_lines_ >= limit_) {
    trim_batch();
    u.replace = true;
    shown_lines_ = batch_lines_;
  } else {
    if (batch_lines_ == 0 && partial_ == partial_shown_) return u;
    u.drop_tail = !partial_shown_.empty();
    const int total = shown_lines_ + batch_lines_;
    u.drop_lines = std::max(0, total - limit_);
    shown_lines_ = total - u.drop_lines;
  }
  u.text.reserve(batch_.size() + partial_.size());
  append_readable(u.text, batch_.data(), static_cast<int>(batch_.size()), true);
  u.text += partial_;
  partial_shown_ = partial_;
  batch_.clear();
  batch_lines_ = 0;
  cleared_ = false;
  return u;
}

void pelk_split_reader_area(const pelk_rect& main, pelk_rect* display, pelk_rect* reader) {
  constexpr int min_height = 80;
  int h = std::max(main.height / 3, std::min(min_height, main.height / 2));
  h = std::max(1, std::min(h, main.height - 1));
  *display = main;
  display->height = std::max(1, main.height - h);
  *reader = main;
  reader->y = main.y + display->height;
  reader->height = std::max(1, main.height - display->height);
}
