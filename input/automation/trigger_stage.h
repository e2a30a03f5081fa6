// A stage in front of a display: it sees the raw stream (colour codes
// included), joins it into lines, asks a judge about each complete line
// with the codes removed, and shows the line as it came, with some of its
// text in another colour, or not at all (a gag).
//
// A line is held back only until its newline or until flush(): the program
// flushes at the end of each read of the connection and before its own
// text, so a prompt (text without newline) shows at once. A line whose
// start was shown already (a flushed prompt, more than max_held bytes) can
// no longer be changed; the judge is told so. Fixed buffers; nothing is
// allocated on the way.
#pragma once

#include <cstdint>

// How a judged line is to be shown.
struct pelk_line_verdict {
  static constexpr int max_spans = 16;
  struct span {
    int begin;  // byte offsets in the line as judged
    int end;
    int bright;  // 1: the bright attribute
    int color;   // 0x31..0x37: red, green, yellow, blue, magenta, cyan, white
  };
  bool gag = false;
  int span_count = 0;
  span spans[max_spans];

  void reset() {
    gag = false;
    span_count = 0;
  }
  // Adds a coloured span; overlaps with earlier spans are cut away.
  void add_span(int begin, int end, int bright, int color);
};

class pelk_line_judge {
 public:
  virtual ~pelk_line_judge() = default;
  // A complete line as shown (colour codes removed, at most max_line bytes).
  // can_change: whether a verdict can still change it.
  virtual void judge_line(const char* text, int length, bool can_change,
                          pelk_line_verdict* verdict) = 0;
  // Everything handed to the stage in one call has gone on: work that shows
  // text of its own (commands echoed, messages) may run now.
  virtual void stage_text_done() {}
};

class pelk_stage_sink {
 public:
  virtual ~pelk_stage_sink() = default;
  // Raw bytes for the display.
  virtual void stage_show(const char* text, int length) = 0;
  // A line kept from the display (colour codes removed).
  virtual void stage_hidden(const char* text, int length) = 0;
};

class pelk_trigger_stage {
 public:
  static constexpr int max_line = 16384;  // bytes of a line that are judged
  static constexpr int max_held = 32768;  // raw bytes of a line held back

  pelk_trigger_stage(pelk_line_judge& judge, pelk_stage_sink& sink);

  void text(const char* raw, int length);
  // Shows what is held back (the line so far); true when there was some.
  bool flush();
  // The display was cleared: what is held back goes, the line starts anew.
  void drop();
  // The stream went past the stage for a while (nothing to judge): the line
  // under way and the colours are unknown.
  void resync();

 private:
  struct ansi {
    int mode = 0;  // 0 text, 1 after ESC, 2 inside "ESC ["
    unsigned value = 0;
    int attr = 0;   // the last attribute code (0, 1, 2, 5, 7)
    int color = 0;  // the last colour code (0 or 0x31..0x37)
  };

  static void set_graphics(ansi* a, unsigned value);  // after "ESC [ value m"
  // Takes the plain text from at (plain there) into the line; its end.
  int take_plain(const char* raw, int at, int length);
  void end_line(const char* chunk, int newline, int* emit_from);
  void show(const char* text, int length);
  void emit();  // hands what show gathered to the sink
  void show_changed(const char* raw, int length, const pelk_line_verdict& v);
  void put(const char* text, int length);
  void put_restore(const ansi& state);

  pelk_line_judge& judge_;
  pelk_stage_sink& sink_;
  ansi ansi_;
  ansi line_start_;      // colours where the current line began
  int line_bytes_ = 0;   // raw bytes of the current line so far
  int line_begin_ = -1;  // its start in the chunk at hand, -1: before it
  bool line_shown_ = false;
  int line_length_ = 0;
  char line_[max_line];
  int held_length_ = 0;
  char held_[max_held];
  pelk_line_verdict verdict_;
  int shown_length_ = 0;
  char shown_[65536];
};
