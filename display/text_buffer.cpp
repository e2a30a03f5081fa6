#include "display/text_buffer.h"

#include <cstdlib>
#include <cstring>

#include "display/byte_scan.h"
#include "display/out_of_memory.h"
#include "display/page_arena.h"
#include "support/debug_log.h"

namespace {

// Replacements for bytes 0x80..0xFF, sixteen per row.
const char transliteration[129] =
    "E 'f\"-tt^%S<O Z "
    " ''\"\"*--~ s>o zY"
    " !cLoY|S-Ca<!-R-"
    "ox23'uP..1o>   ?"
    "AAAAAAACEEEEIIII"
    "DNOOOOOxOUUUUYPS"
    "aaaaaaaceeeeiiii"
    "onooooo/ouuuuypy";

struct buffer_lock {
  explicit buffer_lock(pelk_text_buffer& b) : buffer(b) { buffer.lock(); }
  ~buffer_lock() { buffer.unlock(); }
  pelk_text_buffer& buffer;
};

constexpr size_t line_slab_bytes = 65536;

}  // namespace

struct pelk_text_buffer::line_slab {
  line_slab* next;
  pelk_textctrl_line lines[(line_slab_bytes - sizeof(void*)) / sizeof(pelk_textctrl_line)];
};

pelk_text_buffer::pelk_text_buffer() {
  line_table_ = static_cast<pelk_textctrl_line**>(calloc((size_t)line_capacity_, sizeof(pelk_textctrl_line*)));
  if (!line_table_) display_out_of_memory("line table", (long long)line_capacity_ * sizeof(void*));
}

pelk_text_buffer::~pelk_text_buffer() {
  for (int i = 0; i < line_capacity_; i++)
    if (line_table_[i]) clear_line(line_table_[i]);
  free(line_table_);
  while (line_slabs_) {
    line_slab* next = line_slabs_->next;
    display_arena_give_slab(line_slabs_, line_slab_bytes);
    line_slabs_ = next;
  }
  while (raw_first_) {
    pelk_textctrl_chunk* next = raw_first_->next;
    pelk_chunk_destroy(raw_first_);
    raw_first_ = next;
  }
}

void pelk_text_buffer::clear_line(pelk_textctrl_line* line) {
  pelk_textctrl_chunk* c = line->first;
  while (c) {
    pelk_textctrl_chunk* next = c->next;
    pelk_chunk_destroy(c);
    c = next;
  }
  line->first = nullptr;
  line->tail = &line->first;
  line->hard_newline = 0;
}

pelk_textctrl_line* pelk_text_buffer::line_at(int index) const {
  if (index < 0 || index >= line_capacity_) return nullptr;
  return line_table_[index];
}

pelk_textctrl_line* pelk_text_buffer::get_or_create_line(int index) {
  if (index < 0) return nullptr;
  if (index >= line_capacity_) {
    // Lines are only ever created at last_line + 1, so one step suffices.
    // realloc moves a large table by remapping its pages, not by copying.
    int capacity = line_capacity_ + line_table_step;
    auto** table = static_cast<pelk_textctrl_line**>(realloc(line_table_, (size_t)capacity * sizeof(pelk_textctrl_line*)));
    if (!table) display_out_of_memory("line table", (long long)capacity * sizeof(void*));
    memset(table + line_capacity_, 0, sizeof(pelk_textctrl_line*) * (size_t)line_table_step);
    line_table_ = table;
    line_capacity_ = capacity;
    if (index >= line_capacity_) return nullptr;
  }
  pelk_textctrl_line*& slot = line_table_[index];
  if (!slot) {
    const int per_slab = (int)(sizeof(line_slab::lines) / sizeof(pelk_textctrl_line));
    if (!line_slabs_ || line_slab_used_ == per_slab) {
      auto* fresh = static_cast<line_slab*>(display_arena_take_slab(line_slab_bytes));
      if (!fresh) display_out_of_memory("line objects", (long long)line_slab_bytes);
      fresh->next = line_slabs_;
      line_slabs_ = fresh;
      line_slab_used_ = 0;
    }
    slot = &line_slabs_->lines[line_slab_used_++];
    slot->first = nullptr;
    slot->tail = &slot->first;
    slot->hard_newline = 0;
  }
  return slot;
}

int pelk_text_buffer::text_width(const char* bytes) const {
  int sum = 0;
  const int* w = metrics_.widths;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; p++) sum += w[*p];
  return sum;
}

int pelk_text_buffer::text_width(const char* bytes, int length) const {
  int sum = 0;
  const int* w = metrics_.widths;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  for (int i = 0; i < length; i++) sum += w[p[i]];
  return sum;
}

