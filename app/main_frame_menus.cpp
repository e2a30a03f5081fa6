// The menu bar of the main frame and the handlers of its entries.
#include <wx/menu.h>
#include <wx/wx.h>

#include "app/core/web_pages.h"
#include "app/dialogs.h"
#include "app/font_dialog.h"
#include "app/main_frame.h"
#include "config/kx_config.h"
#include "config/wx_fonts.h"
#include "display/ansi_palette.h"
#include "input/input_window.h"
#include "panels/font.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"

namespace {

enum {
  MENU_CONNECT = 1,
  MENU_DISCONNECT = 2,
  MENU_SAVE_LOGFILE = 3,
  MENU_SAVE_AND_QUIT = 4,
  MENU_CLEAR_SCROLLBACK = 6,
  MENU_USE_DEFAULTS = 35,
  MENU_DEFAULT_THEME = 60,
  MENU_FONT_DEFAULT = 61,
  MENU_FONT_ZMUD = 62,
  MENU_FONT_GMUD = 63,
  MENU_FONT_BRIGHT = 64,
  MENU_BIGGER_FONT = 65,
  MENU_SMALLER_FONT = 66,
  MENU_CHANGE_FONT = 67,
  MENU_CHANGE_BUTTON_FONT = 68,
  MENU_KEYBOARD_SHORTCUTS = 76,
  MENU_BASIC_COMMANDS = 77,
  MENU_MORE_COMMANDS = 78,
  MENU_ABOUT = 93,
  MENU_POPUPS_NOT_CONNECTED = 110,
};

// The nine colour names and the ids of their first entry.
const char* const color_names[9] = {"Red",  "Brown", "Yellow", "YGreen", "Green",
                                    "Cyan", "Blue",  "Purple", "Grey"};
const int color_theme_values[9] = {2, 40, 0, 50, 60, 70, 1, 80, 90};
const int first_background_color_id = 36;
const int first_button_color_id = 45;

// Background styles in menu order and the setting value of each.
const char* const bg_style_names[6] = {"None", "Solid", "Maze1", "Maze2", "Maze3", "Bubbles"};
const int bg_style_values[6] = {0, 1, 2, 3, 5, 4};
const int first_bg_style_id = 54;

// Check items toggled by the Preferences menu: id -> setter/getter pair.
struct toggle_entry {
  int id;
  int (KxConfig::*get)() const;
  void (KxConfig::*set)(int);
};

const toggle_entry toggles[] = {
    {22, &KxConfig::get_group_status_inverted_bars, &KxConfig::set_group_status_inverted_bars},
    {14, &KxConfig::get_status_bar, &KxConfig::set_status_bar},
    {15, &KxConfig::get_sky_bar, &KxConfig::set_sky_bar},
    {16, &KxConfig::get_hpbar_enable, &KxConfig::set_hpbar_enable},
    {18, &KxConfig::get_enemy_hpbar_enable, &KxConfig::set_enemy_hpbar_enable},
    {17, &KxConfig::get_exp_display, &KxConfig::set_exp_display},
    {25, &KxConfig::get_colorflash_enable, &KxConfig::set_colorflash_enable},
    {23, &KxConfig::get_channel_window_enable, &KxConfig::set_channel_window_enable},
    {24, &KxConfig::get_channel_window_dupe, &KxConfig::set_channel_window_dupe},
    {10, &KxConfig::get_popup_display, &KxConfig::set_popup_display},
    {13, &KxConfig::get_fkey_button_display, &KxConfig::set_fkey_button_display},
    {12, &KxConfig::get_direction_button_enable, &KxConfig::set_direction_button_enable},
    {11, &KxConfig::get_hint_button_enable, &KxConfig::set_hint_button_enable},
    {26, &KxConfig::get_cmd_pushthrough, &KxConfig::set_cmd_pushthrough},
    {28, &KxConfig::get_local_echo, &KxConfig::set_local_echo},
    {27, &KxConfig::get_cmd_separator, &KxConfig::set_cmd_separator},
    {29, &KxConfig::get_keypad_walking, &KxConfig::set_keypad_walking},
    {30, &KxConfig::get_mw_scrollbar_enable, &KxConfig::set_mw_scrollbar_enable},
    {31, &KxConfig::get_locking_scrollback_enable, &KxConfig::set_locking_scrollback_enable},
    {32, &KxConfig::get_url_hotlinking, &KxConfig::set_url_hotlinking},
    {33, &KxConfig::get_compact_mode, &KxConfig::set_compact_mode},
    {69, &KxConfig::get_automap_display, &KxConfig::set_automap_display},
    {70, &KxConfig::get_automap_docked, &KxConfig::set_automap_docked},
};

void add(wxMenu* menu, int id, const char* label) { menu->Append(id, label, wxEmptyString); }
void check(wxMenu* menu, int id, const char* label) { menu->AppendCheckItem(id, label, wxEmptyString); }
void radio(wxMenu* menu, int id, const char* label) { menu->AppendRadioItem(id, label, wxEmptyString); }

}  // namespace

