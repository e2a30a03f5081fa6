/*
 * Holds the state behind the status strip and turns it into pixels and tooltips, with no window of
 * its own. Updates store values, and set_time() and set_icons() report whether anything changed so
 * that the caller can decide to repaint. compute_layout() must run before paint(), on_lock() and
 * tooltip_at() give useful positions, because all three read the stored layout_. parse_sky() is
 * static and stores nothing; its time text reaches the strip only through set_time().
 */
#include "panels/status_bar_core.h"

#include <cstdio>
#include <cstring>

#include "panels/glyph_set.h"
#include "panels/payload_cursor.h"
#include "panels/status_paint.h"
#include "support/debug_log.h"

namespace {

const pelk_color black(0, 0, 0);
const pelk_color ping_green(0, 255, 0);
// Differs from time_set by one per channel, which lets set_time() tell a reset strip from one that
// has received a time.
const pelk_color time_reset(191, 191, 191);
const pelk_color time_set(192, 192, 192);

}  // namespace

void pelk_status_bar_core::reset() {
  for (int& p : pings_) p = 0;
  ping_count_ = ping_next_ = ping_average_ = 0;
  time_text_[0] = 0;
  time_color_ = time_reset;
  for (int& i : icons_) i = 0;
}

void pelk_status_bar_core::update_ping(int64_t ms) {
  if (ms < 0) ms = 0;
  if (ms > max_ping_ms) ms = max_ping_ms;
  // Once the ring is full, the oldest sample is overwritten: after 100, 200, 300, 400, a ping of
  // 500 replaces the 100 and the average becomes 1400 / 4 = 350.
  pings_[ping_next_] = static_cast<int>(ms);
  ping_next_ = (ping_next_ + 1) % ping_samples;
  if (ping_count_ < ping_samples) ping_count_++;
  int64_t sum = 0;
  // The ring fills from slot 0, so the valid samples are its first slots
  // until it is full.
  for (int i = 0; i < ping_count_; i++) sum += pings_[i];
  ping_average_ = static_cast<int>(sum / ping_count_);
}

pelk_sky_record pelk_status_bar_core::parse_sky(const char* payload) {
  pelk_sky_record r;
  pelk_payload_cursor cursor(payload);
  const char *flags = nullptr, *flags_end = nullptr;
  if (cursor.next_word(&flags, &flags_end)) {
    // Flags are read in this order up to the first character that is not 0 or 1; "10x" sets
    // outdoors to 1 and visible to 0 and leaves overcast at its default.
    int* out[3] = {&r.state.outdoors, &r.state.visible, &r.state.overcast};
    for (int i = 0; i < 3 && flags + i < flags_end; i++) {
      const char c = flags[i];
      if (c != '0' && c != '1') break;
      *out[i] = c - '0';
    }
  }
  if (!cursor.next_integer(&r.state.terrain)) {
    if (debug_level >= 2)
      debug_log("pelk_status_bar::update_sky_display() - bad value for terrain field.\n");
    // Flags already read stay in r, so callers must check valid before using the state.
    return r;
  }
  if (!cursor.next_integer(&r.state.minute) || r.state.minute < 0 || r.state.minute > 1439) {
    if (debug_level >= 2)
      debug_log("pelk_status_bar::update_sky_display() - bad value for current_minute.\n");
    return r;
  }
  r.time_text = cursor.rest();
  r.valid = true;
  return r;
}

bool pelk_status_bar_core::set_time(const char* text) {
  char next[time_text_size];
  size_t n = strlen(text);
  // Cuts the text to 63 bytes plus the terminator. The comparison below uses the cut copy, so
  // sending the same overlong text twice reports no change.
  if (n > sizeof next - 1) n = sizeof next - 1;
  memcpy(next, text, n);
  next[n] = 0;
  const bool changed = strcmp(next, time_text_) != 0 || time_color_ != time_set;
  memcpy(time_text_, next, n + 1);
  time_color_ = time_set;
  return changed;
}

bool pelk_status_bar_core::set_icons(const char* payload) {
  bool changed = false;
  const char* p = payload ? payload : "";
  for (int i = 0; i < icon_count; i++) {
    const int on = *p == '1' ? 1 : 0;
    // Stops at the terminator, so a short payload turns the remaining icons off: "101" leaves only
    // icons 0 and 2 on.
    if (*p) p++;
    changed |= icons_[i] != on;
    icons_[i] = on;
  }
  return changed;
}

