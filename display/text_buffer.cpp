// Appending, clearing, the scroll primitives and reading lines back.
// Laying out and releasing old text are in text_layout.cpp.
#include "display/text_buffer.h"

#include <cstring>

#include "display/byte_scan.h"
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

// Holds the buffer's lock for a scope, early returns included. append_stored_locked, add_run and
// place_run take no lock and rely on the caller's.
struct buffer_lock {
  explicit buffer_lock(pelk_text_buffer& b) : buffer(b) { buffer.lock(); }
  ~buffer_lock() { buffer.unlock(); }
  pelk_text_buffer& buffer;
};

// Runs longer than this start a new run record, so a byte offset into a run
// always fits the line record.
constexpr uint32_t longest_run = 1u << 30;

// Components outside 0..255 are clamped before packing, so none spills into its neighbour: (300,
// 128, -5) gives 0xFF8000.
uint32_t pack_rgb(const pelk_color& c) {
  auto clamp = [](int v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
  return clamp(c.r) << 16 | clamp(c.g) << 8 | clamp(c.b);
}

}  // namespace

pelk_text_buffer::pelk_text_buffer() {
  store_.add_user(this);
  // stop_widths_ has no initial value, so it is filled here before any text can be laid out.
  set_stop_widths();
}

pelk_text_buffer::~pelk_text_buffer() { store_.remove_user(this); }

// A run number past the table stands for the end of the text, which is where a line without bytes
// starts. With no runs at all there is no position to give.
uint64_t pelk_text_buffer::store_position(uint32_t run, uint32_t offset) const {
  size_t r = run_index(run);
  if (r < runs_.size()) return runs_[r].pos + offset;
  if (runs_.empty()) return pelk_text_store_user::nothing;
  return runs_.back().pos + runs_.back().length;
}

const pelk_textctrl_line* pelk_text_buffer::line_at(int index) const {
  if (index < 0 || (size_t)index >= lines_.size()) return nullptr;
  return &lines_[(size_t)index];
}

uint64_t pelk_text_buffer::line_store_position(int index) const {
  if (index < 0 || (size_t)index >= lines_.size()) return pelk_text_store_user::nothing;
  return store_position(lines_[(size_t)index].run, lines_[(size_t)index].offset);
}

// Two binary searches: the first run that ends after pos, then the last line that starts at or
// before it. The offset is counted through the runs, because neighbouring runs may leave a gap in
// the store.
pelk_text_position pelk_text_buffer::position_of(uint64_t pos) const {
  const size_t r =
      runs_.partition_point([&](const pelk_text_run& x) { return x.pos + x.length <= pos; });
  if (r == runs_.size() || runs_[r].pos > pos || lines_.empty() || pos < oldest_text())
    return {-1, 0};
  // Line starts only grow with the index; the last one at or before pos.
  size_t line = lines_.partition_point(
      [&](const pelk_textctrl_line& l) { return store_position(l.run, l.offset) <= pos; });
  if (line == 0) return {-1, 0};
  line--;
  const pelk_textctrl_line& l = lines_[line];
  const long long offset =
      bytes_between({l.run, l.offset}, {runs_front_ + (uint32_t)r, (uint32_t)(pos - runs_[r].pos)});
  return {(int)line, (int)offset};
}

int pelk_text_buffer::line_capacity() const {
  // The count is rounded up to whole steps with at least one: 0 to 65536 lines give 65536, and
  // 65537 give 131072.
  long long n = (long long)lines_.size();
  long long steps = n <= line_table_step ? 1 : (n + line_table_step - 1) / line_table_step;
  long long capacity = steps * line_table_step;
  return capacity > INT32_MAX ? INT32_MAX : (int)capacity;
}

// Sums the rest of a's run, the whole runs between and the offset into b's run: from offset 10 of
// a run of 30, across a run of 7, to offset 4 is 20 + 7 + 4 = 31.
long long pelk_text_buffer::bytes_between(run_place a, run_place b) const {
  size_t ra = run_index(a.run), rb = run_index(b.run);
  if (ra == rb) return (long long)b.offset - a.offset;
  long long n = ra < runs_.size() ? (long long)runs_[ra].length - a.offset : 0;
  for (size_t r = ra + 1; r < rb && r < runs_.size(); r++) n += runs_[r].length;
  return n + b.offset;
}

