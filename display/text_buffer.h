// The storage half of the scrollback control: every run appended since the
// last clear, laid out into display lines that fit the control's width.
//
// The text is kept once, in the buffer's text store (display/text_store.h);
// the display that owns the buffer keeps its render list in the same store,
// so a byte received is stored one time. Runs are small records (a range of
// the store and a colour) and a display line is only where it starts (a run
// and an offset), so a line costs a few bytes beyond its text. When memory
// runs short the oldest lines are released instead of failing.
//
// Toolkit-free: layout depends only on a table of glyph advances and a
// client size, so it is driven from a fixed table in tests and from the
// glyph font in the window (display/textctrl.h). The selection and mouse
// logic that needs no window lives here too (text_selection.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "display/block_array.h"
#include "display/color_flash.h"
#include "display/display_color.h"
#include "display/display_host.h"
#include "display/text_store.h"
#include "support/platform.h"

class pelk_text_search;

// One run of text in one colour: a range of the store.
struct pelk_text_run {
  uint64_t pos;  // store position of the first byte
  uint32_t length;
  uint32_t rgb;  // 0xRRGGBB
};

// A run of text a display already put into the buffer's store, handed on
// with others in one append_stored_runs: it has no tab, NUL or byte >= 0x80
// and at most max_append bytes.
struct pelk_stored_run {
  uint64_t pos;
  uint32_t length;
  uint32_t rgb;      // 0xRRGGBB
  int column_after;  // bytes after its last newline, or -1 when it has none
};

// One display line: where it starts. The line ends where the next one
// starts (less the newline character that ended it) or at the end of the
// text.
struct pelk_textctrl_line {
  uint32_t run;               // number of the run (counted since the buffer was made, modulo 2^32)
  uint32_t offset : 31;       // bytes into that run
  uint32_t hard_newline : 1;  // ended by a newline character
};

// Pixel advance of each byte value and the line height.
struct pelk_glyph_metrics {
  int widths[256];
  int height;
};

// A place in the text: display line and byte offset across its runs.
struct pelk_text_position {
  int line;
  int offset;
};
inline bool operator==(const pelk_text_position& a, const pelk_text_position& b) {
  return a.line == b.line && a.offset == b.offset;
}
inline bool operator!=(const pelk_text_position& a, const pelk_text_position& b) {
  return !(a == b);
}

// The display that owns a text control; everything that moves the view goes
// through it so that follow mode stays consistent.
class pelk_textctrl_owner {
 public:
  virtual ~pelk_textctrl_owner() = default;
  virtual void stop_following() = 0;
  virtual void follow_output() = 0;
  virtual void scroll_back_lines(int n) = 0;
  virtual void scroll_forward_lines(int n) = 0;
  // The first n lines were released for lack of memory; every line index
  // moved down by n.
  virtual void lines_released(int) {}
};

// One mouse event as the toolkit reported it.
struct pelk_mouse_input {
  enum kind_t {
    other,
    left_down,
    left_up,
    middle_down,
    middle_up,
    right_down,
    right_up,
    motion,
    wheel
  };
  int kind = other;
  int x = 0;
  int y = 0;
  bool left_held = false;
  bool middle_held = false;
  bool right_held = false;
  int wheel_rotation = 0;
};

class pelk_text_buffer : private pelk_text_store_user {
 public:
  static constexpr int line_table_step = 65536;
  static constexpr int max_append = 5999;

  pelk_text_buffer();
  virtual ~pelk_text_buffer();
  pelk_text_buffer(const pelk_text_buffer&) = delete;
  pelk_text_buffer& operator=(const pelk_text_buffer&) = delete;

  // Appending and layout. Text that cannot be stored even after the oldest
  // lines were released is dropped (logged once).
  void append_text(const char* input);
  // The same for input of known length (stops early at a NUL byte).
  void append_text(const char* input, int length);
  // The same for text the caller already put into this buffer's store at
  // pos (the display's render list): stored again only when it must be
  // translated (tabs, bytes >= 0x80) or cut.
  void append_stored_text(const char* input, int length, uint64_t pos);
  // Takes the memory an append_stored_text of length bytes needs, so that
  // it cannot fail later (releasing old text if needed). 0 when there is
  // none to be had.
  int reserve_append(int length);
  // Whether runs more records and bytes more text of append_stored_runs
  // fit in the room already taken (no lock, no memory asked for).
  bool has_room_for(size_t runs, size_t bytes) const {
    return runs_.has_room(runs) && lines_.has_room(2 * bytes + 2);
  }
  // Takes that room (releasing old text if needed); 0 when there is none.
  int reserve_runs(size_t runs, size_t bytes);
  // Appends n runs in order, as n append_stored_text calls would, under
  // one take of the lock and with one layout pass over them all. Runs the
  // store no longer holds are skipped.
  void append_stored_runs(const pelk_stored_run* runs, size_t n);
  void clear();
  void relayout();
  // Stores the glyph table (the font's widths and line height), then relayouts.
  void set_glyph_metrics(const pelk_glyph_metrics& metrics);
  void set_colors(const pelk_color& foreground, const pelk_color& background);
  // The same with the foreground as 0xRRGGBB.
  void set_colors_rgb(uint32_t rgb, const pelk_color& background) {
    foreground_ = pelk_color_from_rgb((int)(rgb & 0xffffff));
    foreground_rgb_ = rgb & 0xffffff;
    // During a flash the new background waits for the flash to end.
    if (flashes_.empty()) background_ = background;
    base_background_ = background;
  }
  // Stores the client size; a new width relayouts. Returns 1 when it did.
  int set_client_size(int width, int height);

