// The storage half of the scrollback control: every run appended since the
// last clear, laid out into display lines that fit the control's width.
//
// Toolkit-free: layout depends only on a table of glyph advances and a
// client size, so it is driven from a fixed table in tests and from the
// glyph font in the window (display/textctrl.h). The selection and mouse
// logic that needs no window lives here too (text_selection.cpp).
#pragma once

#include <string>

#include "display/chunk_pool.h"
#include "support/platform.h"

struct pelk_textctrl_line {
  pelk_textctrl_chunk* first;
  pelk_textctrl_chunk** tail;  // the slot where the next chunk is linked in
  int hard_newline;
};

// Pixel advance of each byte value and the line height.
struct pelk_glyph_metrics {
  int widths[256];
  int height;
};

// A place in the text: display line and byte offset across its chunks.
struct pelk_text_position {
  int line;
  int offset;
};
inline bool operator==(const pelk_text_position& a, const pelk_text_position& b) {
  return a.line == b.line && a.offset == b.offset;
}
inline bool operator!=(const pelk_text_position& a, const pelk_text_position& b) { return !(a == b); }

// The display that owns a text control; everything that moves the view goes
// through it so that follow mode stays consistent.
class pelk_textctrl_owner {
 public:
  virtual ~pelk_textctrl_owner() = default;
  virtual void stop_following() = 0;
  virtual void follow_output() = 0;
  virtual void scroll_back_lines(int n) = 0;
  virtual void scroll_forward_lines(int n) = 0;
};

// One mouse event as the toolkit reported it.
struct pelk_mouse_input {
  enum kind_t { other, left_down, left_up, middle_down, middle_up, right_down, right_up, motion, wheel };
  int kind = other;
  int x = 0;
  int y = 0;
  bool left_held = false;
  bool middle_held = false;
  bool right_held = false;
  int wheel_rotation = 0;
};

class pelk_text_buffer {
 public:
  static constexpr int line_table_step = 65536;
  static constexpr int max_append = 5999;

  pelk_text_buffer();
  virtual ~pelk_text_buffer();
  pelk_text_buffer(const pelk_text_buffer&) = delete;
  pelk_text_buffer& operator=(const pelk_text_buffer&) = delete;

  // Appending and layout.
  void append_text(const char* input);
  // The same for input of known length (stops early at a NUL byte).
  void append_text(const char* input, int length);
  void clear();
  void relayout();
  // Stores the glyph table (the font's widths and line height), then relayouts.
  void set_glyph_metrics(const pelk_glyph_metrics& metrics);
  void set_colors(const pelk_color& foreground, const pelk_color& background);
  // Stores the client size; a new width relayouts. Returns 1 when it did.
  int set_client_size(int width, int height);

  pelk_textctrl_line* line_at(int index) const;
  pelk_textctrl_line* get_or_create_line(int index);
  int text_width(const char* bytes) const;
  int text_width(const char* bytes, int length) const;
  int get_visible_line_count() const;
  void get_cell_size(int* width, int* height) const;

  // Scroll primitives.
  void scroll_to(int n);
  int scroll_to_thumb(int thumb);
  void get_scroll_info(int* position, int* range, int* page) const;
  void set_top_anchored(int flag) { top_anchored_ = flag ? 1 : 0; }
  void set_wrap_enabled(int flag) { wrap_enabled_ = flag ? 1 : 0; }
  void set_scrolled_back(int flag) { scrolled_back_ = flag ? 1 : 0; }

  int last_line() const { return last_line_; }
  int scroll_position() const { return scroll_position_; }
  int line_capacity() const { return line_capacity_; }
  int is_top_anchored() const { return top_anchored_; }
  int is_wrap_enabled() const { return wrap_enabled_; }
  int is_scrolled_back() const { return scrolled_back_; }
  int font_height() const { return metrics_.height; }
  int client_width() const { return client_width_; }
  int client_height() const { return client_height_; }
  const int* glyph_widths() const { return metrics_.widths; }
  const pelk_color& foreground() const { return foreground_; }
  const pelk_color& background() const { return background_; }
  const pelk_color& base_background() const { return base_background_; }
  void set_background(const pelk_color& c) { background_ = c; }
  const pelk_textctrl_chunk* raw_chunks() const { return raw_first_; }
  // The bytes of one display line (all its chunks), for tests and links.
  void line_text(int index, std::string& out) const;
  // Asks the window to repaint (nothing without a window).
  virtual void request_repaint() {}
  void lock() { lock_.lock(); }
  void unlock() { lock_.unlock(); }

