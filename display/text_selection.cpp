// Hit-testing, selection and mouse handling of the scrollback control: the
// parts that need no window.
#include <cstring>
#include <new>

#include "display/text_buffer.h"
#include "support/debug_log.h"

namespace {

// Floor division (rounding toward minus infinity).
int floor_div(int a, int b) {
  int q = a / b;
  // C++ division cuts toward zero, so -5 / 20 gives 0 and has to become -1, while -20 / 20 is
  // exact and stays -1. Without this a point just above the reference row would land on that row.
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

bool before(const pelk_text_position& a, const pelk_text_position& b) {
  return a.line < b.line || (a.line == b.line && a.offset < b.offset);
}

}  // namespace

int pelk_text_buffer::partial_line_error() const {
  if (debug_level >= 2)
    debug_log(
        "Error in pelk_textctrl::render_partially_selected_nsn_line(), offset < start offset?\n");
  return 0;
}

pelk_text_position pelk_text_buffer::translate_xy_to_line_and_offset(int x, int y) const {
  int fh = metrics_.height;
  if (fh < 1) {
    if (debug_level >= 2)
      debug_log("Error in pelk_textctrl::translate_xy_to_line_and_offset(), font height %d.\n", fh);
    return {0, 0};
  }
  if (x < 0) x = 0;
  int base, reference_y;
  if (top_anchored_) {
    base = scroll_position_ > 0 ? scroll_position_ : 0;
    reference_y = 0;
  } else {
    base = scroll_position_;
    reference_y = client_height_ - fh;
  }
  int index = base + floor_div(y - reference_y, fh);
  if (index < 0) index = 0;
  if (index > last_line_) index = last_line_;
  const pelk_textctrl_line* line = line_at(index);
  if (!line) {
    if (debug_level >= 2 && index != 0)
      debug_log("Error in pelk_textctrl::translate_xy_to_line_and_offset(), null line %d\n", index);
    return {last_line_, 0};
  }
  // The byte hit is the first whose right edge reaches x: with widths of 8, x 8 gives offset 0 and
  // x 9 gives offset 1. Past the end of the line the offset equals the line's length.
  int sum = 0;
  int offset = 0;
  for_each_piece(index, [&](const char* text, int n, const pelk_color&) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < n; i++, offset++) {
      sum += metrics_.widths[t[i]];
      if (sum >= x) return false;
    }
    return true;
  });
  return {index, offset};
}

// Both ends are inclusive, and start must not come after end. The lines are all checked first
// because the copying loop uses line_at(i) unchecked. A result of 0 leaves out empty.
int pelk_text_buffer::collect_text(pelk_text_position start, pelk_text_position end,
                                   std::string& out) const {
  out.clear();
  for (int i = start.line; i <= end.line; i++) {
    if (!line_at(i)) {
      if (debug_level >= 2) debug_log("Error in copy_selection_to_clipboard(), line %d NULL.\n", i);
      return 0;
    }
  }
  try {
    for (int i = start.line; i <= end.line; i++) {
      const int from = i == start.line ? start.offset : 0;
      const int to = i == end.line ? end.offset : -1;  // inclusive; -1 = to the end
      int pos = 0;
      for_each_piece(i, [&](const char* text, int n, const pelk_color&) {
        // The wanted range relative to this piece: offsets 3 to 6 over pieces of 5 and 4 bytes
        // give 3 to 4 in the first and 0 to 1 in the second. A piece wholly before the range gives
        // a > b.
        int a = from - pos, b = (to < 0 ? pos + n - 1 : to) - pos;
        if (a < 0) a = 0;
        if (b > n - 1) b = n - 1;
        if (a <= b) out.append(text + a, (size_t)(b - a + 1));
        pos += n;
        return to < 0 || pos <= to;
      });
      // A soft-wrapped line runs straight on into the next, without a break.
      if (i < end.line && line_at(i)->hard_newline) out += "\r\n";
    }
  } catch (const std::bad_alloc&) {
    // A selection larger than the memory left: nothing is copied.
    if (debug_level >= 1) debug_log("Error in copy_selection_to_clipboard(), out of memory.\n");
    out.clear();
    return 0;
  }
  return 1;
}