int pelk_text_buffer::get_visible_line_count() const {
  if (metrics_.height <= 0) {
    if (debug_level >= 2)
      debug_log("Error in pelk_textctrl::get_visible_line_count(), font height %d.\n", metrics_.height);
    return 20;
  }
  int n = client_height_ / metrics_.height;
  return n < 1 ? 1 : n;
}

void pelk_text_buffer::get_cell_size(int* width, int* height) const {
  int w = 0;
  for (int c = 32; c <= 126; c++)
    if (metrics_.widths[c] > w) w = metrics_.widths[c];
  *width = w;
  *height = metrics_.height;
}

void pelk_text_buffer::set_colors(const pelk_color& foreground, const pelk_color& background) {
  foreground_ = foreground;
  background_ = background;
  base_background_ = background;
}

void pelk_text_buffer::set_glyph_metrics(const pelk_glyph_metrics& metrics) {
  metrics_ = metrics;
  relayout();
}

int pelk_text_buffer::set_client_size(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  if (width == last_width_) return 0;
  relayout();
  last_width_ = width;
  return 1;
}

void pelk_text_buffer::append_text(const char* input) {
  if (!input) return;
  append_text(input, (int)strlen(input));
}

void pelk_text_buffer::append_text(const char* input, int length) {
  if (!input || length < 0) return;
  buffer_lock hold(*this);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(input);
  const unsigned char* end = p + length;
  if (skip_leading_newlines_) {
    while (p < end && *p == '\n') p++;
    skip_leading_newlines_ = 0;
  }
  // Translate: tabs expanded, bytes >= 0x80 transliterated, at most
  // max_append characters (the rest is dropped).
  char out[max_append + 1];
  int n = 0;
  int column = tab_column_;
  for (; p < end && *p && n < max_append; p++) {
    unsigned char c = *p;
    if (c >= 0x20 && c < 0x80) {
      // Plain text passes unchanged: copy the whole run at once.
      size_t left = (size_t)(end - p);
      size_t room = (size_t)(max_append - n);
      size_t k = display_run_length(p, left < room ? left : room, 0x20, 0x7F);
      memcpy(out + n, p, k);
      n += (int)k;
      column += (int)k;
      p += k - 1;
    } else if (c == '\t') {
      int stop = (column / 8 + 1) * 8;
      while (column < stop && n < max_append) {
        out[n++] = ' ';
        column++;
      }
    } else if (c == '\n' || c == '\r') {
      out[n++] = (char)c;
      column = 0;
    } else if (c >= 0x80) {
      out[n++] = transliteration[c - 0x80];
      column++;
    } else {
      out[n++] = (char)c;
      column++;
    }
  }
  tab_column_ = column;
  pelk_textctrl_chunk* raw = pelk_chunk_create(out, n, foreground_);
  *raw_tail_ = raw;
  raw_tail_ = &raw->next;
  layout_chunk(raw, n);
}

void pelk_text_buffer::end_line_by_newline() {
  pelk_textctrl_line* line = get_or_create_line(last_line_);
  line->hard_newline = 1;
  last_line_++;
  get_or_create_line(last_line_);
  if (!scrolled_back_ && !top_anchored_) scroll_position_ = last_line_;
}

void pelk_text_buffer::layout_chunk(const pelk_textctrl_chunk* raw, int length) {
  const char* p = raw->text;
  const char* end = p + length;
  for (;;) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
    add_chunk_to_line(p, nl ? (int)(nl - p) : (int)(end - p), raw);
    if (!nl) break;
    end_line_by_newline();
    p = nl + 1;
    if (p == end) break;  // a text ending in '\n' leaves an empty current line
  }
}

void pelk_text_buffer::add_chunk_to_line(const char* bytes, int length, const pelk_textctrl_chunk* raw) {
  pelk_textctrl_line* line = get_or_create_line(last_line_);
  int total = 0;
  for (const pelk_textctrl_chunk* c = line->first; c; c = c->next) total += c->width;
  pelk_textctrl_chunk* chunk = pelk_chunk_create(bytes, length, raw->color);
  chunk->width = text_width(chunk->text, length);
  total += chunk->width;
  *line->tail = chunk;
  line->tail = &chunk->next;
  if (wrap_enabled_ && total >= client_width_) calc_break_position(line);
}