  // The line at index, or none. Valid until the buffer next changes.
  const pelk_textctrl_line* line_at(int index) const;
  // Nominal size of the line table: it grows in steps of line_table_step.
  int line_capacity() const;
  int text_width(const char* bytes) const;
  int text_width(const char* bytes, int length) const;
  int get_visible_line_count() const;
  void get_cell_size(int* width, int* height) const;

  // Scroll primitives.
  void scroll_to(int n);
  int scroll_to_thumb(int thumb);
  void get_scroll_info(int* position, int* range, int* page) const;
  void set_top_anchored(int flag) { top_anchored_ = flag ? 1 : 0; }
  void set_wrap_enabled(int flag);
  // Lines wrap short of width when it is below the client width (panels lie
  // over the text's right side); 0 wraps at the client width. Returns 1
  // when that relaid the text.
  int set_wrap_width(int width);
  void set_scrolled_back(int flag) { scrolled_back_ = flag ? 1 : 0; }

  int last_line() const { return last_line_; }
  int scroll_position() const { return scroll_position_; }
  int is_top_anchored() const { return top_anchored_; }
  int is_wrap_enabled() const { return wrap_enabled_; }
  int is_scrolled_back() const { return scrolled_back_; }
  int font_height() const { return metrics_.height; }
  int client_width() const { return client_width_; }
  int client_height() const { return client_height_; }
  const int* glyph_widths() const { return metrics_.widths; }
  const pelk_color& foreground() const { return foreground_; }
  uint32_t foreground_rgb() const { return foreground_rgb_; }
  const pelk_color& background() const { return background_; }
  const pelk_color& base_background() const { return base_background_; }
  void set_background(const pelk_color& c) { background_ = c; }

  // Reading the text (painting, selection, links, tests).
  // Number of bytes of line index (0 for a missing line).
  int line_length(int index) const;
  // The bytes of line index, at most max_bytes of them.
  void line_text(int index, std::string& out, size_t max_bytes = SIZE_MAX) const;
  // Calls f(text, length, color) for each piece of line index in order:
  // pieces of one run share its colour (a run may come in more than one
  // piece). f may return bool; false stops the walk.
  template <class F>
  void for_each_piece(int index, F&& f) const;
  // Calls f(text, length, color, selected) for each run of a display line,
  // split where the selection starts and ends; f may return bool, false
  // stops. Returns 0 when the selection start lies beyond the line (logged).
  template <class F>
  int for_each_run(int index, F&& f) const;
  // Number of runs and bytes held, and memory taken by text and tables.
  size_t run_count() const { return runs_.size(); }
  size_t bytes_reserved() const;
  // Whether anything was appended since the last clear.
  bool has_text() const { return !runs_.empty(); }

  pelk_text_store& store() { return store_; }

  // Colour flash: starts the flash "START TARGET DURATION [TARGET
  // DURATION]..." (see display/color_flash.h) and shows its first tick.
  // Returns its total ticks, 0 when nothing started.
  int parse_colorflash(const char* arguments);
  // One animation tick of the running flashes: the background follows them
  // and returns to the base background once the last one ended. False when
  // no flash was running.
  bool flash_tick();
  bool flash_running() const { return !flashes_.empty(); }

  // Asks the window to repaint (nothing without a window).
  virtual void request_repaint() {}
  void lock() { lock_.lock(); }
  void unlock() { lock_.unlock(); }

  // Selection and hit-testing.
  pelk_text_position translate_xy_to_line_and_offset(int x, int y) const;
  // The clipboard text from start to end, both inclusive; "\r\n" only after
  // lines that ended in a newline. 0 (logged) when a line is missing or the
  // text does not fit in memory.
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
  // Where clicked links go; none (the default) leaves every press an
  // ordinary selection. The opener must outlive the buffer.
  void set_link_opener(pelk_link_opener* opener) { link_opener_ = opener; }