void pelk_text_buffer::clear_selection() {
  selection_active_ = 0;
  selecting_ = 0;
  url_clicked_ = 0;
  anchor_ = drag_end_ = selection_start_ = selection_end_ = {0, 0};
  request_repaint();
}

void pelk_text_buffer::copy_selection_to_clipboard() {
  std::string text;
  if (!collect_text(selection_start_, selection_end_, text)) return;
  put_on_clipboard(text);
}

// anchor_ stays where the button went down, so a drag can cross it and come back. This runs during
// the drag as well as at its end, so the clipboard follows the selection.
void pelk_text_buffer::finish_selection() {
  if (before(drag_end_, anchor_)) {
    selection_start_ = drag_end_;
    selection_end_ = anchor_;
  } else {
    selection_start_ = anchor_;
    selection_end_ = drag_end_;
  }
  copy_selection_to_clipboard();
  request_repaint();
}

// Earlier tests win: url_clicked_, then the wheel, then the right or middle button, then the left.
// autoscroll_ is cleared on each event, and a drag still outside the window sets it again.
void pelk_text_buffer::handle_mouse(const pelk_mouse_input& in) {
  autoscroll_ = 0;
  bool any_button = in.left_held || in.middle_held || in.right_held;
  bool left_release = in.kind == pelk_mouse_input::left_up;
  if (!any_button && in.wheel_rotation == 0 && !left_release) return;
  if (url_clicked_) {
    if (left_release) url_clicked_ = 0;
    return;
  }
  if (in.wheel_rotation > 0) {
    if (owner_) {
      owner_->stop_following();
      owner_->scroll_back_lines(3);
    }
    return;
  }
  if (in.wheel_rotation < 0) {
    if (owner_) {
      owner_->stop_following();
      owner_->scroll_forward_lines(3);
    }
    return;
  }
  if (in.right_held || in.middle_held) {
    if (owner_) owner_->follow_output();
    return;
  }
  // Left button held, or its release.
  pelk_text_position at =
      in.x < 0 ? translate_xy_to_line_and_offset(client_width_, in.y - metrics_.height)
               : translate_xy_to_line_and_offset(in.x, in.y);
  if (in.kind == pelk_mouse_input::left_down) {
    if (url_clicked_on(at.line, at.offset)) return;
    selecting_ = 1;
    selection_active_ = 0;
    anchor_ = drag_end_ = at;
    request_repaint();
    capture_mouse(true);
  } else if (in.kind == pelk_mouse_input::motion && in.left_held) {
    drag_end_ = at;
    int h = client_height_;
    if (in.y < 0 || in.y > h) {
      if (h > 0) {
        // Lines per autoscroll step grow with the distance outside: with h 400 and height 20, y
        // -50 gives -5, y 450 gives 5, and y -5 gives 0, which does not scroll.
        autoscroll_ =
            in.y < 0 ? (in.y * 2 * metrics_.height) / h : ((in.y - h) * 2 * metrics_.height) / h;
      }
      begin_autoscroll();
      drag_end_ = in.y < 0 ? translate_xy_to_line_and_offset(0, 0)
                           : translate_xy_to_line_and_offset(0, 2 * h);
    } else if (drag_end_ != anchor_ && owner_) {
      owner_->stop_following();
    }
  }
  if (left_release && selecting_) {
    selecting_ = 0;
    drag_end_ = at;
    capture_mouse(false);
  }
  // A plain click leaves both ends equal and copies nothing. Once set, the flag outlasts a drag
  // back onto the anchor, which then selects one byte.
  if (anchor_ != drag_end_) selection_active_ = 1;
  if (selection_active_) finish_selection();
}

void pelk_text_buffer::autoscroll_step() {
  if (!owner_ || autoscroll_ == 0) return;
  owner_->stop_following();
  // Scrolling comes before the translation, since the line found at a window corner depends on the
  // scroll position.
  if (autoscroll_ < 0) {
    owner_->scroll_back_lines(-autoscroll_);
    drag_end_ = translate_xy_to_line_and_offset(0, 0);
  } else {
    owner_->scroll_forward_lines(autoscroll_);
    drag_end_ = translate_xy_to_line_and_offset(0, 4 * client_height_);
  }
  finish_selection();
}
