/*
 * Keeps the sorted list of chat channels and steers their tabs and displays through abstract
 * views. Diverting finds or creates a channel, incoming text goes to it and to the combined one,
 * and clicks or page flips change which channel is current. Such changes end in apply_visibility,
 * after a relayout where tabs may move. Each channel caches what its view was last told, -1
 * standing for nothing yet, so look, place and show calls go out only on a difference. current_,
 * other_current_, divert_ and all_ merely point into channels_, which owns the channels.
 */
#include "panels/channel_core.h"

#include <algorithm>
#include <cstring>

#include "support/debug_log.h"

// With w 400, a probe of 126 by 14 and four tabs, t is 18 and d is 381, so a tab gets min(381 / 4
// - 2, 140) = 93 pixels and a step of 95. The last tab ends at x + 379, short of the page button
// at x + 383. Raising n to 1 avoids a division by zero on an empty page.
pelk_channel_tab_layout pelk_compute_channel_tabs(int x, int y, int w, int h, int probe_width,
                                                  int probe_height, int tabs_on_page) {
  pelk_channel_tab_layout l;
  const int th = std::max(1, probe_height);
  const int t = th + 4;
  const int n = std::max(1, tabs_on_page);
  const int d = std::max(1, w - t - 1);
  l.page_button = pelk_rect{x + d + 2, y + 2, th, th};
  // No tab wider than eighteen digits and one text height, none narrower
  // than a pixel however many share the row.
  l.tab_width = std::max(1, std::min(d / n - 2, std::max(0, probe_width) + th));
  l.tab_height = t;
  l.tab_y = y + 1;
  l.first_tab_x = x + 1;
  l.tab_step = l.tab_width + 2;
  l.display = pelk_rect{x, y + t + 1, std::max(1, w), std::max(1, h - t - 1)};
  return l;
}

// Channels are known by the first max_name bytes of their name and kept in
// byte order, so every line of chat finds its channel by a binary search
// without copying the name.
namespace {

// Byte-wise, as strcmp orders them.
int compare_name(const std::string& name, const char* key, size_t length) {
  const size_t n = std::min(name.size(), length);
  if (int r = memcmp(name.data(), key, n)) return r;
  return name.size() < length ? -1 : name.size() > length ? 1 : 0;
}

}  // namespace

// Finds the first channel whose name is not less than the key; this is also where a new one must
// go to keep the order.
std::vector<std::unique_ptr<pelk_channel_logic::channel>>::const_iterator
pelk_channel_logic::lower_bound(const char* key, size_t length) const {
  return std::lower_bound(channels_.begin(), channels_.end(), key,
                          [length](const std::unique_ptr<channel>& e, const char* k) {
                            return compare_name(e->name, k, length) < 0;
                          });
}

pelk_channel_logic::channel* pelk_channel_logic::find(const char* name) const {
  if (!name) return nullptr;
  // Names are stored cut to max_name, so the key is cut too: a 45-byte name finds the channel
  // holding its first 39 bytes.
  const size_t length = strnlen(name, max_name);
  auto at = lower_bound(name, length);
  if (at == channels_.end() || compare_name((*at)->name, name, length) != 0) return nullptr;
  return at->get();
}

pelk_channel_logic::channel* pelk_channel_logic::find_or_create_channel(const char* name,
                                                                        bool is_all) {
  if (!name) name = "";
  const size_t length = strnlen(name, max_name);
  auto at = lower_bound(name, length);
  if (at != channels_.end() && compare_name((*at)->name, name, length) == 0) return at->get();

  auto c = std::make_unique<channel>();
  c->name.assign(name, length);
  c->page = page_;
  c->view = view_.create_channel(c->name, is_all);
  channel* added = c.get();
  // The position found above holds only while channels_ is unchanged, so create_channel must not
  // add or remove channels.
  channels_.insert(at, std::move(c));
  if (!current_) {
    current_ = added;
    set_selected(*added, true);
  }
  relayout();
  apply_visibility(visible_);
  return added;
}

void pelk_channel_logic::divert_channel(const char* name) {
  // Made ahead of the named channel, so a refusal below has all_ to fall back on.
  if (!all_) all_ = find_or_create_channel(all_name, true);
  // Looked up before the limit is checked, so a full list still diverts to the channels it has.
  divert_ = find(name ? name : "");
  if (divert_) return;
  if (channels_.size() >= max_channels) {
    if (!refusal_logged_ && debug_level >= 1)
      debug_log(
          "Warning in pelk_channel_window::divert_channel(), %zu channels already, text of new ones goes to (all).\n",
          channels_.size());
    refusal_logged_ = true;
    divert_ = all_;
    return;
  }
  divert_ = find_or_create_channel(name, false);
}

bool pelk_channel_logic::clear_divert_channel() {
  if (!divert_) {
    if (debug_level >= 1)
      debug_log("Error in pelk_channel_window::clear_divert_channel(), null divert channel?\n");
    return false;
  }
  divert_ = nullptr;
  return true;
}

bool pelk_channel_logic::display_socket_data(const char* text, int length) {
  if (!divert_ || !all_) {
    if (debug_level >= 1)
      debug_log("Error in pelk_channel_window::display_socket_data(), null divert channel?\n");
    return false;
  }
  if (!text || length <= 0) return true;
  // A divert to "(all)" itself shows the text there once.
  const int targets = all_ == divert_ ? 1 : 2;
  channel* const to[2] = {divert_, all_};
  for (int i = 0; i < targets; i++) {
    if (to[i]->view) to[i]->view->append_text(text, length);
    if (to[i] != current_) set_unread(*to[i], true);
  }
  return true;
}

