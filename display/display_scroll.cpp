// Follow mode (scroll lock) and every scrolling operation of a display.
#include "display/ansi_display_core.h"

void pelk_ansi_display_core::set_scrollbar(int position, int range, int page) {
  thumb_position_ = position;
  scrollbar_range_ = range;
  scrollbar_page_ = page;
}

void pelk_ansi_display_core::update_scrollbar() {
  int position = 0, range = 0, page = 0;
  text_->get_scroll_info(&position, &range, &page);
  // Setting a different position first forces the thumb to be redrawn.
  set_scrollbar(position - 1, range, page);
  set_scrollbar(position, range, page);
}

void pelk_ansi_display_core::refresh() {
  // The scrollbar first: a window can tell whether a repaint already waits.
  scrollbar_stale();
  text_->request_repaint();
}

void pelk_ansi_display_core::follow_output() {
  if (following_) return;
  following_ = 1;
  set_split(0);
  text_->set_scrolled_back(0);
  scroll_to_end();
  repaint_all();
  repaint_status_bar();
}

void pelk_ansi_display_core::stop_following() {
  if (!following_) return;
  if (!lock_disabled_) {
    following_ = 0;
    text_->set_scrolled_back(1);
    scroll_to_end();
  }
  repaint_all();
  repaint_status_bar();
}

void pelk_ansi_display_core::lines_released(int n) {
  // Old lines went for lack of memory: the view keeps showing the same text.
  view_position_ = view_position_ > n ? view_position_ - n : 0;
  update_scrollbar();
}

void pelk_ansi_display_core::scroll_to_end() {
  int p = text_->last_line();
  if (text_->is_top_anchored()) p = text_->last_line() - text_->get_visible_line_count() + 1;
  view_position_ = p;
  text_->scroll_to(p);
  update_scrollbar();
}

void pelk_ansi_display_core::scroll_by_lines(int delta) {
  int v = text_->get_visible_line_count();
  int upper, lower;
  if (text_->is_top_anchored()) {
    upper = text_->last_line() - v + 1;
    lower = 0;
  } else {
    upper = text_->last_line();
    lower = v - 1;
  }
  // While following, appends move the view without telling the display:
  // start from where the text control really is.
  if (following_) view_position_ = text_->scroll_position();
  // The upper bound wins: with fewer lines than fit the view stays at the end.
  int p = view_position_ + delta;
  if (p < lower) p = lower;
  if (p > upper) p = upper;
  // Scrolling on towards the end: once the history meets the lines shown
  // below, joining shows the same text.
  if (delta > 0 && split_ && p >= upper - split_lower_lines()) p = upper;
  view_position_ = p;
  if (view_position_ == upper) follow_output();
  text_->scroll_to(view_position_);
  update_scrollbar();
  split_if_scrolled_back();
}

namespace {
int half_or_less(int n, int visible) {
  int half = visible * 50 / 100;
  int m = n < half ? n : half;
  return m < 1 ? 1 : m;
}
}  // namespace

void pelk_ansi_display_core::scroll_back_lines(int n) {
  scroll_by_lines(-half_or_less(n, text_->get_visible_line_count()));
}

void pelk_ansi_display_core::scroll_forward_lines(int n) {
  scroll_by_lines(half_or_less(n, text_->get_visible_line_count()));
}

void pelk_ansi_display_core::page_back() {
  int half = text_->get_visible_line_count() * 50 / 100;
  scroll_by_lines(-(half < 1 ? 1 : half));
}

void pelk_ansi_display_core::page_forward() {
  int half = text_->get_visible_line_count() * 50 / 100;
  scroll_by_lines(half < 1 ? 1 : half);
}

void pelk_ansi_display_core::on_scroll(int thumb) {
  int v = text_->get_visible_line_count();
  int l = text_->last_line() + (text_->is_top_anchored() ? v : 0);
  if (v < l) {
    const int before = view_position_;
    view_position_ = text_->scroll_to_thumb(thumb);
    const int meet = split_ && view_position_ > before ? split_lower_lines() : 0;
    if (view_position_ < l - meet) {
      if (following_ && !lock_disabled_) {
        following_ = 0;
        text_->set_scrolled_back(1);
      }
      repaint_all();
      split_if_scrolled_back();
    } else {
      follow_output();
    }
  } else {
    view_position_ = thumb;
    follow_output();
  }
  return_focus();
}

void pelk_ansi_display_core::split_if_scrolled_back() {
  if (!following_ && !text_->is_selecting() && !text_->is_top_anchored() && split_allowed())
    set_split(1);
}

void pelk_ansi_display_core::set_split(int on) {
  if (split_ == on) return;
  split_ = on;
  split_changed();
  update_scrollbar();
}

void pelk_ansi_display_core::restore_position(int thumb) {
  repaint_all();
  view_position_ = text_->scroll_to_thumb(thumb);
  update_scrollbar();
}

void pelk_ansi_display_core::show_line(int index) {
  const int v = text_->get_visible_line_count();
  const int last = text_->last_line();
  int p, lower, upper;
  if (text_->is_top_anchored()) {
    p = index - v / 2;
    lower = 0;
    upper = last - v + 1;
  } else {
    p = index + v / 2;
    lower = v - 1;
    upper = last;
  }
  // The upper bound wins: with fewer lines than fit the view stays at the end.
  if (p < lower) p = lower;
  if (p > upper) p = upper;
  if (p < 0) p = 0;
  // Locked even where scrolling back never locks (popups): the match stays
  // in view while text arrives.
  following_ = 0;
  text_->set_scrolled_back(1);
  view_position_ = p;
  text_->scroll_to(p);
  update_scrollbar();
  repaint_all();
  repaint_status_bar();
}