// The bright yellow rule around the help texts.
void pelk_mw::show_rule_line() {
  main_target_.set_text_style(1, 0x33);
  main_target_.add_text("\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
  main_target_.set_text_style(0, 0x37);
}

void pelk_mw::build_menus() {
  menu_bar_ = new wxMenuBar();

  wxMenu* file = new wxMenu();
  add(file, MENU_CONNECT, "&Connect");
  add(file, MENU_DISCONNECT, "&Disconnect");
  file->AppendSeparator();
  add(file, MENU_SAVE_LOGFILE, "&Save Logfile");
  file->AppendSeparator();
  add(file, MENU_CLEAR_SCROLLBACK, "C&lear Scrollback");
  file->AppendSeparator();
  add(file, MENU_SAVE_AND_QUIT, "Save and &Quit");
  menu_bar_->Append(file, "&File");

  wxMenu* prefs = new wxMenu();
  wxMenu* layout = new wxMenu();
  radio(layout, 7, "Embedded");
  radio(layout, 8, "Left Top");
  radio(layout, 9, "Left Bottom");
  prefs->AppendSubMenu(layout, "Layout");
  wxMenu* group = new wxMenu();
  radio(group, 19, "Off");
  radio(group, 21, "Vertical");
  radio(group, 20, "Horizontal");
  group->AppendSeparator();
  check(group, 22, "Bar Invert");
  prefs->AppendSubMenu(group, "Group Display");
  check(prefs, 14, "&Status Bar");
  check(prefs, 15, "S&ky Bar");
  check(prefs, 16, "HP Bar");
  check(prefs, 18, "Enemy HP Bar");
  check(prefs, 17, "E&xp Bar");
  check(prefs, 25, "Show &Color Flash Events");
  prefs->AppendSeparator();
  check(prefs, 23, "Tabbed &Channel Window");
  check(prefs, 24, "D&uplicate Channel Sends in Main Window");
  prefs->AppendSeparator();
  check(prefs, 10, "&Popup Buttons");
  check(prefs, 13, "&Function Key Buttons");
  check(prefs, 12, "&Direction Buttons");
  check(prefs, 11, "&Hint Buttons");
  prefs->AppendSeparator();
  check(prefs, 26, "Select &Last Command");
  check(prefs, 28, "&Enable Local Echo");
  check(prefs, 27, "Command Separator");
  check(prefs, 29, "Move Using &Number Pad");
  prefs->AppendSeparator();
  check(prefs, 30, "Main Scrollbar");
  check(prefs, 31, "Locking Scrollback");
  check(prefs, 32, "Enable URL Linking");
  prefs->AppendSeparator();
  check(prefs, 34, "Enable Sounds");
  prefs->AppendSeparator();
  add(prefs, MENU_USE_DEFAULTS, "Use Default Preferences");
  menu_bar_->Append(prefs, "&Preferences");

  wxMenu* themes = new wxMenu();
  wxMenu* button_colors = new wxMenu();
  for (int i = 0; i < 9; i++) radio(button_colors, first_button_color_id + i, color_names[i]);
  themes->AppendSubMenu(button_colors, "Button Colors");
  wxMenu* background_colors = new wxMenu();
  for (int i = 0; i < 9; i++) radio(background_colors, first_background_color_id + i, color_names[i]);
  themes->AppendSubMenu(background_colors, "Background Colors");
  wxMenu* styles = new wxMenu();
  for (int i = 0; i < 6; i++) radio(styles, first_bg_style_id + i, bg_style_names[i]);
  themes->AppendSubMenu(styles, "Background Styles");
  add(themes, MENU_DEFAULT_THEME, "Default Color/Background");
  themes->AppendSeparator();
  wxMenu* font_colors = new wxMenu();
  radio(font_colors, MENU_FONT_DEFAULT, "Default");
  radio(font_colors, MENU_FONT_ZMUD, "ZMud Font Colors");
  radio(font_colors, MENU_FONT_GMUD, "GMud Font Colors");
  radio(font_colors, MENU_FONT_BRIGHT, "Bright Font Colors");
  themes->AppendSubMenu(font_colors, "Font Colors");
  add(themes, MENU_BIGGER_FONT, "Bigger Font");
  add(themes, MENU_SMALLER_FONT, "Smaller Font");
  check(themes, 33, "Compact Font");
  themes->AppendSeparator();
  add(themes, MENU_CHANGE_FONT, "Change &Font");
  add(themes, MENU_CHANGE_BUTTON_FONT, "Change &Button Font");
  menu_bar_->Append(themes, "&Themes");

  wxMenu* popups = new wxMenu();
  add(popups, MENU_POPUPS_NOT_CONNECTED, "Not Connected");
  popups->Enable(MENU_POPUPS_NOT_CONNECTED, false);
  menu_bar_->Append(popups, "&Popups");

  wxMenu* maps = new wxMenu();
  add(maps, 83, "&Online Maps");
  maps->AppendSeparator();
  check(maps, 69, "&Automap");
  check(maps, 70, "Docked Map");
  maps->AppendSeparator();
  add(maps, 71, "Big Map");
  add(maps, 72, "Medium Map");
  add(maps, 73, "Small Map");
  maps->AppendSeparator();
  add(maps, 74, "Increase Map Size");
  add(maps, 75, "Decrease Map Size");
  menu_bar_->Append(maps, "&Maps");

  wxMenu* info = new wxMenu();
  add(info, 79, "Vornhold &Web Site");
  add(info, 80, "Player &Forums");
  add(info, 82, "&Help Search");
  info->AppendSeparator();
  // "&Maps" shares id 83 with "&Online Maps": both open the maps page.
  add(info, 83, "&Maps");
  add(info, 86, "&Quests");
  add(info, 85, "S&pells and Skills");
  add(info, 84, "&Shops and Stores");
  info->AppendSeparator();
  add(info, 88, "Game &Rules");
  add(info, 89, "All &Commands");
  add(info, 90, "S&ocials");
  add(info, 91, "F.A.&Q.");
  info->AppendSeparator();
  add(info, 92, "Recent &Changes");
  menu_bar_->Append(info, "Online &Info");

  wxMenu* help = new wxMenu();
  add(help, MENU_KEYBOARD_SHORTCUTS, "&Keyboard Shortcuts");
  add(help, MENU_BASIC_COMMANDS, "&Basic Commands");
  add(help, MENU_MORE_COMMANDS, "&More Commands");
  help->AppendSeparator();
  add(help, MENU_ABOUT, "&About");
  menu_bar_->Append(help, "&Help");

  SetMenuBar(menu_bar_);
}

void pelk_mw::sync_check_marks() {
  KxConfig& c = kx_config();
  for (const auto& t : toggles) set_menu_check(t.id, (c.*t.get)() != 0);
  set_menu_check(34, c.get_system_audio() != 0);
  set_menu_check(7 + (c.get_current_layout() >= 0 && c.get_current_layout() <= 2 ? c.get_current_layout() : 0), true);
  const int group_ids[3] = {19, 21, 20};
  int g = c.get_group_status_display();
  set_menu_check(group_ids[g >= 0 && g <= 2 ? g : 0], true);
  for (int i = 0; i < 9; i++) {
    if (color_theme_values[i] == c.get_current_theme()) set_menu_check(first_button_color_id + i, true);
    if (color_theme_values[i] == c.get_current_background_theme())
      set_menu_check(first_background_color_id + i, true);
  }
  for (int i = 0; i < 6; i++)
    if (bg_style_values[i] == c.get_theme_bg_setting()) set_menu_check(first_bg_style_id + i, true);
  const int font_color_ids[4] = {MENU_FONT_DEFAULT, MENU_FONT_BRIGHT, MENU_FONT_ZMUD, MENU_FONT_GMUD};
  int f = c.get_font_colors_setting();
  if (f >= 0 && f <= 3) set_menu_check(font_color_ids[f], true);
}

void pelk_mw::set_menu_check(int menu_id, bool checked) {
  if (!menu_bar_) return;
  wxMenuItem* item = menu_bar_->FindItem(menu_id);
  if (item && item->IsCheckable()) item->Check(checked);
}

void pelk_mw::enable_menu(int menu_id, bool enabled) {
  if (!menu_bar_) return;
  if (menu_bar_->FindItem(menu_id)) menu_bar_->Enable(menu_id, enabled);
}

void pelk_mw::toggle_setting(int menu_id) {
  KxConfig& c = kx_config();
  for (const auto& t : toggles) {
    if (t.id == menu_id) {
      (c.*t.set)((c.*t.get)() ? 0 : 1);
      set_menu_check(menu_id, (c.*t.get)() != 0);
      // The group's bars turn over at once.
      if (menu_id == KX_MENU_GROUP_BAR_INVERT) status_panels_.repaint_group_display();
      return;
    }
  }
}

void pelk_mw::run_menu_command(int menu_id) {
  wxCommandEvent event(wxEVT_MENU, menu_id);
  on_menu(event);
}

void pelk_mw::select_palette_from_setting() { ansi_select_palette(kx_config().get_font_colors_setting()); }

void pelk_mw::on_menu(wxCommandEvent& event) {
  const int id = event.GetId();
  if (automap_.on_map_menu(id)) return;
  KxConfig& c = kx_config();
  pelk_game_session& s = *session_;
  if (const pelk_web_page* page = pelk_web_page_for_menu(id)) {
    links_.launch_web_page(pelk_web_page_url(*page).c_str(), page->message);
    return;
  }
  switch (id) {
    case MENU_CONNECT:
      if (input_host_.input_connected()) {
        s.start_client_message();
        s.show_text("\nYou are already connected to the server.\n");
      } else {
        process_command_line("connect", 0);
      }
      main_target_.refresh();
      return;
    case MENU_DISCONNECT:
      if (!input_host_.input_connected()) {
        s.start_client_message();
        s.show_text("\nYou are not connected to the server.\n");
      } else if (login_state() == pelk_game_session::LOGIN_PLAYING ||
                 login_state() == pelk_game_session::LOGIN_CREATING) {
        verify_disconnect();
      } else {
        process_command_line("//disconnect", 0);
      }
      main_target_.refresh();
      return;
    case MENU_CLEAR_SCROLLBACK:
      main_target_.clear();
      popup_panels_.channel_clear_channels();
      s.start_client_message();
      s.show_text("\n");
      s.show_text("\n");
      s.show_text("Scrollback cleared.\n");
      s.show_text("\n");
      main_target_.refresh();
      return;
    case MENU_SAVE_LOGFILE: links_.menu_save_logfile(); return;
    case MENU_SAVE_AND_QUIT: menu_file_save_and_quit(); return;
    case 7: case 8: case 9:
      c.set_current_layout(id - 7);
      return;
    case 19: c.set_group_status_display(0); return;
    case 21: c.set_group_status_display(1); return;
    case 20: c.set_group_status_display(2); return;
    case 34:
      c.SetSystemAudio(c.get_system_audio() ? 0 : 1);
      set_menu_check(34, c.get_system_audio() != 0);
      return;
    case MENU_USE_DEFAULTS:
      c.reset_to_defaults();
      sync_check_marks();
      select_palette_from_setting();
      return;
    case MENU_DEFAULT_THEME:
      c.set_current_theme(1);
      c.set_current_background_theme(2);
      c.set_theme_bg_setting(3);
      return;
    case MENU_FONT_DEFAULT:
    case MENU_FONT_ZMUD:
    case MENU_FONT_GMUD:
    case MENU_FONT_BRIGHT: {
      static const int values[4] = {PALETTE_DEFAULT, PALETTE_ZMUD, PALETTE_GMUD, PALETTE_BRIGHT};
      static const char* const names[4] = {"default", "ZMud-style", "GMud-style", "bright"};
      const int i = id - MENU_FONT_DEFAULT;
      c.set_font_colors_setting(values[i]);
      set_menu_check(id, true);
      // Only text shown from now on takes the new colours.
      ansi_select_palette(values[i]);
      s.start_client_message();
      s.show_text("\n");
      s.show_text("\n");
      s.show_text("Future text will now use ");
      s.show_text(names[i]);
      s.show_text(" ansi colors.\n");
      s.show_text("\n");
      main_target_.refresh();
      return;
    }
    case MENU_BIGGER_FONT: fonts_.font_bigger(); return;
    case MENU_SMALLER_FONT: fonts_.font_smaller(); return;
    case MENU_CHANGE_FONT: show_font_dialog(false); return;
    case MENU_CHANGE_BUTTON_FONT: show_font_dialog(true); return;
    case MENU_KEYBOARD_SHORTCUTS: s.show_keyboard_shortcuts(); return;
    case MENU_ABOUT: s.show_version(); return;
    case MENU_BASIC_COMMANDS:
    case MENU_MORE_COMMANDS:
      if (input_host_.input_connected() && login_state() == pelk_game_session::LOGIN_PLAYING) {
        s.send_line(id == MENU_BASIC_COMMANDS ? "help" : "help me");
        return;
      }
      s.start_client_message();
      s.show_text("\n");
      show_rule_line();
      s.show_text("\n");
      s.show_text(input_host_.input_connected()
                      ? "\nSorry, but in-game help isn't available until after you have logged in."
                      : "\nYou must be connected to the server to view the in-game help.");
      s.show_text("\n(The on-line help is the same, you could try there instead.)");
      s.show_text("\n");
      show_rule_line();
      s.show_text("\n");
      main_target_.refresh();
      return;
    default:
      break;
  }
  if (id >= first_button_color_id && id < first_button_color_id + 9) {
    c.set_current_theme(color_theme_values[id - first_button_color_id]);
    return;
  }
  if (id >= first_background_color_id && id < first_background_color_id + 9) {
    c.set_current_background_theme(color_theme_values[id - first_background_color_id]);
    return;
  }
  if (id >= first_bg_style_id && id < first_bg_style_id + 6) {
    c.set_theme_bg_setting(bg_style_values[id - first_bg_style_id]);
    return;
  }
  if (popup_panels_.on_popup_menu(id)) return;
  toggle_setting(id);
}

// The font dialogs stay open beside the game (not modal); OK applies.
void pelk_mw::show_font_dialog(bool button_font) {
  pelk_font_dialog*& dialog = button_font ? button_font_dialog_ : font_dialog_;
  if (!dialog)
    dialog = new pelk_font_dialog(this, button_font ? "Change Button Font" : "Change Font", !button_font);
  pelk_font* preset = button_font ? pelk_small_font : pelk_main_font;
  if (!preset) return;
  dialog->preset(*preset, [this, button_font](const wxFont& chosen) {
    KxConfig& c = kx_config();
    const int size = chosen.GetPointSize();
    if (!button_font) {
      if (!pelk_main_font) return;
      pelk_main_font->assign_font(chosen);
      c.set_main_font(kx_font_description(chosen).c_str(), size);
      input_host_.main_follow_output();
      fonts_.apply_text_font();
    } else {
      if (!pelk_small_font || !pelk_button_font) return;
      pelk_small_font->assign_font(chosen);
      wxFont bigger = chosen;
      bigger.SetPointSize(size + 2);
      pelk_button_font->assign_font(bigger);
      c.set_button_font(kx_font_description(chosen).c_str(), size);
      fonts_.apply_button_font();
    }
    layout_windows();
    Refresh(false);
  });
  pelk_show_dialog(this, dialog);
}
