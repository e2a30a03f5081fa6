// KxConfig's getter and setter of each setting, with the setters' effects
// on the windows.
#include "config/kx_config.h"

// Getters.

int KxConfig::get(int char_config::*field) const { return current_ ? current_->*field : 0; }

// The pointer belongs to the record's own string, so it holds only until that string changes or
// the record goes away; copy the text to keep it longer. Without a current record the result is an
// empty string, not null.
const char* KxConfig::get_name() const { return current_ ? current_->name.c_str() : ""; }
// Without a current record both font getters return the literal word "junk", so the result is
// still a usable C string but does not name a font stored by the user.
const char* KxConfig::get_font() const { return current_ ? current_->font.c_str() : "junk"; }
const char* KxConfig::get_button_font() const { return current_ ? current_->button_font.c_str() : "junk"; }
// The integer getters from here on go through get(), which yields 0 while no record is current. A
// caller therefore cannot tell a stored 0 from a missing record: group status, for example, reads
// as 0, its off value, in both cases.
int KxConfig::get_font_size() const { return get(&char_config::font_size); }
int KxConfig::get_button_font_size() const { return get(&char_config::button_font_size); }
int KxConfig::get_keypad_walking() const { return get(&char_config::keypad_walking); }
int KxConfig::get_url_hotlinking() const { return get(&char_config::url_hotlinking); }
int KxConfig::get_compact_mode() const { return get(&char_config::compact_mode); }
int KxConfig::get_cmd_pushthrough() const { return get(&char_config::cmd_pushthrough); }
int KxConfig::get_local_echo() const { return get(&char_config::local_echo); }
int KxConfig::get_cmd_separator() const { return get(&char_config::cmd_separator); }
int KxConfig::get_hint_button_enable() const { return get(&char_config::hint_button_enable); }
int KxConfig::get_direction_button_enable() const { return get(&char_config::direction_button_enable); }
int KxConfig::get_fkey_button_display() const { return get(&char_config::fkey_button_display); }
int KxConfig::get_button_tooltips() const { return get(&char_config::button_tooltips); }
int KxConfig::get_status_bar() const { return get(&char_config::status_bar); }
int KxConfig::get_sky_bar() const { return get(&char_config::sky_bar); }
int KxConfig::get_exp_display() const { return get(&char_config::exp_display); }
int KxConfig::get_hpbar_enable() const { return get(&char_config::hpbar_enable); }
int KxConfig::get_hp_display() const { return get(&char_config::hp_display); }
int KxConfig::get_enemy_hpbar_enable() const { return get(&char_config::enemy_hpbar_enable); }
int KxConfig::get_enemy_hp_display() const { return get(&char_config::enemy_hp_display); }
int KxConfig::get_group_status_display() const { return get(&char_config::group_status_display); }
int KxConfig::get_group_status_inverted_bars() const { return get(&char_config::group_status_inverted_bars); }
int KxConfig::get_popup_display() const { return get(&char_config::popup_display); }
int KxConfig::get_locking_scrollback_enable() const { return get(&char_config::locking_scrollback_enable); }
int KxConfig::get_mw_scrollbar_enable() const { return get(&char_config::mw_scrollbar_enable); }
int KxConfig::get_current_layout() const { return get(&char_config::current_layout); }
int KxConfig::get_current_theme() const { return get(&char_config::current_theme); }
int KxConfig::get_current_background_theme() const { return get(&char_config::current_background_theme); }
int KxConfig::get_font_colors_setting() const { return get(&char_config::font_colors_setting); }
int KxConfig::get_theme_bg_setting() const { return get(&char_config::theme_bg_setting); }
int KxConfig::get_automap_docked() const { return get(&char_config::automap_docked); }
int KxConfig::get_automap_display() const { return get(&char_config::automap_display); }
int KxConfig::get_automap_size() const { return get(&char_config::automap_size); }
int KxConfig::get_input_height() const { return get(&char_config::input_height); }
int KxConfig::get_channel_window_enable() const { return get(&char_config::channel_window_enable); }
int KxConfig::get_channel_window_height() const { return get(&char_config::channel_window_height); }
int KxConfig::get_channel_window_dupe() const { return get(&char_config::channel_window_dupe); }
int KxConfig::get_colorflash_enable() const { return get(&char_config::colorflash_enable); }