  // The stored text as search reads it (display/text_search.h): the runs
  // in store order (the first without its released head) and where a store
  // position lies on the display lines.
  size_t stored_run_count() const { return runs_.size(); }
  pelk_text_run stored_run(size_t i) const {
    pelk_text_run x = runs_[i];
    if (i == 0) {
      x.pos += front_skip_;
      x.length -= front_skip_;
    }
    return x;
  }
  const pelk_text_store& text_store() const { return store_; }
  // Display line and byte offset of the stored byte at pos; {-1, 0} when
  // no run holds it.
  pelk_text_position position_of(uint64_t pos) const;
  // Store position of the first byte of display line index (the end of the
  // text for a line with no bytes yet); nothing for a missing line.
  uint64_t line_store_position(int index) const;
  // The search whose matches the painter marks; null (the default) paints
  // as before. It must outlive its use here.
  void set_search(const pelk_text_search* search) { search_ = search; }
  const pelk_text_search* search() const { return search_; }

 protected:
  // Window hooks; the plain buffer does nothing.
  virtual void capture_mouse(bool) {}
  // A drag left the control vertically: start the autoscroll ticks.
  virtual void begin_autoscroll() {}
  virtual void put_on_clipboard(const std::string&) {}
  // A left press on (line, offset): when it falls on a link and linking is
  // on, opens it, selects and copies it and returns 1; else 0.
  virtual int url_clicked_on(int line, int offset);
  // A flash of total ticks started: the window keeps ticking until then.
  virtual void start_flash_animation(int) {}

  pelk_textctrl_owner* owner_ = nullptr;
  pelk_link_opener* link_opener_ = nullptr;
  int selection_active_ = 0;
  int selecting_ = 0;
  int url_clicked_ = 0;
  pelk_text_position anchor_{0, 0};
  pelk_text_position drag_end_{0, 0};
  pelk_text_position selection_start_{0, 0};
  pelk_text_position selection_end_{0, 0};
  int autoscroll_ = 0;

 private:
  // A place in the runs: run number and byte offset into it.
  struct run_place {
    uint32_t run;
    uint32_t offset;
  };
  // Where the last line stands for wrapping. Bytes are counted by laid_,
  // the number of bytes laid out so far.
  struct line_state {
    long long width;       // pixel width of its bytes so far
    long long line_start;  // count of its first byte
    run_place start;       // where it starts
    bool unbreakable;      // not even its first byte fits: it never breaks
    bool stale;            // wrapping was switched: rescan the line before appending
  };

  size_t run_index(uint32_t run) const { return (uint32_t)(run - runs_front_); }
  uint32_t runs_end() const { return runs_front_ + (uint32_t)runs_.size(); }
  uint64_t store_position(uint32_t run, uint32_t offset) const;
  // Bytes from place a to place b; bytes of line index (without its newline).
  long long bytes_between(run_place a, run_place b) const;
  long long line_span(size_t index) const;
  template <class F>
  void walk(uint32_t run, uint32_t offset, long long n, F&& f) const;
  // Adds n bytes at store position pos in colour rgb.
  void add_run(uint64_t pos, uint32_t n, uint32_t rgb);
  // The record part of add_run, in colour rgb: where the bytes start.
  run_place place_run(uint64_t pos, uint32_t n, uint32_t rgb);
  // The locked part of append_stored_text (in colour rgb), its room
  // already taken.
  void append_stored_locked(const char* input, int length, uint64_t pos, uint32_t rgb);
  // Lays out the bytes from (run, offset) to the end of the text. False
  // when a line record could not be had (the rest stays on the last line).
  bool layout_from(uint32_t run, uint32_t offset);
  // A new last line from start, whose first byte has count count.
  bool start_line(run_place start, long long count);
  void reset_line_state(run_place start);
  // Over the n bytes from place from: the place after the last space or
  // tab, how many bytes up to it, and the width of the bytes after it.
  bool last_space(run_place from, long long n, run_place* after, long long* upto,
                  long long* tail) const;
  void set_stop_widths();
  void rescan_last_line();
  bool reserve_lines(size_t n);
  // Translation of input into out (at most max_append); returns the count.
  int translate(const unsigned char* p, const unsigned char* end, char* out);
  void text_dropped();
  int partial_line_error() const;

  // pelk_text_store_user
  uint64_t oldest_text() const override;
  void release_text_before(uint64_t cut) override;