bool pelk_text_buffer::find_break_point(pelk_textctrl_chunk* start, pelk_textctrl_chunk** chunk, int* offset) const {
  const int* w = metrics_.widths;
  const int limit = client_width_;
  int sum = 0;
  pelk_textctrl_chunk* space_chunk = nullptr;
  int space_offset = 0;
  pelk_textctrl_chunk* fit_chunk = nullptr;
  int fit_offset = 0;
  for (pelk_textctrl_chunk* c = start; c; c = c->next) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(c->text);
    for (int i = 0; t[i]; i++) {
      sum += w[t[i]];
      if (sum >= limit) {
        if (space_chunk) {
          *chunk = space_chunk;
          *offset = space_offset;
          return true;
        }
        if (fit_chunk) {
          *chunk = fit_chunk;
          *offset = fit_offset;
          return true;
        }
        return false;
      }
      if (t[i] == ' ' || t[i] == '\t') {
        space_chunk = c;
        space_offset = i + 1;
      }
      fit_chunk = c;
      fit_offset = i + 1;
    }
  }
  if (!fit_chunk) return false;
  *chunk = fit_chunk;
  *offset = fit_offset;
  return true;
}

void pelk_text_buffer::calc_break_position(pelk_textctrl_line* line) {
  pelk_textctrl_chunk* c = line->first;
  while (c) {
    pelk_textctrl_chunk* b = nullptr;
    int k = 0;
    if (!find_break_point(c, &b, &k)) return;
    bool in_list = false;
    for (pelk_textctrl_chunk* x = c; x; x = x->next)
      if (x == b) {
        in_list = true;
        break;
      }
    if (!in_list) {
      if (debug_level >= 2) debug_log("Error in pelk_textctrl::calc_break_position(), broken chunk not in list?\n");
      return;
    }
    int b_length = (int)strlen(b->text);
    pelk_textctrl_chunk* lower = pelk_chunk_create(b->text + k, b_length - k, b->color);
    lower->width = text_width(lower->text, b_length - k);
    lower->next = b->next;
    pelk_chunk_truncate(b, k);
    b->width = text_width(b->text, k);
    b->next = nullptr;
    line->tail = &b->next;

    last_line_++;
    if (!scrolled_back_ && !top_anchored_) scroll_position_ = last_line_;
    line = get_or_create_line(last_line_);
    if (line->first) {
      if (debug_level >= 2) debug_log("Error in pelk_textctrl::calc_break_position(), next line has stuff in it?\n");
    }
    line->first = lower;
    int sum = 0;
    pelk_textctrl_chunk* last = lower;
    for (pelk_textctrl_chunk* x = lower; x; x = x->next) {
      sum += x->width;
      last = x;
    }
    line->tail = &last->next;
    if (sum < client_width_) return;
    c = lower;
  }
}

void pelk_text_buffer::relayout() {
  buffer_lock hold(*this);
  last_line_ = 0;
  scroll_position_ = 0;
  for (int i = 0; i < line_capacity_; i++)
    if (line_table_[i]) clear_line(line_table_[i]);
  for (const pelk_textctrl_chunk* raw = raw_first_; raw; raw = raw->next) layout_chunk(raw, (int)strlen(raw->text));
}

void pelk_text_buffer::clear() {
  clear_selection();
  buffer_lock hold(*this);
  last_line_ = 0;
  tab_column_ = 0;
  scroll_position_ = 0;
  skip_leading_newlines_ = 1;
  for (int i = 0; i < line_capacity_; i++)
    if (line_table_[i]) clear_line(line_table_[i]);
  while (raw_first_) {
    pelk_textctrl_chunk* next = raw_first_->next;
    pelk_chunk_destroy(raw_first_);
    raw_first_ = next;
  }
  raw_tail_ = &raw_first_;
  get_or_create_line(0);
}

void pelk_text_buffer::scroll_to(int n) {
  if (n < 0) n = 0;
  int bound = top_anchored_ ? last_line_ : last_line_ + get_visible_line_count();
  scroll_position_ = n < bound ? n : bound;
  request_repaint();
}

int pelk_text_buffer::scroll_to_thumb(int thumb) {
  if (!top_anchored_) thumb += get_visible_line_count();
  scroll_to(thumb);
  return thumb;
}

void pelk_text_buffer::get_scroll_info(int* position, int* range, int* page) const {
  int v = get_visible_line_count();
  *page = v;
  if (top_anchored_) {
    *position = scroll_position_;
    *range = last_line_ + v + 1;
  } else {
    *position = scroll_position_ - v;
    *range = last_line_;
  }
}

void pelk_text_buffer::line_text(int index, std::string& out) const {
  out.clear();
  const pelk_textctrl_line* line = line_at(index);
  if (!line) return;
  for (const pelk_textctrl_chunk* c = line->first; c; c = c->next) out += c->text;
}