// Setters.

bool KxConfig::store(int char_config::*field, int value, bool* changed) {
  // With no current record there is nowhere to keep the value, so it is dropped and the setters
  // make no listener call. The flag is still written, which lets callers declare it without an
  // initial value.
  if (!current_) {
    if (changed) *changed = false;
    return false;
  }
  // The comparison has to come before the assignment, or it would always find the two equal. With
  // 0 stored, a call with 1 reports a change and a second call with 1 reports none.
  if (changed) *changed = current_->*field != value;
  current_->*field = value;
  return true;
}

// Shared ending of the setters that alter which parts of the window take up space. The windows are
// laid out before the status report is asked for, so callers must have stored the value and
// switched their bar or panel first.
void KxConfig::layout_and_report() {
  listener_->relayout();
  listener_->status_report_pending();
}

// The two size setters only record the number. They call nothing on the listener, so a caller that
// wants the new size on screen has to apply the font separately.
void KxConfig::set_font_size(int value) { store(&char_config::font_size, value, nullptr); }
void KxConfig::set_button_font_size(int value) { store(&char_config::button_font_size, value, nullptr); }

void KxConfig::set_keypad_walking(int value) {
  // The menu mark is set whenever the value could be stored, even if it did not change, so
  // repeating a call brings a menu that has drifted back in line with the record.
  if (store(&char_config::keypad_walking, value, nullptr)) listener_->set_menu_check(KX_MENU_NUMBER_PAD, value);
}

void KxConfig::set_url_hotlinking(int value) {
  if (store(&char_config::url_hotlinking, value, nullptr)) listener_->set_menu_check(KX_MENU_URL_LINKING, value);
}

void KxConfig::set_compact_mode(int value) {
  if (!store(&char_config::compact_mode, value, nullptr)) return;
  // This runs for an unchanged value too, since no change flag is asked for: each successful call
  // sets the mark and applies the text font again.
  listener_->set_menu_check(KX_MENU_COMPACT_FONT, value);
  listener_->apply_text_font();
}

void KxConfig::set_cmd_pushthrough(int value) {
  if (store(&char_config::cmd_pushthrough, value, nullptr))
    listener_->set_menu_check(KX_MENU_SELECT_LAST_COMMAND, value);
}

void KxConfig::set_local_echo(int value) {
  if (store(&char_config::local_echo, value, nullptr)) listener_->set_menu_check(KX_MENU_LOCAL_ECHO, value);
}

void KxConfig::set_cmd_separator(int value) {
  // Only a missing record stops this setter; setting the same value twice asks for two status
  // reports.
  if (!store(&char_config::cmd_separator, value, nullptr)) return;
  listener_->set_menu_check(KX_MENU_COMMAND_SEPARATOR, value);
  listener_->status_report_pending();
}

// These four setters store the number and nothing more. No layout follows, so code that changes a
// height or size must ask for the relayout itself.
void KxConfig::set_button_tooltips(int value) { store(&char_config::button_tooltips, value, nullptr); }
void KxConfig::set_automap_size(int value) { store(&char_config::automap_size, value, nullptr); }
void KxConfig::set_input_height(int value) { store(&char_config::input_height, value, nullptr); }
void KxConfig::set_channel_window_height(int value) { store(&char_config::channel_window_height, value, nullptr); }

