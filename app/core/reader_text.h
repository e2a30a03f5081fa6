// The screen reader's copy of the game text, decided without the toolkit:
// lines arrive one by one from the main display's line tap, but a native
// text control is slow to change, so they are gathered and handed over
// once per tick as one update that trims the control to its last lines.
#pragma once

#include <string>

#include "panels/rect.h"

// What the control must do, in this order: replace its whole text with
// text; or remove the unfinished last line shown (the lines from
// keep_lines on), then the first drop_lines lines, then append text.
struct pelk_reader_update {
  bool replace = false;
  int keep_lines = 0;
  bool drop_tail = false;
  int drop_lines = 0;
  std::string text;
  bool empty() const { return !replace && !drop_tail && drop_lines == 0 && text.empty(); }
};

class pelk_reader_text {
 public:
  static constexpr int default_lines = 2000;
  static constexpr int min_lines = 10;
  static constexpr int max_lines = 100000;

  explicit pelk_reader_text(int line_limit = default_lines) { set_line_limit(line_limit); }
  // Clamped to min_lines..max_lines; takes effect with the next update.
  void set_line_limit(int lines);
  int line_limit() const { return limit_; }

  // A complete line as shown. In the control, control characters go and
  // bytes that are no UTF-8 count as Latin-1.
  void add_line(const char* text, int length);
  // The line shown so far without its newline (a prompt); "" for none.
  void set_partial(const char* text, int length);
  // The display was cleared: the next update empties the control.
  void clear();

  // Everything gathered since the last call; empty when nothing changed.
  pelk_reader_update take_update();
  // The same once per tick, except that during a flood (a tick's lines
  // fill a quarter of the control or more) the control gets it only every
  // flood_ticks ticks: laying out thousands of lines a tick would take the
  // time the scrollback needs, and no one reads that fast. The last lines
  // arrive at most flood_ticks ticks late.
  static constexpr int flood_ticks = 10;
  pelk_reader_update tick();
  // Complete lines the control holds after the updates taken so far.
  int shown_lines() const { return shown_lines_; }

 private:
  // Keeps only the last limit_ lines of the batch.
  void trim_batch();

  int limit_ = default_lines;
  std::string batch_;  // complete lines, each with its newline
  int batch_lines_ = 0;
  std::string partial_;
  std::string partial_shown_;
  int shown_lines_ = 0;
  bool cleared_ = false;
  int wait_ = 0;  // ticks until a flood's next update
};

// Appends text to out as valid UTF-8 without control characters.
void pelk_append_readable(std::string& out, const char* text, int length);

// In screen reader mode the game text's control takes the lower part of
// the main display's rectangle: a third of it, at least min_height (never
// more than half).
void pelk_split_reader_area(const pelk_rect& main, pelk_rect* display, pelk_rect* reader);
