// The toolkit-free heart of a text display: the ANSI interpreter that turns
// the game's stream into coloured runs, the render list that remembers them,
// and the follow / scroll-lock state with every scrolling operation.
//
// The window class (display/ansi_display.h) derives from this and supplies
// the hooks: the scrollbar, repaints, focus and the status bar.
#pragma once

#include <memory>
#include <string>

#include "display/line_tap.h"
#include "display/render_list.h"
#include "display/text_buffer.h"

class pelk_ansi_display_core : public pelk_textctrl_owner {
 public:
  static constexpr int output_buffer_size = 256;

  // text is the display's text control; it must outlive the display.
  explicit pelk_ansi_display_core(pelk_text_buffer* text);
  ~pelk_ansi_display_core() override = default;
  pelk_ansi_display_core(const pelk_ansi_display_core&) = delete;
  pelk_ansi_display_core& operator=(const pelk_ansi_display_core&) = delete;

  // Interpreter.
  void display_ansi_text(const char* bytes, int length);
  void add_text(const char* text);
  void process_ansi_code(int value, int final_char);
  void process_ansi_color();
  void reset_colors();
  void set_text_style(int a, int b);
  void reapply_colors();
  void suspend_updates() { updates_suspended_ = 1; }
  void resume_updates();
  void rerender();
  void clear();
  void debug_fill();
  // Saves every run shown since the last clear to path, as an HTML page
  // that keeps the colours (format 0) or as plain text (1); the run being
  // collected is closed first so the newest text is included. 1 when the
  // file was written whole; 0 leaves any file at path as it was.
  int export_log(const char* path, int format);
  int export_html(const char* path) { return export_log(path, 0); }
  int export_text(const char* path) { return export_log(path, 1); }
  // A server colour flash of the text control's background.
  void parse_colorflash(const char* arguments) {
    if (text_) text_->parse_colorflash(arguments);
  }
  int got_data() const { return got_data_; }
  void set_got_data(int flag) { got_data_ = flag; }
  int updates_suspended() const { return updates_suspended_; }
  int attributes() const { return attributes_; }
  int color_code() const { return color_code_; }
  const pelk_render_list& render_list() const { return render_list_; }
  // The run being collected, not yet a node of the render list.
  std::string temp_space() const { return render_list_.pending_text(); }
  int temp_color() const { return temp_color_; }
  int temp_attributes() const { return temp_attributes_; }
  int temp_code() const { return temp_code_; }
  pelk_text_buffer* text() const { return text_; }
  // Each complete line shown, for whoever listens (made on first use).
  pelk_line_assembler& line_tap();

  // Follow mode and scrolling.
  void follow_output() override;
  void stop_following() override;
  void scroll_back_lines(int n) override;
  void scroll_forward_lines(int n) override;
  void lines_released(int n) override;
  void scroll_to_end();
  void scroll_by_lines(int delta);
  void page_back();
  void page_forward();
  void on_scroll(int thumb);
  void restore_position(int thumb);
  // Scroll-locks the view with display line index in the middle (as near
  // as the ends allow), as a search shows its match.
  void show_line(int index);
  virtual int get_thumb_position() const { return thumb_position_; }
  void update_scrollbar();
  // After new text: a repaint, and the scrollbar follows (scrollbar_stale).
  void refresh();
  int is_following() const { return following_; }
  int view_position() const { return view_position_; }
  void set_lock_disabled(int flag) { lock_disabled_ = flag ? 1 : 0; }
  int is_lock_disabled() const { return lock_disabled_; }
  // Split view: while the player reads back, a second part below keeps
  // showing the newest lines. Splits when the window allows it
  // (split_allowed) and the view has left follow mode; a scroll back calls
  // it, returning to follow mode joins the parts. Not during a selection
  // drag: the text under the pointer must not move.
  void split_if_scrolled_back();
  int is_split() const { return split_; }

 protected:
  // Window hooks; the plain core only records the scrollbar values.
  virtual void set_scrollbar(int position, int range, int page);
  // The text grew: a window may bring its scrollbar up to date once per
  // turn of its event loop instead of after every chunk of a flood.
  virtual void scrollbar_stale() { update_scrollbar(); }
  virtual void repaint_all() {}
  virtual void repaint_status_bar() {}
  // Gives the keyboard back to the input line (after a scrollbar move).
  virtual void return_focus() {}
  // Whether this display splits when scrolled back (its setting and room).
  virtual bool split_allowed() const { return false; }
  // The split began or ended: the window lays out its parts.
  virtual void split_changed() {}
  // Whole lines the lower part shows while split.
  virtual int split_lower_lines() const { return 0; }

  pelk_text_buffer* text_;
  int following_ = 1;
  int view_position_ = 0;
  int lock_disabled_ = 0;
  int thumb_position_ = 0;
  int scrollbar_range_ = 0;
  int scrollbar_page_ = 0;
  int split_ = 0;

 private:
  void set_split(int on);
  void flush_output(char* buffer, int* used, bool* tab);
  // add_text for a NUL-terminated run of known length (at least 1 byte).
  // column_after: for text the buffer shows unchanged (no tab, NUL or byte
  // >= 0x80), its bytes after its last newline or -1 when it has none;
  // else run_translated.
  static constexpr int run_translated = -2;
  void add_run(const char* text, int length, int column_after);
  // Hands the runs waiting for the buffer on in one go.
  void flush_runs();
  void single_character_code(int c);
  void rerender_flush();
  void apply_colors_to_text(int rgb, int attributes);
  // The colour of attributes_ and color_code_ becomes the next text's;
  // true when that changed it (the text control still to be told). again:
  // looked up even when it is the one applied.
  bool choose_color(bool again = false);
  // Looks up the colour the codes read since the last look-up left.
  void resolve_codes();
  // Tells the text control a colour chosen since it was last told.
  void apply_deferred_colors();
  // Tells the player once that the oldest lines are being released.
  void show_memory_notice();

  int parser_state_ = 1;
  int csi_stage_ = 0;
  unsigned int csi_value_ = 0;
  int attributes_ = 0;
  int color_code_ = 0x37;
  int applied_attributes_ = -1;
  int applied_code_ = -1;
  bool colors_deferred_ = false;
  bool codes_changed_ = false;
  int updates_suspended_ = 0;
  int got_data_ = 0;
  pelk_render_list render_list_;
  bool memory_notice_shown_ = false;
  int temp_color_ = 0, temp_attributes_ = 0, temp_code_ = 0;
  std::unique_ptr<pelk_line_assembler> tap_;
  // Whose text add_run is showing: the stream's while display_ansi_text runs.
  int origin_ = pelk_origin_client;
  int next_color_ = 0, next_attributes_ = 0, next_code_ = 0;
  // Runs of the chunk being interpreted, stored, not yet in the buffer.
  static constexpr size_t batch_size = 128;
  pelk_stored_run batch_[batch_size];
  size_t batch_count_ = 0;
  size_t batch_bytes_ = 0;
};