  // Selection and hit-testing.
  pelk_text_position translate_xy_to_line_and_offset(int x, int y) const;
  // The clipboard text from start to end, both inclusive; "\r\n" only after
  // lines that ended in a newline. 0 (logged) when a line is missing.
  int collect_text(pelk_text_position start, pelk_text_position end, std::string& out) const;
  void clear_selection();
  void finish_selection();
  void copy_selection_to_clipboard();
  int has_selection() const { return selection_active_; }
  void handle_mouse(const pelk_mouse_input& in);
  // One autoscroll step while a drag is held outside the control.
  void autoscroll_step();
  int autoscroll() const { return autoscroll_; }
  pelk_text_position selection_start() const { return selection_start_; }
  pelk_text_position selection_end() const { return selection_end_; }
  pelk_text_position anchor() const { return anchor_; }
  pelk_text_position drag_end() const { return drag_end_; }
  int is_selecting() const { return selecting_; }
  void set_owner_display(pelk_textctrl_owner* owner) { owner_ = owner; }
  pelk_textctrl_owner* owner_display() const { return owner_; }

  // Calls f(text, length, color, selected) for each run of a display line,
  // split where the selection starts and ends. Returns 0 when the selection
  // start lies beyond the line (logged).
  template <class F>
  int for_each_run(int index, F&& f) const;

 protected:
  // Window hooks; the plain buffer does nothing.
  virtual void capture_mouse(bool) {}
  // A drag left the control vertically: start the autoscroll ticks.
  virtual void begin_autoscroll() {}
  virtual void put_on_clipboard(const std::string&) {}
  // Link click (filled by the link finder); 1 when a link was opened.
  virtual int url_clicked_on(int, int) { return 0; }

  pelk_textctrl_owner* owner_ = nullptr;
  int selection_active_ = 0;
  int selecting_ = 0;
  int url_clicked_ = 0;
  pelk_text_position anchor_{0, 0};
  pelk_text_position drag_end_{0, 0};
  pelk_text_position selection_start_{0, 0};
  pelk_text_position selection_end_{0, 0};
  int autoscroll_ = 0;

 private:
  void layout_chunk(const pelk_textctrl_chunk* raw, int length);
  void add_chunk_to_line(const char* bytes, int length, const pelk_textctrl_chunk* raw);
  bool find_break_point(pelk_textctrl_chunk* start, pelk_textctrl_chunk** chunk, int* offset) const;
  void calc_break_position(pelk_textctrl_line* line);
  void end_line_by_newline();
  static void clear_line(pelk_textctrl_line* line);
  int partial_line_error() const;

  pelk_textctrl_chunk* raw_first_ = nullptr;
  pelk_textctrl_chunk** raw_tail_ = &raw_first_;
  pelk_textctrl_line** line_table_ = nullptr;
  // Line objects are carved from slabs the buffer owns (one allocation per
  // few thousand lines instead of one per line).
  struct line_slab;
  line_slab* line_slabs_ = nullptr;
  int line_slab_used_ = 0;
  int line_capacity_ = line_table_step;
  int last_line_ = 0;
  int scroll_position_ = 0;
  int scrolled_back_ = 0;
  int top_anchored_ = 0;
  int wrap_enabled_ = 1;
  int skip_leading_newlines_ = 1;
  int tab_column_ = 0;
  pelk_color foreground_{255, 255, 255};
  pelk_color background_{0, 0, 0};
  pelk_color base_background_{0, 0, 0};
  pelk_glyph_metrics metrics_{};
  int client_width_ = 0;
  int client_height_ = 0;
  int last_width_ = -1;
  pelk_mutex lock_;
};

template <class F>
int pelk_text_buffer::for_each_run(int index, F&& f) const {
  const pelk_textctrl_line* line = line_at(index);
  if (!line) return 1;
  int s = selection_start_.line, e = selection_end_.line;
  if (!selection_active_ || index < s || index > e) {
    for (const pelk_textctrl_chunk* c = line->first; c; c = c->next) {
      int n = 0;
      while (c->text[n]) n++;
      f(c->text, n, c->color, false);
    }
    return 1;
  }
  // Selected byte range of this line: [from, to] inclusive; to < 0 = to the end.
  int from = index == s ? selection_start_.offset : 0;
  int to = index == e ? selection_end_.offset : -1;
  int pos = 0;
  for (const pelk_textctrl_chunk* c = line->first; c; c = c->next) {
    int n = 0;
    while (c->text[n]) n++;
    int i = 0;
    while (i < n) {
      int at = pos + i;
      bool selected = at >= from && (to < 0 || at <= to);
      int run_end;
      if (at < from) {
        run_end = from - pos;
      } else if (selected) {
        run_end = to < 0 ? n : to + 1 - pos;
      } else {
        run_end = n;
      }
      if (run_end > n) run_end = n;
      f(c->text + i, run_end - i, c->color, selected);
      i = run_end;
    }
    pos += n;
  }
  if (pos < from && index == s && index == e) return partial_line_error();
  return 1;
}
