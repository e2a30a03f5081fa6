/*
 * Keeps three separate command lists in fixed arrays and walks them on Up and Down. position_ is
 * the slot the edit control shows, and slot 1 holds the unfinished line: leaving it in either
 * direction saves the control's text there, so coming back restores it. store() shifts older
 * commands by one slot and returns position_ to 1. With the cursor short of the end of the text,
 * the keys move within the text; at the end they browse.
 */
#include "input/history.h"

#include "support/debug_log.h"

pelk_history_sets::pelk_history_sets() {
  for (auto& set : slots_) {
    set[0].present = true;
    set[1].present = true;
  }
  // Up while disconnected offers the one command that makes sense then.
  slots_[0][2].present = true;
  slots_[0][2].text = "connect";
}

const std::string* pelk_history_sets::slot(int set, int index) const {
  if (set < 0 || set >= set_count || index < 0 || index >= slot_count) return nullptr;
  const entry& e = slots_[set][index];
  return e.present ? &e.text : nullptr;
}

void pelk_history_sets::drop_slot(int set, int index) {
  if (set < 0 || set >= set_count || index < 0 || index >= slot_count) return;
  slots_[set][index] = entry();
}

void pelk_history_sets::select_set(int set) {
  if (set < 0 || set >= set_count || set == current_set_) return;
  // Just the browsing position is swapped; the edit control keeps its text.
  saved_positions_[current_set_] = position_;
  current_set_ = set;
  position_ = saved_positions_[set];
}

void pelk_history_sets::store(const std::string& text) {
  if (disabled_) return;
  entry& newest = at(2);
  // The newest command alone is compared, so storing a, b, a keeps all three.
  if (!newest.present || newest.text != text) {
    // Oldest falls off the end; moving strings keeps this allocation-free
    // apart from the one copy of the new command.
    for (int i = slot_count - 1; i > 2; i--)
      slots_[current_set_][i] = std::move(slots_[current_set_][i - 1]);
    newest.present = true;
    newest.text = text;
  }
  position_ = 1;
  entry& editing = at(1);
  if (!editing.present) {
    if (debug_level >= 2) debug_log("Error in history_store(), entry 1 null?\n");
    return;
  }
  editing.text.clear();
}

void pelk_history_sets::up(pelk_edit_view& view) {
  long cursor = view.get_cursor();
  long length = view.get_length();
  if (cursor < length) {
    // Inside a multi-line input Up walks lines rather than history.
    std::string text = view.get_text();
    long target = 0;
    // Starting two back skips a newline right before the cursor: in "ab\ncd" cursor 4 goes to 2,
    // while cursor 3 goes to 0 instead of stopping on that newline.
    for (long i = cursor - 2; i >= 0; i--) {
      if (i < (long)text.size() && text[i] == '\n') {
        target = i;
        break;
      }
    }
    view.set_cursor(target);
    return;
  }
  if (position_ >= slot_count - 1) return;
  // A missing slot ends the browsing, so a partly filled list stops at its oldest command.
  if (!at(position_).present || !at(position_ + 1).present) return;
  if (position_ == 1) {
    entry& editing = at(1);
    if (!editing.present) {
      if (debug_level >= 2) debug_log("Error in history_up(), entry 1 null?\n");
      return;
    }
    editing.text = view.get_text();
  }
  position_++;
  view.set_text_cursor_end(at(position_).text);
}

void pelk_history_sets::down(pelk_edit_view& view) {
  long cursor = view.get_cursor();
  long length = view.get_length();
  if (cursor < length) {
    std::string text = view.get_text();
    long target = length;
    for (long i = cursor; i < (long)text.size(); i++) {
      if (text[i] == '\n') {
        target = i;
        break;
      }
    }
    view.set_cursor(target);
    return;
  }
  // Position 0 is the blank slot and the lowest one; Down there empties the control.
  if (position_ < 1) {
    view.clear_text();
    return;
  }
  if (!at(position_).present) return;
  if (position_ == 1) at(1).text = view.get_text();
  position_--;
  if (at(position_).present) view.set_text_cursor_end(at(position_).text);
}