void KxConfig::set_hint_button_enable(int value) {
  bool changed;
  // Two different cases end here: no record to store into, and a value equal to the stored one.
  // The second keeps a repeated call from laying out the windows again for nothing. Reading the
  // flag is valid because store() fills it on both of its paths.
  if (!store(&char_config::hint_button_enable, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_HINT_BUTTONS, value);
  layout_and_report();
}

void KxConfig::set_direction_button_enable(int value) {
  bool changed;
  if (!store(&char_config::direction_button_enable, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_DIRECTION_BUTTONS, value);
  layout_and_report();
}

void KxConfig::set_fkey_button_display(int value) {
  bool changed;
  if (!store(&char_config::fkey_button_display, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_FKEY_BUTTONS, value);
  layout_and_report();
}

void KxConfig::set_popup_display(int value) {
  bool changed;
  if (!store(&char_config::popup_display, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_POPUP_BUTTONS, value);
  layout_and_report();
}

void KxConfig::set_status_bar(int value) {
  bool changed;
  if (!store(&char_config::status_bar, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_STATUS_BAR, value);
  // The bar itself is switched only during a connection, while the record and the menu mark follow
  // the setting at any time. A change made offline is therefore stored but not shown by this call.
  if (listener_->is_connected()) listener_->show_status_bar(value);
  layout_and_report();
}

void KxConfig::set_sky_bar(int value) {
  bool changed;
  if (!store(&char_config::sky_bar, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_SKY_BAR, value);
  // Same rule as for the status bar: offline, only the stored value, the menu mark and the layout
  // are updated.
  if (listener_->is_connected()) listener_->show_sky_bar(value);
  layout_and_report();
}

// Common tail of the three vitals setters. It uses current_ without a check, so it may be called
// only after a store() that succeeded, which also guarantees that the record already holds the new
// value when the flags are read here.
void KxConfig::vitals_changed() {
  const char_config& c = *current_;
  listener_->set_vitals_bars(c.hpbar_enable, c.exp_display, c.enemy_hpbar_enable);
  // The three bars share one display, which stays visible as long as one of them is on. With hit
  // points 0, experience 1 and enemy 0 it is shown; setting experience to 0 then makes the whole
  // expression false and hides it.
  if (listener_->is_connected()) listener_->show_vitals_display(c.hpbar_enable || c.exp_display || c.enemy_hpbar_enable);
  layout_and_report();
}

void KxConfig::set_exp_display(int value) {
  bool changed;
  if (!store(&char_config::exp_display, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_EXP_BAR, value);
  // The mark reflects only this one setting, while the shared display depends on all three, so the
  // rest is left to vitals_changed().
  vitals_changed();
}

void KxConfig::set_hpbar_enable(int value) {
  bool changed;
  if (!store(&char_config::hpbar_enable, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_HP_BAR, value);
  vitals_changed();
}

void KxConfig::set_enemy_hpbar_enable(int value) {
  bool changed;
  if (!store(&char_config::enemy_hpbar_enable, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_ENEMY_HP_BAR, value);
  vitals_changed();
}

void KxConfig::set_group_status_display(int value) {
  bool changed;
  if (!store(&char_config::group_status_display, value, &changed) || !changed) return;
  // Each mode has its own menu entry, so the mark is set with true on the entry for the mode
  // instead of passing the value on. Only 0 hides the display here; 1 and 2 leave showing it to
  // others. Any other number, such as 3, is stored and laid out but marks no entry.
  if (value == 0) {
    listener_->set_menu_check(KX_MENU_GROUP_OFF, true);
    listener_->hide_group_display();
  } else if (value == 1) {
    listener_->set_menu_check(KX_MENU_GROUP_VERTICAL, true);
  } else if (value == 2) {
    listener_->set_menu_check(KX_MENU_GROUP_HORIZONTAL, true);
  }
  layout_and_report();
}

void KxConfig::set_group_status_inverted_bars(int value) {
  // No layout or report follows, because only the stored flag and its menu mark are touched.
  if (store(&char_config::group_status_inverted_bars, value, nullptr))
    listener_->set_menu_check(KX_MENU_GROUP_BAR_INVERT, value);
}

void KxConfig::set_locking_scrollback_enable(int value) {
  if (store(&char_config::locking_scrollback_enable, value, nullptr))
    listener_->set_menu_check(KX_MENU_LOCKING_SCROLLBACK, value);
}

void KxConfig::set_mw_scrollbar_enable(int value) {
  bool changed;
  if (!store(&char_config::mw_scrollbar_enable, value, &changed) || !changed) return;
  listener_->set_menu_check(KX_MENU_MAIN_SCROLLBAR, value);
  // The scrollbar is switched before the repaint, so that the repaint already sees the new state.
  // This setter does not go through layout_and_report().
  listener_->set_main_scrollbar(value);
  listener_->repaint();
}

void KxConfig::set_current_layout(int value) {
  bool changed;
  if (!store(&char_config::current_layout, value, &changed) || !changed) return;
  static const int menus[3] = {KX_MENU_LAYOUT_EMBEDDED, KX_MENU_LAYOUT_LEFT_TOP, KX_MENU_LAYOUT_LEFT_BOTTOM};
  // The range test guards the table index: 0, 1 and 2 pick an entry, while a value such as 3 or -1
  // skips the menu but is still stored and passed on through the layout call. A new layout needs
  // both a table entry and a wider test.
  if (value >= 0 && value <= 2) listener_->set_menu_check(menus[value], true);
  listener_->apply_layout_mode();
  listener_->status_report_pending();
}

void KxConfig::set_current_theme(int value) {
  bool changed;
  if (!store(&char_config::current_theme, value, &changed) || !changed) return;
  // An id of 0 means that the theme has no menu entry. The mark is then left alone, but the theme
  // is still applied.
  int id = kx_theme_menu_id(value, false);
  if (id) listener_->set_menu_check(id, true);
  // The argument separates the two families: false after a change of the text theme, true after a
  // change of the background theme or the background style.
  listener_->apply_themes(false);
  listener_->status_report_pending();
}

void KxConfig::set_current_background_theme(int value) {
  bool changed;
  if (!store(&char_config::current_background_theme, value, &changed) || !changed) return;
  int id = kx_theme_menu_id(value, true);
  if (id) listener_->set_menu_check(id, true);
  listener_->apply_themes(true);
  listener_->status_report_pending();
}

void KxConfig::set_theme_bg_setting(int value) {
  bool changed;
  if (!store(&char_config::theme_bg_setting, value, &changed) || !changed) return;
  // The style has its own id lookup, with 0 again meaning no entry, but it is applied through the
  // same call as a background theme.
  int id = kx_bg_style_menu_id(value);
  if (id) listener_->set_menu_check(id, true);
  listener_->apply_themes(true);
  listener_->status_report_pending();
}

void KxConfig::set_font_colors_setting(int value) {
  // This and the next three setters ask for a status report after each successful store, changed
  // or not, and touch neither menu nor layout. Code that needs the windows moved has to do that on
  // its own.
  if (store(&char_config::font_colors_setting, value, nullptr)) listener_->status_report_pending();
}

void KxConfig::set_automap_docked(int value) {
  if (store(&char_config::automap_docked, value, nullptr)) listener_->status_report_pending();
}

void KxConfig::set_automap_display(int value) {
  if (store(&char_config::automap_display, value, nullptr)) listener_->status_report_pending();
}

void KxConfig::set_channel_window_dupe(int value) {
  if (store(&char_config::channel_window_dupe, value, nullptr)) listener_->status_report_pending();
}

void KxConfig::set_channel_window_enable(int value) {
  bool changed;
  if (!store(&char_config::channel_window_enable, value, &changed) || !changed) return;
  // The window is switched on or off before the layout, which has to divide the space according to
  // the new state. There is no menu mark to update here.
  listener_->enable_channel_window(value);
  layout_and_report();
}

void KxConfig::set_colorflash_enable(int value) {
  if (!store(&char_config::colorflash_enable, value, nullptr)) return;
  listener_->set_menu_check(KX_MENU_COLOR_FLASH, value);
  listener_->status_report_pending();
}