  pelk_text_store store_;
  const pelk_text_search* search_ = nullptr;
  pelk_block_array<pelk_text_run> runs_;
  uint32_t runs_front_ = 0;  // number of runs_[0]
  uint32_t front_skip_ = 0;  // bytes of runs_[0] already released
  pelk_block_array<pelk_textctrl_line> lines_;
  line_state state_{};
  long long laid_ = 0;
  int last_line_ = 0;
  int scroll_position_ = 0;
  int scrolled_back_ = 0;
  int top_anchored_ = 0;
  int wrap_enabled_ = 1;
  int skip_leading_newlines_ = 1;
  int tab_column_ = 0;
  bool dropped_logged_ = false;
  pelk_color foreground_{255, 255, 255};
  uint32_t foreground_rgb_ = 0xffffff;  // foreground_ packed (components clamped)
  pelk_color background_{0, 0, 0};
  pelk_color base_background_{0, 0, 0};
  pelk_color_flash_list flashes_;
  pelk_glyph_metrics metrics_{};
  // Glyph widths for layout, the newline made too wide to pass.
  static constexpr long long newline_width = 1LL << 40;
  long long stop_widths_[256];
  // No glyph is narrower than nothing: a width sum only grows byte by byte.
  bool stop_widths_nonnegative_ = true;
  // The one width of the characters 32..126, or -1 when they differ.
  int printable_width_ = -1;
  int client_width_ = 0;
  int wrap_width_ = 0;
  int client_height_ = 0;
  int last_width_ = -1;
  pelk_mutex lock_;
};

template <class F>
void pelk_text_buffer::walk(uint32_t run, uint32_t offset, long long n, F&& f) const {
  size_t r = run_index(run);
  while (n > 0 && r < runs_.size()) {
    const pelk_text_run& x = runs_[r];
    if (offset < x.length) {
      long long left = (long long)x.length - offset;
      if (left > n) left = n;
      uint64_t pos = x.pos + offset;
      while (left > 0) {
        size_t k = 0;
        const char* text = store_.piece(pos, (size_t)left, &k);
        bool go = true;
        if constexpr (std::is_same<decltype(f(text, (int)k, x.rgb)), bool>::value)
          go = f(text, (int)k, x.rgb);
        else f(text, (int)k, x.rgb);
        if (!go) return;
        pos += k;
        left -= (long long)k;
        n -= (long long)k;
      }
    }
    offset = 0;
    r++;
  }
}

template <class F>
void pelk_text_buffer::for_each_piece(int index, F&& f) const {
  if (index < 0 || (size_t)index >= lines_.size()) return;
  const pelk_textctrl_line& line = lines_[(size_t)index];
  walk(line.run, line.offset, line_span((size_t)index), [&](const char* text, int n, uint32_t rgb) {
    if constexpr (std::is_same<decltype(f(text, n, pelk_color())), bool>::value)
      return f(text, n, pelk_color_from_rgb((int)rgb));
    else {
      f(text, n, pelk_color_from_rgb((int)rgb));
      return true;
    }
  });
}

template <class F>
int pelk_text_buffer::for_each_run(int index, F&& f) const {
  if (index < 0 || (size_t)index >= lines_.size()) return 1;
  auto call = [&](const char* text, int n, const pelk_color& color, bool selected) {
    if constexpr (std::is_same<decltype(f(text, n, color, selected)), bool>::value)
      return f(text, n, color, selected);
    else {
      f(text, n, color, selected);
      return true;
    }
  };
  int s = selection_start_.line, e = selection_end_.line;
  if (!selection_active_ || index < s || index > e) {
    for_each_piece(index, [&](const char* text, int n, const pelk_color& color) {
      return call(text, n, color, false);
    });
    return 1;
  }
  // Selected byte range of this line: [from, to] inclusive; to < 0 = to the end.
  const int from = index == s ? selection_start_.offset : 0;
  const int to = index == e ? selection_end_.offset : -1;
  int pos = 0;
  bool stopped = false;
  for_each_piece(index, [&](const char* text, int n, const pelk_color& color) {
    int i = 0;
    while (i < n) {
      int at = pos + i;
      bool selected = at >= from && (to < 0 || at <= to);
      int run_end;
      if (at < from) run_end = from - pos;
      else if (selected) run_end = to < 0 ? n : to + 1 - pos;
      else run_end = n;
      if (run_end > n) run_end = n;
      if (!call(text + i, run_end - i, color, selected)) {
        stopped = true;
        return false;
      }
      i = run_end;
    }
    pos += n;
    return true;
  });
  if (!stopped && pos < from && index == s && index == e) return partial_line_error();
  return 1;
}