// A line stores no length, so it is measured up to the start of the next one, less the newline
// between them. The last line runs to the end of the text.
long long pelk_text_buffer::line_span(size_t index) const {
  const pelk_textctrl_line& a = lines_[index];
  run_place end{runs_end(), 0};
  int newline = 0;
  if (index + 1 < lines_.size()) {
    end = {lines_[index + 1].run, lines_[index + 1].offset};
    newline = a.hard_newline;
  }
  long long n = bytes_between({a.run, a.offset}, end) - newline;
  return n < 0 ? 0 : n;
}

int pelk_text_buffer::line_length(int index) const {
  if (index < 0 || (size_t)index >= lines_.size()) return 0;
  long long n = line_span((size_t)index);
  return n > INT32_MAX ? INT32_MAX : (int)n;
}

void pelk_text_buffer::line_text(int index, std::string& out, size_t max_bytes) const {
  out.clear();
  for_each_piece(index, [&](const char* text, int n, const pelk_color&) {
    size_t room = max_bytes - out.size();
    out.append(text, (size_t)n < room ? (size_t)n : room);
    return out.size() < max_bytes;
  });
}

size_t pelk_text_buffer::bytes_reserved() const {
  return store_.bytes_reserved() + runs_.bytes_reserved() + lines_.bytes_reserved();
}

int pelk_text_buffer::text_width(const char* bytes) const {
  int sum = 0;
  const int* w = metrics_.widths;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; p++)
    sum += w[*p];
  return sum;
}

int pelk_text_buffer::text_width(const char* bytes, int length) const {
  int sum = 0;
  const int* w = metrics_.widths;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  for (int i = 0; i < length; i++) sum += w[p[i]];
  return sum;
}

