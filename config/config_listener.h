// What the character and system settings need from the windows. KxConfig
// stays free of the toolkit; the main window implements this interface and
// hands it over with KxConfig::set_listener(). Every method has a harmless
// default so a window can take them over one by one.
#pragma once

// Menu command ids of the main window's menu bar that settings check,
// uncheck or enable.
enum kx_menu_id {
  KX_MENU_LAYOUT_EMBEDDED = 7,
  KX_MENU_LAYOUT_LEFT_TOP = 8,
  KX_MENU_LAYOUT_LEFT_BOTTOM = 9,
  KX_MENU_POPUP_BUTTONS = 10,
  KX_MENU_HINT_BUTTONS = 11,
  KX_MENU_DIRECTION_BUTTONS = 12,
  KX_MENU_FKEY_BUTTONS = 13,
  KX_MENU_STATUS_BAR = 14,
  KX_MENU_SKY_BAR = 15,
  KX_MENU_HP_BAR = 16,
  KX_MENU_EXP_BAR = 17,
  KX_MENU_ENEMY_HP_BAR = 18,
  KX_MENU_GROUP_OFF = 19,
  KX_MENU_GROUP_HORIZONTAL = 20,
  KX_MENU_GROUP_VERTICAL = 21,
  KX_MENU_GROUP_BAR_INVERT = 22,
  KX_MENU_CHANNEL_WINDOW = 23,
  KX_MENU_CHANNEL_DUPE = 24,
  KX_MENU_COLOR_FLASH = 25,
  KX_MENU_SELECT_LAST_COMMAND = 26,
  KX_MENU_COMMAND_SEPARATOR = 27,
  KX_MENU_LOCAL_ECHO = 28,
  KX_MENU_NUMBER_PAD = 29,
  KX_MENU_MAIN_SCROLLBAR = 30,
  KX_MENU_LOCKING_SCROLLBACK = 31,
  KX_MENU_URL_LINKING = 32,
  KX_MENU_COMPACT_FONT = 33,
  KX_MENU_ENABLE_SOUNDS = 34,
  // Background colours 36..44, button colours 45..53, background styles
  // 54..59, each in menu order: see kx_theme_menu_id() and
  // kx_bg_style_menu_id().
  KX_MENU_FIRST_BACKGROUND_COLOR = 36,
  KX_MENU_FIRST_BUTTON_COLOR = 45,
  KX_MENU_FIRST_BG_STYLE = 54,
  KX_MENU_AUTOMAP = 69,
  KX_MENU_DOCKED_MAP = 70,
  KX_MENU_BIG_MAP = 71,
  KX_MENU_MEDIUM_MAP = 72,
  KX_MENU_SMALL_MAP = 73,
  KX_MENU_MAP_BIGGER = 74,
  KX_MENU_MAP_SMALLER = 75,
  KX_MENU_SPLIT_SCROLLBACK = 120,
  KX_MENU_SPEAK_INCOMING_TEXT = 150,
  // The session log: "Log Sessions to File" and its format's two items.
  KX_MENU_LOG_SESSIONS = 170,
  KX_MENU_LOG_FORMAT_TEXT = 171,
  KX_MENU_LOG_FORMAT_HTML = 172,
};

// Menu id of a theme id (0, 1, 2, 40, 50, 60, 70, 80, 90) in the button
// colour menu (background = false) or the background colour menu; 0 for an
// unknown theme id.
int kx_theme_menu_id(int theme, bool background);
// Menu id of a background style 0..5; 0 when out of range.
int kx_bg_style_menu_id(int style);

class kx_config_listener {
 public:
  virtual ~kx_config_listener() = default;

  // Check or uncheck the menu command with this id.
  virtual void set_menu_check(int /*menu_id*/, bool /*checked*/) {}
  virtual void enable_menu(int /*menu_id*/, bool /*enabled*/) {}
  // The main window's layout pass followed by a full repaint.
  virtual void relayout() {}
  virtual void repaint() {}
  // Marks the status report pending (sent on the next tick when logged in).
  virtual void status_report_pending() {}
  // After current_layout changed: place automap and group display, rebuild
  // the background, lay out, repaint.
  virtual void apply_layout_mode() {}
  // After a theme changed: switch the themes, rebuild buttons; with
  // force_background the background is redrawn too.
  virtual void apply_themes(bool /*force_background*/) {}
  // Re-measure and hand out the main text font (also after compact_mode).
  virtual void apply_text_font() {}
  virtual void apply_button_font() {}
  // Set the global main font size and the three glyph fonts. A description
  // that does not parse sets only the point sizes. The button font uses
  // button_font_size + 2.
  virtual void apply_fonts(const char* /*font*/, int /*font_size*/, const char* /*button_font*/,
                           int /*button_font_size*/) {}

  virtual bool is_connected() { return false; }
  virtual void show_status_bar(bool /*shown*/) {}
  virtual void show_sky_bar(bool /*shown*/) {}
  // The vitals display's three switches, and whether it is shown at all.
  virtual void set_vitals_bars(bool /*hp*/, bool /*exp*/, bool /*enemy*/) {}
  virtual void show_vitals_display(bool /*shown*/) {}
  virtual void hide_group_display() {}
  // The main scrollback shows or hides its scrollbar, follows its output
  // and redraws.
  virtual void set_main_scrollbar(bool /*shown*/) {}
  virtual void enable_channel_window(bool /*enabled*/) {}
  virtual void set_automap_size(int /*size*/) {}
  // Show or hide the automap, docked or in its own frame.
  virtual void show_automap(bool /*displayed*/, bool /*docked*/) {}

  // Audio output (the main window switches the sound card; without a
  // listener starting fails).
  // Returns 1 when started.
  virtual int start_audio() { return 0; }
  virtual void stop_audio() {}
};
