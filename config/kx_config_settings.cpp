// KxConfig's getter and setter of the settings: one of each for every row of
// config/char_settings.def, the setter making the effects its row names.
#include "config/kx_config.h"

// The pointer belongs to the current record and is good only until that text changes or the record
// is dropped.
const char* KxConfig::get_name() const { return current_ ? current_->name.c_str() : ""; }
const char* KxConfig::get_font() const { return current_ ? current_->font.c_str() : "junk"; }
const char* KxConfig::get_button_font() const {
  return current_ ? current_->button_font.c_str() : "junk";
}

int KxConfig::get_setting(kx_setting id) const {
  if (!current_ || id < 0 || id >= KX_SETTING_COUNT) return 0;
  return current_->*kx_settings[id].field;
}

void KxConfig::set_setting(kx_setting id, int value) { store_setting(id, value, false); }

void KxConfig::set_setting_from_server(kx_setting id, int value) { store_setting(id, value, true); }

// The value is stored first because special_effect() reads the record again for the vitals bars.
// The effects then run in a fixed order: menu, special effect, relayout, repaint, report.
void KxConfig::store_setting(kx_setting id, int value, bool by_server) {
  if (!current_ || id < 0 || id >= KX_SETTING_COUNT) return;
  const kx_setting_info& s = kx_settings[id];
  const bool changed = current_->*s.field != value;
  current_->*s.field = value;
  if (changed) mark_changed(by_server);
  // Rows without this flag repeat their effects for an unchanged value. reset_to_defaults() relies
  // on that, as the record holds the defaults before its setters run.
  if ((s.does & KX_DO_ONLY_ON_CHANGE) && !changed) return;
  if (s.does & KX_DO_MENU) check_menu(s, value);
  special_effect(s.does, value);
  if (s.does & KX_DO_RELAYOUT) listener_->relayout();
  if (s.does & KX_DO_REPAINT) listener_->repaint();
  if (s.does & KX_DO_REPORT) listener_->status_report_pending();
}

void KxConfig::check_menu(const kx_setting_info& s, int value) {
  if (s.menu.kind == kx_menu_ref::check_item) {
    listener_->set_menu_check(s.menu.id, value);
  } else if (s.menu.kind == kx_menu_ref::radio) {
    const int id = kx_radio_menu_id(static_cast<kx_radio_group>(s.menu.id), value);
    // A value without a menu item gives 0 and leaves the marks alone.
    if (id) listener_->set_menu_check(id, true);
  }
}

void KxConfig::special_effect(unsigned does, int value) {
  kx_config_listener& l = *listener_;
  // Needs a current record; store_setting() has tested for one.
  const char_config& c = *current_;
  if (does & KX_DO_TEXT_FONT) l.apply_text_font();
  if ((does & KX_DO_STATUS_BAR) && l.is_connected()) l.show_status_bar(value);
  if ((does & KX_DO_SKY_BAR) && l.is_connected()) l.show_sky_bar(value);
  if (does & KX_DO_VITALS) {
    // value is only one of the three switches, so all of them are taken from the record.
    l.set_vitals_bars(c.hpbar_enable, c.exp_display, c.enemy_hpbar_enable);
    if (l.is_connected())
      l.show_vitals_display(c.hpbar_enable || c.exp_display || c.enemy_hpbar_enable);
  }
  // Only switching off acts here; the values 1 and 2 hide nothing.
  if ((does & KX_DO_HIDE_GROUP) && value == 0) l.hide_group_display();
  if (does & KX_DO_SCROLLBAR) l.set_main_scrollbar(value);
  if (does & KX_DO_LAYOUT_MODE) l.apply_layout_mode();
  if (does & KX_DO_THEMES) l.apply_themes(false);
  if (does & KX_DO_THEMES_AND_BACKGROUND) l.apply_themes(true);
  if (does & KX_DO_CHANNEL_WINDOW) l.enable_channel_window(value);
}
