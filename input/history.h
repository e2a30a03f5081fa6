// Command histories of the input line: one set per connection phase
// (disconnected, connected before login, logged in), each browsed on its own.
//
// Toolkit-free: the editing control is reached through pelk_edit_view, so the
// browsing rules run against a plain string in the unit tests.
#pragma once

#include <string>

// What the history needs to know about, and do to, the editing control.
class pelk_edit_view {
 public:
  virtual ~pelk_edit_view() = default;
  virtual std::string get_text() const = 0;
  virtual long get_cursor() const = 0;
  virtual long get_length() const = 0;
  // Replaces the text; the cursor goes to the end.
  virtual void set_text_cursor_end(const std::string& text) = 0;
  virtual void set_cursor(long position) = 0;
  virtual void clear_text() = 0;
};

class pelk_history_sets {
 public:
  static constexpr int set_count = 3;
  static constexpr int slot_count = 100;

  pelk_history_sets();

  // Slot 0 is the blank line under the edit line, slot 1 the line being
  // edited, slot 2 the most recent command; a missing slot is null.
  const std::string* slot(int set, int index) const;
  int current_set() const { return current_set_; }
  int position() const { return position_; }
  bool disabled() const { return disabled_; }
  void set_disabled(bool disabled) { disabled_ = disabled; }

  void select_set(int set);
  // Stores a finished command (not while disabled); a repeat of the most
  // recent command is stored once.
  void store(const std::string& text);
  void up(pelk_edit_view& view);
  void down(pelk_edit_view& view);

  // Calls line(number, text) for the 19 most recent commands, oldest first,
  // numbered so that the most recent is 1.
  template <typename F>
  void for_each_recent(F line) const {
    for (int i = 20; i >= 2; i--) {
      const std::string* s = slot(current_set_, i);
      if (s) line(i - 1, *s);
    }
  }

  // For tests of the error paths: forget a slot as if it had never existed.
  void drop_slot(int set, int index);

 private:
  struct entry {
    bool present = false;
    std::string text;
  };
  entry& at(int index) { return slots_[current_set_][index]; }

  entry slots_[set_count][slot_count];
  int current_set_ = 0;
  int position_ = 1;
  int saved_positions_[set_count] = {1, 1, 1};
  bool disabled_ = false;
};
