// A tap on what a display shows, line by line: the session log, speech and
// the screen reader's copy all want each complete line of the main
// scrollback as the player saw it (colour codes already turned into
// colours), without each parsing the stream again.
//
// The display hands every run it shows to its pelk_line_assembler, which
// joins them into lines in fixed arrays (no allocation) and calls each
// listener once per complete line. With no listener nothing is collected.
#pragma once

#include <cstdint>

// Where a piece of text came from.
enum pelk_line_origin : int {
  pelk_origin_server = 1,  // the game's stream
  pelk_origin_client = 2,  // the program's own text: echoed commands, messages
};

// One piece of a line in one colour: bytes [offset, offset + length) of the
// line's text.
struct pelk_shown_piece {
  uint32_t offset;
  uint32_t length;
  uint32_t rgb;         // 0xRRGGBB
  uint32_t attributes;  // the interpreter's attribute (reverse video...)
  // pelk_line_origin of this piece: a command's echo and the game's answer
  // can share a line, and speech wants only the answer.
  int origin;
};

// A line as shown, without its newline. Valid only during the call.
struct pelk_shown_line {
  const char* text = "";
  int length = 0;
  const pelk_shown_piece* pieces = nullptr;
  int piece_count = 0;
  int origin = 0;    // pelk_line_origin bits of its pieces
  bool cut = false;  // longer than the assembler keeps: the rest was dropped
};

class pelk_line_listener {
 public:
  virtual ~pelk_line_listener() = default;
  // A complete line was shown.
  virtual void line_shown(const pelk_shown_line& line) = 0;
  // A line of server text was kept from the display on purpose (a gag):
  // listeners that record everything may note it; the rest ignore it.
  virtual void line_hidden(const char* text, int length) {
    (void)text;
    (void)length;
  }
  // The display was cleared.
  virtual void display_cleared() {}
};

class pelk_line_assembler {
 public:
  static constexpr int max_line = 16384;  // bytes kept of one line
  static constexpr int max_pieces = 512;  // colour pieces kept of one line
  static constexpr int max_listeners = 8;

  // Listeners are called in the order added; false when full (logged).
  bool add_listener(pelk_line_listener* listener);
  void remove_listener(pelk_line_listener* listener);
  bool has_listeners() const { return listener_count_ > 0; }

  // One run of shown text (may hold newlines, or none).
  void add(const char* text, int length, uint32_t rgb, uint32_t attributes, int origin);
  // The line collected so far, not yet ended by a newline (a prompt).
  pelk_shown_line pending() const;
  // Tells the listeners a line was hidden.
  void report_hidden(const char* text, int length);
  // Drops the pending line and tells the listeners.
  void cleared();

 private:
  void append_piece(const char* text, int length, uint32_t rgb, uint32_t attributes, int origin);
  void end_line();

  pelk_line_listener* listeners_[max_listeners] = {};
  int listener_count_ = 0;
  char text_[max_line];
  pelk_shown_piece pieces_[max_pieces];
  int length_ = 0;
  int piece_count_ = 0;
  int origin_ = 0;
  bool cut_ = false;
};