// Only whole lines count, and at least one: a client height of 500 with 16 pixel lines gives 31.
// Until glyph metrics are set the height is 0, and the fixed 20 avoids dividing by it.
int pelk_text_buffer::get_visible_line_count() const {
  if (metrics_.height <= 0) {
    if (debug_level >= 2)
      debug_log("Error in pelk_textctrl::get_visible_line_count(), font height %d.\n",
                metrics_.height);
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
  foreground_rgb_ = pack_rgb(foreground);
  // During a flash the new background waits for the flash to end.
  if (flashes_.empty()) background_ = background;
  base_background_ = background;
}

void pelk_text_buffer::set_glyph_metrics(const pelk_glyph_metrics& metrics) {
  // The same font again (each login applies the character's) would lay out
  // the whole scrollback to the same lines; while the view follows the end
  // nothing else would change either.
  const bool same = memcmp(&metrics, &metrics_, sizeof metrics) == 0;
  metrics_ = metrics;
  set_stop_widths();
  if (same && !scrolled_back_ && !top_anchored_ && !state_.stale) return;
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

void pelk_text_buffer::set_wrap_enabled(int flag) {
  flag = flag ? 1 : 0;
  if (flag == wrap_enabled_) return;
  wrap_enabled_ = flag;
  // The last line is looked at again, with the new rule, by the next append.
  state_.stale = true;
}

void pelk_text_buffer::text_dropped() {
  if (dropped_logged_) return;
  dropped_logged_ = true;
  if (debug_level >= 1)
    debug_log("Error in pelk_textctrl::append_text(), out of memory, text dropped.\n");
}

bool pelk_text_buffer::reserve_lines(size_t n) { return store_.reserve_records(lines_, n); }

int pelk_text_buffer::reserve_append(int length) {
  if (length < 0) length = 0;
  // A byte can end at most two lines (a break at a space, then within the word).
  const size_t lines = 2 * (size_t)length + 2;
  if (runs_.has_room(1) && lines_.has_room(lines)) return 1;
  buffer_lock hold(*this);
  if (!store_.reserve_records(runs_, 1) || !reserve_lines(lines)) {
    text_dropped();
    return 0;
  }
  return 1;
}

// tab_column_ survives between calls, so a tab lines up even when its line arrived in several
// appends. A NUL ends the input.
int pelk_text_buffer::translate(const unsigned char* p, const unsigned char* end, char* out) {
  // Tabs expanded, bytes >= 0x80 transliterated, at most max_append
  // characters (the rest is dropped).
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
      // The next multiple of 8 above the column: column 10 gets six spaces up to 16, and column 8
      // a full eight. The fill stops early when out is full.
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
  return n;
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
  // Only the first append after a clear loses its leading newlines: the flag falls even when the
  // text was empty.
  if (skip_leading_newlines_) {
    while (p < end && *p == '\n') p++;
    skip_leading_newlines_ = 0;
  }
  char out[max_append];
  const int n = translate(p, end, out);
  // Room for the run, the lines and the bytes is taken before anything is stored, so a shortage
  // drops the whole text and leaves no bytes without records.
  if (!store_.reserve_records(runs_, 1) || !reserve_lines(2 * (size_t)n + 2) ||
      !store_.reserve((size_t)n)) {
    text_dropped();
    return;
  }
  add_run(store_.append(out, (size_t)n), (uint32_t)n, foreground_rgb_);
}

int pelk_text_buffer::reserve_runs(size_t runs, size_t bytes) {
  if (has_room_for(runs, bytes)) return 1;
  buffer_lock hold(*this);
  if (!store_.reserve_records(runs_, runs) || !reserve_lines(2 * bytes + 2)) {
    text_dropped();
    return 0;
  }
  return 1;
}

// Places the records of the batch first and lays out at the end. from is the first byte not laid
// out yet, and laid tells that there is none. layout_from runs to the end of the text, so later
// runs need no start of their own.
void pelk_text_buffer::append_stored_runs(const pelk_stored_run* batch, size_t n) {
  if (n == 0) return;
  size_t bytes = 0;
  for (size_t i = 0; i < n; i++) bytes += batch[i].length;
  buffer_lock hold(*this);
  if (!store_.reserve_records(runs_, n) || !reserve_lines(2 * bytes + 2)) {
    text_dropped();
    return;
  }
  // Layout waits for the last run: it walks on from the first new byte.
  bool laid = true;
  run_place from{};
  pelk_text_run* last = runs_.empty() ? nullptr : &runs_.back();
  for (size_t i = 0; i < n; i++) {
    const pelk_stored_run& b = batch[i];
    // The usual run: text after the last run's, with lines begun and laid
    // out so far; it lengthens the last run or becomes the next.
    if (last && b.length > 0 && !skip_leading_newlines_ && !state_.stale && !lines_.empty() &&
        b.pos >= last->pos + last->length && store_.holds(b.pos)) {
      tab_column_ = b.column_after >= 0 ? b.column_after : tab_column_ + (int)b.length;
      if (last->rgb == b.rgb && last->pos + last->length == b.pos &&
          last->length + b.length <= longest_run) {
        // from is taken before the length grows, since the old length is the offset of the first
        // new byte.
        if (laid) from = {runs_end() - 1, last->length};
        last->length += b.length;
      } else {
        runs_.push_back({b.pos, b.length, b.rgb});
        last = &runs_.back();
        if (laid) from = {runs_end() - 1, 0};
      }
      laid = false;
      continue;
    }
    uint64_t pos = b.pos;
    uint32_t length = b.length;
    if (length > 0 && !store_.holds(pos)) continue;
    if (skip_leading_newlines_) {
      size_t k = 0;
      while (length > 0 && *store_.piece(pos, 1, &k) == '\n') {
        pos++;
        length--;
      }
      skip_leading_newlines_ = 0;
    }
    const bool in_order = runs_.empty() || pos >= runs_.back().pos + runs_.back().length;
    if (!in_order) {
      // Shown as a copy (as append_stored_text would): what waits is laid
      // out first.
      if (!laid) layout_from(from.run, from.offset);
      laid = true;
      // The bytes may lie in several pieces of the store, while append_stored_locked reads one
      // array. A stored run has at most max_append bytes.
      char text[max_append];
      store_.copy_out(pos, length, text);
      append_stored_locked(text, (int)length, pos, b.rgb);
      last = runs_.empty() ? nullptr : &runs_.back();
      continue;
    }
    tab_column_ = b.column_after >= 0 ? b.column_after : tab_column_ + (int)length;
    const run_place at = place_run(pos, length, b.rgb);
    last = runs_.empty() ? nullptr : &runs_.back();
    // After a wrap switch the last line is wrapped again from its own start, so from goes back
    // there instead of to the new bytes.
    if (state_.stale) {
      const pelk_textctrl_line line = lines_.back();
      reset_line_state({line.run, line.offset});
      from = {line.run, line.offset};
      laid = false;
    } else if (length > 0 && laid) {
      from = at;
      laid = false;
    }
  }
  if (!laid) layout_from(from.run, from.offset);
}

void pelk_text_buffer::append_stored_text(const char* input, int length, uint64_t pos) {
  if (!input || length < 0) return;
  buffer_lock hold(*this);
  // Memory first: taking it may release the oldest text, and with it the
  // text to append when that was old already (a rebuild from the render
  // list); then there is nothing left to show of it.
  if (!store_.reserve_records(runs_, 1) || !reserve_lines(2 * (size_t)length + 2)) {
    text_dropped();
    return;
  }
  append_stored_locked(input, length, pos, foreground_rgb_);
}

// Text that is plain, in order and at most max_append long becomes a record of the bytes already
// stored; other text is translated and stored again as a copy.
void pelk_text_buffer::append_stored_locked(const char* input, int length, uint64_t pos,
                                            uint32_t rgb) {
  if (length > 0 && !store_.holds(pos)) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(input);
  const unsigned char* end = p + length;
  if (skip_leading_newlines_) {
    while (p < end && *p == '\n') {
      p++;
      pos++;
    }
    skip_leading_newlines_ = 0;
  }
  const long long n = end - p;
  // Monotonic store positions let old text go block by block.
  const bool in_order = runs_.empty() || pos >= runs_.back().pos + runs_.back().length;
  const unsigned char* line_end = nullptr;
  if (n > max_append || !in_order || !display_unchanged_text(p, (size_t)n, &line_end)) {
    char out[max_append];
    const int k = translate(p, end, out);
    // reserve may release old text, perhaps the very bytes input points to; by now they have been
    // read into out and are not needed again.
    if (!store_.reserve((size_t)k)) {
      text_dropped();
      return;
    }
    add_run(store_.append(out, (size_t)k), (uint32_t)k, rgb);
    return;
  }
  // Without tabs the column counts the bytes since the last line end.
  tab_column_ = line_end ? (int)(end - line_end) : tab_column_ + (int)n;
  add_run(pos, (uint32_t)n, rgb);
}

void pelk_text_buffer::clear() {
  clear_selection();
  buffer_lock hold(*this);
  last_line_ = 0;
  tab_column_ = 0;
  scroll_position_ = 0;
  skip_leading_newlines_ = 1;
  // Numbering goes on after a clear: with front 10 and five runs the next run is 15. A leftover
  // number such as 12 then gives 12 - 15 modulo 2^32, far past the table.
  runs_front_ += (uint32_t)runs_.size();
  runs_.clear();
  front_skip_ = 0;
  lines_.clear();
  reset_line_state({runs_front_, 0});
  store_.collect();
  if (reserve_lines(1)) lines_.push_back({runs_front_, 0, 0});
}

// Unless anchored at the top, scroll_position_ lies one page past the top line of the view, so its
// bound is a page higher. With last_line_ 100 and 30 visible lines the bound is 130, or 100 when
// anchored.
void pelk_text_buffer::scroll_to(int n) {
  if (n < 0) n = 0;
  int bound = top_anchored_ ? last_line_ : last_line_ + get_visible_line_count();
  scroll_position_ = n < bound ? n : bound;
  request_repaint();
}

// The thumb names the top line, so a page is added when not anchored. The result is the position
// before scroll_to bounds it.
int pelk_text_buffer::scroll_to_thumb(int thumb) {
  if (!top_anchored_) thumb += get_visible_line_count();
  scroll_to(thumb);
  return thumb;
}

// Undoes the shift of scroll_to_thumb: with last_line_ 100 and 30 visible lines, position 130
// reports 100 in a range of 100, while an anchored view reports a range of 131.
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

// Records come first, since layout reads the new bytes through them. A stale last line is laid out
// again from its start even when n is 0.
void pelk_text_buffer::add_run(uint64_t pos, uint32_t n, uint32_t rgb) {
  const run_place at = place_run(pos, n, rgb);
  if (state_.stale) {
    const pelk_textctrl_line line = lines_.back();
    reset_line_state({line.run, line.offset});
    layout_from(line.run, line.offset);
    return;
  }
  if (n > 0) layout_from(at.run, at.offset);
}

inline pelk_text_buffer::run_place pelk_text_buffer::place_run(uint64_t pos, uint32_t n,
                                                               uint32_t rgb) {
  uint32_t run = runs_end(), offset = 0;
  if (n > 0) {
    pelk_text_run* last = runs_.empty() ? nullptr : &runs_.back();
    // Text of the same colour that follows directly in the store lengthens the last run: 5 bytes
    // at 120 after a run of 20 at 100 make one run of 25, with the new bytes at offset 20.
    if (last && last->rgb == rgb && last->pos + last->length == pos &&
        last->length + n <= longest_run) {
      run = runs_end() - 1;
      offset = last->length;
      last->length += n;
    } else {
      runs_.push_back({pos, n, rgb});
    }
  }
  // With n 0 this line names a run that does not exist yet; the next run pushed gets exactly that
  // number.
  if (lines_.empty()) {
    // The first text since the buffer was made: line 0 starts with it.
    lines_.push_back({run, offset, 0});
    last_line_ = 0;
    reset_line_state({run, offset});
  }
  return {run, offset};
}
