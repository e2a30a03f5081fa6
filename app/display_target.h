// The main scrollback as the protocol sees it: forwards every text-target
// operation to the display's interpreter and scrolling core. Until a display
// is attached, everything is dropped (nothing is shown before the frame is
// built).
#pragma once

#include <cstdio>
#include <cstring>

#include "display/ansi_display_core.h"
#include "protocol/protocol_host.h"

// What stands in front of the main display for server text (the
// triggers): it gets the raw stream while active and hands back what is to
// be shown through show_stream_text(); the program's own text makes it show
// what it holds first.
class pelk_text_stage {
 public:
  virtual ~pelk_text_stage() = default;
  virtual bool stage_active() = 0;
  virtual void stage_text(const char* text, int length) = 0;
  virtual void stage_flush() = 0;
  virtual void stage_drop() = 0;
};

class pelk_display_target : public pelk_text_target {
 public:
  ~pelk_display_target() override {
    if (transcript_) fclose(transcript_);
  }
  void attach(pelk_ansi_display_core* display) { display_ = display; }
  pelk_ansi_display_core* display() const { return display_; }
  // Whether the display shows its newest text (no display: as if it did).
  bool following() const { return !display_ || display_->is_following(); }
  // Copies every byte that reaches the display to path as well (the
  // end-to-end tests read what the player was shown). Null stops it.
  void set_transcript(const char* path) {
    if (transcript_) fclose(transcript_);
    transcript_ = path && *path ? fopen(path, "ab") : nullptr;
  }

  // Null: server text goes straight to the display.
  void set_stage(pelk_text_stage* stage) { stage_ = stage; }

  void display_ansi_text(const char* text, int length) override {
    if (stage_ && stage_->stage_active()) {
      stage_->stage_text(text, length);
      return;
    }
    show_stream_text(text, length);
  }
  // Server text as it is to be shown.
  void show_stream_text(const char* text, int length) {
    if (transcript_ && length > 0) {
      fwrite(text, 1, (size_t)length, transcript_);
      fflush(transcript_);
    }
    if (display_) display_->display_ansi_text(text, length);
  }
  void add_text(const char* text) override {
    if (stage_) stage_->stage_flush();
    if (transcript_ && text) {
      fwrite(text, 1, strlen(text), transcript_);
      fflush(transcript_);
    }
    if (display_) display_->add_text(text);
  }
  void set_text_style(int attribute, int color) override {
    if (stage_) stage_->stage_flush();
    if (display_) display_->set_text_style(attribute, color);
  }
  void reset_colors() override {
    if (stage_) stage_->stage_flush();
    if (display_) display_->reset_colors();
  }
  void refresh() override {
    if (display_) display_->refresh();
  }
  void follow_output() override {
    if (display_) display_->follow_output();
  }
  void clear() override {
    if (stage_) stage_->stage_drop();
    if (display_) display_->clear();
  }
  int got_data() const override { return display_ ? display_->got_data() : 0; }
  void clear_got_data() override {
    if (display_) display_->set_got_data(0);
  }
  void scroll_to_end() override {
    if (display_) display_->scroll_to_end();
  }
  int get_thumb_position() override { return display_ ? display_->get_thumb_position() : 0; }
  void restore_position(int position) override {
    if (display_) display_->restore_position(position);
  }
  void suspend_updates() override {
    if (display_) display_->suspend_updates();
  }
  void resume_updates() override {
    if (display_) display_->resume_updates();
  }
  void parse_colorflash(const char* arguments) override {
    if (display_) display_->parse_colorflash(arguments);
  }

 private:
  pelk_ansi_display_core* display_ = nullptr;
  pelk_text_stage* stage_ = nullptr;
  FILE* transcript_ = nullptr;
};