void pelk_channel_logic::clear_channels() {
  // Cleared first, since the channels they point to are destroyed next.
  current_ = other_current_ = divert_ = all_ = nullptr;
  channels_.clear();
  refusal_logged_ = false;
  apply_visibility(visible_);
}

void pelk_channel_logic::clear_channel_text() {
  for (const auto& c : channels_)
    if (c->view) c->view->clear_text();
}

void pelk_channel_logic::flush_displays() {
  for (const auto& c : channels_)
    if (c->view) c->view->flush();
}

int pelk_channel_logic::count_on_page(int page) const {
  int n = 0;
  for (const auto& c : channels_) n += c->page == page;
  return n;
}

// Keeps current_ on the page in view: a channel still there stays, else the first by name is
// taken, or null on an empty page.
void pelk_channel_logic::reselect() {
  if (current_ && current_->page == page_) return;
  current_ = nullptr;
  for (const auto& c : channels_) {
    if (c->page == page_) {
      current_ = c.get();
      break;
    }
  }
}

void pelk_channel_logic::update_state(channel& c) {
  // Selection outranks unread, but the unread flag is kept and shows again once the tab is
  // deselected.
  const int state = c.selected ? PELK_TAB_SELECTED : c.unread ? PELK_TAB_UNREAD : PELK_TAB_IDLE;
  if (state == c.shown_state) return;
  c.shown_state = state;
  if (c.view) c.view->set_tab_state(state);
}

void pelk_channel_logic::set_unread(channel& c, bool unread) {
  // The shown_state test lets the first call through even if the flag already matches, so a new
  // tab gets its look.
  if (c.unread == unread && c.shown_state >= 0) return;
  c.unread = unread;
  update_state(c);
}

void pelk_channel_logic::set_selected(channel& c, bool selected) {
  if (c.selected == selected && c.shown_state >= 0) return;
  c.selected = selected;
  update_state(c);
}

void pelk_channel_logic::layout(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  int pw = 0, th = 0;
  view_.measure_probe(&pw, &th);
  tabs_ = pelk_compute_channel_tabs(x, y, width, height, pw, th, count_on_page(page_));
  view_.place_page_button(tabs_.page_button);
  const pelk_rect tab{tabs_.first_tab_x, tabs_.tab_y, tabs_.tab_width, tabs_.tab_height};
  view_.place_placeholder(tab, tabs_.display);

  int tx = tabs_.first_tab_x;
  for (const auto& c : channels_) {
    // Tabs of the hidden page keep their old place and take no room here, while displays of both
    // pages share one area and are all placed.
    if (c->page == page_) {
      const pelk_rect r{tx, tabs_.tab_y, tabs_.tab_width, tabs_.tab_height};
      if (!(r == c->tab_rect)) {
        c->tab_rect = r;
        if (c->view) c->view->place_tab(r);
      }
      tx += tabs_.tab_step;
    }
    if (!(tabs_.display == c->display_rect)) {
      c->display_rect = tabs_.display;
      if (c->view) c->view->place_display(tabs_.display);
    }
  }
}

void pelk_channel_logic::apply_visibility(bool shown) {
  visible_ = shown;
  reselect();
  for (const auto& c : channels_) {
    const bool here = c->page == page_;
    // Set before the tab is shown; tabs of the other page keep their look until a flip brings them
    // up.
    if (here) set_selected(*c, c.get() == current_);
    const int tab = here && shown ? 1 : 0;
    const int display = here && shown && c.get() == current_ ? 1 : 0;
    // Hide before show, so two displays never overlap on screen.
    if (display != c->display_shown && !display) {
      c->display_shown = 0;
      if (c->view) c->view->show_display(false);
    }
    if (tab != c->tab_shown) {
      c->tab_shown = tab;
      if (c->view) c->view->show_tab(tab != 0);
    }
  }
  for (const auto& c : channels_) {
    const int display = c->page == page_ && shown && c.get() == current_ ? 1 : 0;
    if (display != c->display_shown) {
      c->display_shown = display;
      if (c->view) c->view->show_display(display != 0);
    }
  }
  const int placeholder = count_on_page(page_) == 0 && shown ? 1 : 0;
  if (placeholder != placeholder_shown_) {
    placeholder_shown_ = placeholder;
    view_.show_placeholder(placeholder != 0);
  }
  const int page_button = shown ? 1 : 0;
  if (page_button != page_button_shown_) {
    page_button_shown_ = page_button;
    view_.show_page_button(page_button != 0);
  }
}

void pelk_channel_logic::click_tab(channel* c) {
  if (!c) return;
  current_ = c;
  apply_visibility(visible_);
  // Cleared after selecting, when the selected look already covers the mark, so the tab does not
  // pass through idle.
  set_unread(*c, false);
}

void pelk_channel_logic::click_page_box(channel* c) {
  if (!c) return;
  // Toggles between pages 0 and 1. If c was current, apply_visibility picks another channel for
  // this page.
  c->page = 1 - c->page;
  relayout();
  apply_visibility(visible_);
}

void pelk_channel_logic::flip_page() {
  page_ = 1 - page_;
  // Each page remembers its own current tab; on the first flip that is null, and reselect takes
  // the first channel there.
  std::swap(current_, other_current_);
  reselect();
  view_.set_page_button_down(page_ == 1);
  // Layout places only the tabs of page_, so it must follow the page change and come before they
  // are shown.
  relayout();
  apply_visibility(visible_);
}