// Places items from the right edge inwards: lock, ping, time, then the sky in what remains from x
// = 100. The sample strings reserve a fixed width, so the columns don't move as the values change.
void pelk_status_bar_core::compute_layout(int W, int H, const pelk_glyph_set& font) {
  pelk_status_bar_layout l;
  l.lock_right = W;
  l.lock_left = W - lock_size;
  int pw = 0, th = 0, tw = 0, ignored = 0;
  font.GetTextExtent("00000 ms", &pw, &th);
  l.text_y = (H - th) / 2;
  l.ping_right = l.lock_left - 10;
  l.ping_left = l.ping_right - pw;
  font.GetTextExtent("00:00 pm", &tw, &ignored);
  l.time_right = l.ping_left - 10;
  l.time_left = l.time_right - tw;
  int c = l.time_left - 10;
  // With c = 50 the shift is 71: c becomes 121, the sky is 21 wide, and the lock ends 71 pixels
  // beyond W.
  if (c - 100 < 21) {
    // The sky keeps 21 pixels; what lies right of it moves out.
    const int shift = 121 - c;
    l.lock_left += shift;
    l.lock_right += shift;
    l.ping_left += shift;
    l.ping_right += shift;
    l.time_left += shift;
    l.time_right += shift;
    c = 121;
  }
  l.sky_x = 100;
  l.sky_y = 1;
  l.sky_width = c - 100;
  l.sky_height = H - 2 < 1 ? 1 : H - 2;
  layout_ = l;
}

void pelk_status_bar_core::paint(pelk_bitmap& bitmap, const pelk_glyph_set& font, bool following,
                                 const pelk_bitmap& lock,
                                 const pelk_bitmap* const icons[icon_count], int border_flags,
                                 const pelk_flash_counter& flash) const {
  const pelk_status_bar_layout& l = layout_;
  bitmap.Clear(black);
  if (ping_count_ > 0) {
    char text[32];
    snprintf(text, sizeof text, "%5d ms", ping_average_);
    bitmap.DrawTextTransparent(font, text, l.ping_left, l.text_y, ping_green);
  }
  int tw = 0, th = 0;
  font.GetTextExtent(time_text_, &tw, &th);
  // Right-aligned in its column, so a text wider than the sample grows to the left.
  bitmap.DrawTextTransparent(font, time_text_, l.time_right - tw, l.text_y, time_color_);
  if (!following) bitmap.DrawBitmapNukeAlpha(lock, l.lock_left, 0);
  for (int i = 0; i < icon_count; i++)
    if (icons_[i] && icons && icons[i]) bitmap.DrawBitmapNukeAlpha(*icons[i], 2 + 18 * i, 2);
  // Drawn last so that the border lies over the text and icons.
  if (border_flags)
    draw_status_border(bitmap, border_flags, flash, bitmap.GetWidth(), bitmap.GetHeight());
}

bool pelk_status_bar_core::on_lock(int x, bool following) const {
  return !following && x >= layout_.lock_left && x <= layout_.lock_right;
}

const char* pelk_status_bar_core::icon_tooltip(int i) {
  static const char* const texts[icon_count] = {"You are not wielding anything.", "You are asleep.",
                                                "Spell 'burning hands'", "Spell 'shocking grasp'",
                                                "Spell 'sickening touch'"};
  return i >= 0 && i < icon_count ? texts[i] : nullptr;
}

const char* pelk_status_bar_core::tooltip_at(int x, bool following) const {
  // Each icon owns 18 columns (2 to 19, 20 to 37, and so on), matching the positions in paint().
  // An icon that is off ends the search with no tooltip.
  for (int i = 0; i < icon_count; i++)
    if (x >= 18 * i + 2 && x <= 18 * i + 19) return icons_[i] ? icon_tooltip(i) : nullptr;
  if (x >= layout_.ping_left && x <= layout_.ping_right)
    return "This is the round trip server ping time.\nValues above 500 ms indicate network lag.";
  if (x >= layout_.time_left && x <= layout_.time_right) return "This is the in-game time of day.";
  if (on_lock(x, following)) return "Scrolling is locked (click to unlock).";
  return nullptr;
}
