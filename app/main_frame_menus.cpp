// The menu bar of the main frame and the handlers of its entries.
#include <wx/menu.h>
#include <wx/wx.h>

#include "app/core/web_pages.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/ansi_palette.h"
#include "input/input_window.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"

namespace {

// on_menu tells entries apart by id alone, so a number here must not collide with the KX_ and
// PELK_ ids used in the same menu bar. An id may be shared only where two entries should do the
// same thing.
enum {
  MENU_CONNECT = 1,
  MENU_DISCONNECT = 2,
  MENU_SAVE_LOGFILE = 3,
  MENU_SAVE_AND_QUIT = 4,
  MENU_FIND_IN_SCROLLBACK = 5,
  MENU_CLEAR_SCROLLBACK = 6,
  MENU_USE_DEFAULTS = 35,
  MENU_DEFAULT_THEME = 60,
  // The four font colour ids must stay consecutive and in this order: on_menu subtracts
  // MENU_FONT_DEFAULT from the id and uses the result, 0 to 3, as an index into its tables.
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
  // The web pages of the Maps and Online Info menus (app/core/web_pages).
  MENU_WEB_SITE = 79,
  MENU_FORUMS = 80,
  MENU_HELP_SEARCH = 82,
  MENU_ONLINE_MAPS = 83,
  MENU_SHOPS = 84,
  MENU_SPELLS = 85,
  MENU_QUESTS = 86,
  MENU_RULES = 88,
  MENU_ALL_COMMANDS = 89,
  MENU_SOCIALS = 90,
  MENU_FAQ = 91,
  MENU_CHANGES = 92,
  MENU_ABOUT = 93,
  MENU_POPUPS_NOT_CONNECTED = 110,
  MENU_AUTOMATION = 160,
  MENU_OPEN_LOG_FOLDER = 173,
};

// The nine colour names in menu order and the theme id of each.
const char* const color_names[9] = {"Red",  "Brown", "Yellow", "YGreen", "Green",
                                    "Cyan", "Blue",  "Purple", "Grey"};
// Runs parallel to color_names, so both must change together. Blue is at index 6 and has theme id
// 1. on_menu goes from index to id, and sync_check_marks searches for the index that holds the
// current id.
const int color_theme_values[9] = {2, 40, 0, 50, 60, 70, 1, 80, 90};

// Background styles in menu order and the setting value of each.
const char* const bg_style_names[6] = {"None", "Solid", "Maze1", "Maze2", "Maze3", "Bubbles"};
// The values do not follow the menu order at the end: Maze3 at index 4 is stored as 5, and Bubbles
// at index 5 as 4. Going through this table keeps the menu order independent of the stored
// numbers.
const int bg_style_values[6] = {0, 1, 2, 3, 5, 4};

void add(wxMenu* menu, int id, const char* label) { menu->Append(id, label, wxEmptyString); }
void check(wxMenu* menu, int id, const char* label) {
  menu->AppendCheckItem(id, label, wxEmptyString);
}
// wxWidgets joins neighbouring radio items into one group, of which one is marked. Items that
// exclude each other must therefore be added one after another, and a separator or an item of
// another kind ends the group.
void radio(wxMenu* menu, int id, const char* label) {
  menu->AppendRadioItem(id, label, wxEmptyString);
}

}  // namespace

// The bright yellow rule around the help texts.
void pelk_mw::show_rule_line() {
  // The style is set back after the rule, so that text added later does not take on the rule's
  // colour.
  main_target_.set_text_style(1, 0x33);
  main_target_.add_text("\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
  main_target_.set_text_style(0, 0x37);
}

// Builds every menu and attaches the finished bar to the frame at the end. Each menu belongs to
// the bar once appended, and each submenu to its parent, so nothing is deleted here. No marks are
// set from the configuration; that is the work of sync_check_marks.
void pelk_mw::build_menus() {
  menu_bar_ = new wxMenuBar();

  wxMenu* file = new wxMenu();
  add(file, MENU_CONNECT, "&Connect");
  add(file, MENU_DISCONNECT, "&Disconnect");
  add(file, PELK_MENU_RECONNECT, "&Reconnect");
  file->AppendSeparator();
  add(file, MENU_SAVE_LOGFILE, "&Save Logfile");
  add(file, MENU_OPEN_LOG_FOLDER, "Open Lo&g Folder");
  file->AppendSeparator();
  add(file, MENU_CLEAR_SCROLLBACK, "C&lear Scrollback");
  file->AppendSeparator();
  add(file, MENU_SAVE_AND_QUIT, "Save and &Quit");
  file->AppendSeparator();
  add(file, MENU_FIND_IN_SCROLLBACK, "&Find in Scrollback...");
  menu_bar_->Append(file, "&File");

  wxMenu* prefs = new wxMenu();
  wxMenu* layout = new wxMenu();
  radio(layout, KX_MENU_LAYOUT_EMBEDDED, "Embedded");
  radio(layout, KX_MENU_LAYOUT_LEFT_TOP, "Left Top");
  radio(layout, KX_MENU_LAYOUT_LEFT_BOTTOM, "Left Bottom");
  prefs->AppendSubMenu(layout, "Layout");
  wxMenu* group = new wxMenu();
  // These three form one radio group. The separator after them ends it, and Bar Invert is an
  // independent check item.
  radio(group, KX_MENU_GROUP_OFF, "Off");
  radio(group, KX_MENU_GROUP_VERTICAL, "Vertical");
  radio(group, KX_MENU_GROUP_HORIZONTAL, "Horizontal");
  group->AppendSeparator();
  check(group, KX_MENU_GROUP_BAR_INVERT, "Bar Invert");
  prefs->AppendSubMenu(group, "Group Display");
  check(prefs, KX_MENU_STATUS_BAR, "&Status Bar");
  check(prefs, KX_MENU_SKY_BAR, "S&ky Bar");
  check(prefs, KX_MENU_HP_BAR, "HP Bar");
  check(prefs, KX_MENU_ENEMY_HP_BAR, "Enemy HP Bar");
  check(prefs, KX_MENU_EXP_BAR, "E&xp Bar");
  check(prefs, KX_MENU_COLOR_FLASH, "Show &Color Flash Events");
  prefs->AppendSeparator();
  check(prefs, KX_MENU_CHANNEL_WINDOW, "Tabbed &Channel Window");
  check(prefs, KX_MENU_CHANNEL_DUPE, "D&uplicate Channel Sends in Main Window");
  prefs->AppendSeparator();
  check(prefs, KX_MENU_POPUP_BUTTONS, "&Popup Buttons");
  check(prefs, KX_MENU_FKEY_BUTTONS, "&Function Key Buttons");
  check(prefs, KX_MENU_DIRECTION_BUTTONS, "&Direction Buttons");
  check(prefs, KX_MENU_HINT_BUTTONS, "&Hint Buttons");
  prefs->AppendSeparator();
  check(prefs, KX_MENU_SELECT_LAST_COMMAND, "Select &Last Command");
  check(prefs, KX_MENU_LOCAL_ECHO, "&Enable Local Echo");
  check(prefs, KX_MENU_COMMAND_SEPARATOR, "Command Separator");
  check(prefs, KX_MENU_NUMBER_PAD, "Move Using &Number Pad");
  add(prefs, MENU_AUTOMATION, "&Aliases and Triggers...");
  prefs->AppendSeparator();
  check(prefs, KX_MENU_MAIN_SCROLLBAR, "Main Scrollbar");
  check(prefs, KX_MENU_LOCKING_SCROLLBACK, "Locking Scrollback");
  check(prefs, KX_MENU_SPLIT_SCROLLBACK, "Spli&t Scrollback");
  check(prefs, KX_MENU_URL_LINKING, "Enable URL Linking");
  prefs->AppendSeparator();
  // The session log; Enable Sounds stays the item above the last.
  check(prefs, KX_MENU_LOG_SESSIONS, "Log Sessions to File");
  wxMenu* log_format = new wxMenu();
  radio(log_format, KX_MENU_LOG_FORMAT_TEXT, "Plain Text");
  radio(log_format, KX_MENU_LOG_FORMAT_HTML, "HTML");
  prefs->AppendSubMenu(log_format, "Session Log Format");
  prefs->AppendSeparator();
  check(prefs, PELK_MENU_RECONNECT_AUTOMATICALLY, "Reconnect Automatically");
  check(prefs, PELK_MENU_SCREEN_READER, "Screen Reader Mode");
  // Speech sits right above Enable Sounds, itself above the last entry:
  // keyboard players (and the tests) reach both from the end.
  check(prefs, KX_MENU_SPEAK_INCOMING_TEXT, "Speak Incoming Text");
  check(prefs, KX_MENU_ENABLE_SOUNDS, "Enable Sounds");
  prefs->AppendSeparator();
  add(prefs, MENU_USE_DEFAULTS, "Use Default Preferences");
  menu_bar_->Append(prefs, "&Preferences");

  wxMenu* themes = new wxMenu();
  wxMenu* button_colors = new wxMenu();
  // The id is the first colour id plus the index, which on_menu turns back into the index. The
  // nine ids from each first colour id must therefore stay free for these entries; the same goes
  // for the six background styles.
  for (int i = 0; i < 9; i++) radio(button_colors, KX_MENU_FIRST_BUTTON_COLOR + i, color_names[i]);
  themes->AppendSubMenu(button_colors, "Button Colors");
  wxMenu* background_colors = new wxMenu();
  for (int i = 0; i < 9; i++)
    radio(background_colors, KX_MENU_FIRST_BACKGROUND_COLOR + i, color_names[i]);
  themes->AppendSubMenu(background_colors, "Background Colors");
  wxMenu* styles = new wxMenu();
  for (int i = 0; i < 6; i++) radio(styles, KX_MENU_FIRST_BG_STYLE + i, bg_style_names[i]);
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
  check(themes, KX_MENU_COMPACT_FONT, "Compact Font");
  themes->AppendSeparator();
  add(themes, MENU_CHANGE_FONT, "Change &Font");
  add(themes, MENU_CHANGE_BUTTON_FONT, "Change &Button Font");
  menu_bar_->Append(themes, "&Themes");

  wxMenu* popups = new wxMenu();
  add(popups, MENU_POPUPS_NOT_CONNECTED, "Not Connected");
  // This entry is only a notice and cannot be chosen.
  popups->Enable(MENU_POPUPS_NOT_CONNECTED, false);
  menu_bar_->Append(popups, "&Popups");

  wxMenu* maps = new wxMenu();
  add(maps, MENU_ONLINE_MAPS, "&Online Maps");
  maps->AppendSeparator();
  check(maps, KX_MENU_AUTOMAP, "&Automap");
  check(maps, KX_MENU_DOCKED_MAP, "Docked Map");
  maps->AppendSeparator();
  add(maps, KX_MENU_BIG_MAP, "Big Map");
  add(maps, KX_MENU_MEDIUM_MAP, "Medium Map");
  add(maps, KX_MENU_SMALL_MAP, "Small Map");
  maps->AppendSeparator();
  add(maps, KX_MENU_MAP_BIGGER, "Increase Map Size");
  add(maps, KX_MENU_MAP_SMALLER, "Decrease Map Size");
  menu_bar_->Append(maps, "&Maps");

  wxMenu* info = new wxMenu();
  // These entries have no case of their own in on_menu. Their ids are looked up by
  // pelk_web_page_for_menu before the switch, and the page found supplies both the address and the
  // message.
  add(info, MENU_WEB_SITE, "Vornhold &Web Site");
  add(info, MENU_FORUMS, "Player &Forums");
  add(info, MENU_HELP_SEARCH, "&Help Search");
  info->AppendSeparator();
  // "&Maps" shares its id with "&Online Maps": both open the maps page.
  add(info, MENU_ONLINE_MAPS, "&Maps");
  add(info, MENU_QUESTS, "&Quests");
  add(info, MENU_SPELLS, "S&pells and Skills");
  add(info, MENU_SHOPS, "&Shops and Stores");
  info->AppendSeparator();
  add(info, MENU_RULES, "Game &Rules");
  add(info, MENU_ALL_COMMANDS, "All &Commands");
  add(info, MENU_SOCIALS, "S&ocials");
  add(info, MENU_FAQ, "F.A.&Q.");
  info->AppendSeparator();
  add(info, MENU_CHANGES, "Recent &Changes");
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

// Brings the whole menu bar in line with the current values, for use after many settings changed
// at once, as at a login or a reset to defaults. The settings table covers the plain check items;
// sounds, reconnecting, the screen reader and the radio groups are done one by one below.
void pelk_mw::sync_check_marks() {
  KxConfig& c = config_;
  for (const auto& s : kx_settings) {
    if (s.menu.kind == kx_menu_ref::check_item) set_menu_check(s.menu.id, c.get_setting(s.id) != 0);
  }
  set_menu_check(KX_MENU_ENABLE_SOUNDS, c.get_system_audio() != 0);
  set_menu_check(PELK_MENU_RECONNECT_AUTOMATICALLY, reconnect_.automatic());
  set_menu_check(PELK_MENU_SCREEN_READER, screen_reader_.enabled());
  const int layout = c.get_current_layout();
  // A layout outside 0 to 2 is shown as 0, so one entry is marked in any case. Marking a radio
  // item clears the others of its group, which is why only true is passed for radio items. The
  // group display below is handled the same way.
  set_menu_check(kx_radio_menu_id(KX_RADIO_LAYOUT, layout >= 0 && layout <= 2 ? layout : 0), true);
  set_menu_check(kx_radio_menu_id(KX_RADIO_LOG_FORMAT, c.get_log_format()), true);
  const int g = c.get_group_status_display();
  set_menu_check(kx_radio_menu_id(KX_RADIO_GROUP_DISPLAY, g >= 0 && g <= 2 ? g : 0), true);
  for (int i = 0; i < 9; i++) {
    // The theme id is searched for in the table: id 40 is found at index 1 and marks Brown. An id
    // that is not in the table marks nothing new, and the earlier mark stays.
    if (color_theme_values[i] == c.get_current_theme())
      set_menu_check(KX_MENU_FIRST_BUTTON_COLOR + i, true);
    if (color_theme_values[i] == c.get_current_background_theme())
      set_menu_check(KX_MENU_FIRST_BACKGROUND_COLOR + i, true);
  }
  for (int i = 0; i < 6; i++)
    if (bg_style_values[i] == c.get_theme_bg_setting())
      set_menu_check(KX_MENU_FIRST_BG_STYLE + i, true);
  // Indexed by the stored setting, whose order differs from the menu's: 1 is Bright here, though
  // Bright is the last entry of the menu.
  const int font_color_ids[4] = {MENU_FONT_DEFAULT, MENU_FONT_BRIGHT, MENU_FONT_ZMUD,
                                 MENU_FONT_GMUD};
  int f = c.get_font_colors_setting();
  // A value outside 0 to 3 would read past the table, so it is skipped and the marks stay as they
  // are.
  if (f >= 0 && f <= 3) set_menu_check(font_color_ids[f], true);
}

// Does nothing before the menu bar exists or for an id that is not in it. IsCheckable is asked
// first because Check may be used only on check and radio items. Setting a mark this way does not
// send a menu event, so it does not lead back into on_menu.
void pelk_mw::set_menu_check(int menu_id, bool checked) {
  if (!menu_bar_) return;
  wxMenuItem* item = menu_bar_->FindItem(menu_id);
  if (item && item->IsCheckable()) item->Check(checked);
}

void pelk_mw::enable_menu(int menu_id, bool enabled) {
  if (!menu_bar_) return;
  // Enable expects an entry that exists, so the id is looked up first and an unknown one is
  // ignored.
  if (menu_bar_->FindItem(menu_id)) menu_bar_->Enable(menu_id, enabled);
}

// A check item of the Preferences and Themes menus: the setting it shows
// flips.
void pelk_mw::toggle_setting(int menu_id) {
  const kx_setting s = kx_setting_of_check_item(menu_id);
  // on_menu passes on whatever it could not place, so an id that belongs to no setting ends here
  // without effect.
  if (s == KX_SETTING_COUNT) return;
  KxConfig& c = config_;
  c.set_setting(s, c.get_setting(s) ? 0 : 1);
  // The mark is taken from the setting as it reads after the change. This agrees with a mouse
  // click, where the item has already flipped itself, and with run_menu_command, where it has not.
  set_menu_check(menu_id, c.get_setting(s) != 0);
  // The group's bars turn over at once.
  if (menu_id == KX_MENU_GROUP_BAR_INVERT) status_panels_.repaint_group_display();
}

// Runs an entry as if it had been chosen, by calling the handler directly rather than queueing the
// event; the work is done when this returns. The menu item does not flip by itself on this path,
// so handlers have to set its mark.
void pelk_mw::run_menu_command(int menu_id) {
  wxCommandEvent event(wxEVT_MENU, menu_id);
  on_menu(event);
}

void pelk_mw::select_palette_from_setting() {
  ansi_select_palette(config_.get_font_colors_setting());
}

// Places an id by trying one owner after another: the map, the web pages, the single entries of
// the switch, the ranges of colours and styles, the popups, and last the settings. The first that
// takes it ends the search, so a new id must not be one that an earlier step already claims.
void pelk_mw::on_menu(wxCommandEvent& event) {
  const int id = event.GetId();
  if (automap_.on_map_menu(id)) return;
  KxConfig& c = config_;
  pelk_game_session& s = *session_;
  if (const pelk_web_page* page = pelk_web_page_for_menu(id)) {
    links_.launch_web_page(pelk_web_page_url(*page).c_str(), page->message);
    return;
  }
  switch (id) {
    case PELK_MENU_RECONNECT:
      reconnect_.reconnect_now();
      main_target_.refresh();
      return;
    case PELK_MENU_RECONNECT_AUTOMATICALLY:
      reconnect_.set_automatic(!reconnect_.automatic());
      set_menu_check(PELK_MENU_RECONNECT_AUTOMATICALLY, reconnect_.automatic());
      return;
    case MENU_CONNECT:
      // A second connection is not started over a running one; the player gets a message instead.
      // Disconnect makes the opposite check.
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
        // A player in the game or in the middle of creating a character goes through
        // verify_disconnect. At any other stage of the login the connection is ended by command
        // straight away.
        verify_disconnect();
      } else {
        process_command_line("//disconnect", 0);
      }
      main_target_.refresh();
      return;
    case MENU_CLEAR_SCROLLBACK:
      // The text is cleared before the notice is written, as otherwise the notice would vanish
      // with it. The channel window's text goes too.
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
    case MENU_OPEN_LOG_FOLDER: session_logging_.open_folder(); return;
    case KX_MENU_LOG_FORMAT_TEXT: c.set_log_format(0); return;
    case KX_MENU_LOG_FORMAT_HTML: c.set_log_format(1); return;
    case MENU_SAVE_AND_QUIT: menu_file_save_and_quit(); return;
    case MENU_FIND_IN_SCROLLBACK: find_.open(); return;
    case KX_MENU_LAYOUT_EMBEDDED: c.set_current_layout(0); return;
    case KX_MENU_LAYOUT_LEFT_TOP: c.set_current_layout(1); return;
    case KX_MENU_LAYOUT_LEFT_BOTTOM: c.set_current_layout(2); return;
    case KX_MENU_GROUP_OFF: c.set_group_status_display(0); return;
    case KX_MENU_GROUP_VERTICAL: c.set_group_status_display(1); return;
    case KX_MENU_GROUP_HORIZONTAL: c.set_group_status_display(2); return;
    // The sound switch has a case of its own because it is kept by its own getter and setter, not
    // through the settings that toggle_setting flips.
    case KX_MENU_ENABLE_SOUNDS:
      c.SetSystemAudio(c.get_system_audio() ? 0 : 1);
      set_menu_check(KX_MENU_ENABLE_SOUNDS, c.get_system_audio() != 0);
      return;
    case PELK_MENU_SCREEN_READER: screen_reader_.set_enabled(!screen_reader_.enabled()); return;
    case MENU_USE_DEFAULTS:
      // The reset changes settings without going through their entries, so all marks are set again
      // and the palette is selected anew from the default value.
      c.reset_to_defaults();
      sync_check_marks();
      select_palette_from_setting();
      return;
    case MENU_DEFAULT_THEME:
      // By the tables above this is Blue for the buttons (1), Red for the background (2) and the
      // style Maze2 (3).
      c.set_current_theme(1);
      c.set_current_background_theme(2);
      c.set_theme_bg_setting(3);
      return;
    case MENU_FONT_DEFAULT:
    case MENU_FONT_ZMUD:
    case MENU_FONT_GMUD:
    case MENU_FONT_BRIGHT: {
      // Both tables follow the menu order, not the order of the stored values. For GMud, id 63
      // less 61 gives 2, which picks PALETTE_GMUD and the name used in the message.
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
    // The flag chooses the font: false for the text font, true for the button font.
    case MENU_CHANGE_FONT: fonts_.show_font_dialog(*this, false); return;
    case MENU_CHANGE_BUTTON_FONT: fonts_.show_font_dialog(*this, true); return;
    case MENU_AUTOMATION: automation_.show_dialog(this); return;
    case MENU_KEYBOARD_SHORTCUTS: s.show_keyboard_shortcuts(); return;
    case MENU_ABOUT: s.show_version(); return;
    case MENU_BASIC_COMMANDS:
    case MENU_MORE_COMMANDS:
      // Help is a command of the game, so it is sent only while playing. During the login the
      // server would take the line as an answer to its prompt, so the player gets one of two
      // explanations, depending on whether there is a connection.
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
    default: break;
  }
  // Reverses the numbering of build_menus: the id less the first id is the index, and the table
  // gives the theme. An offset of 6 is Blue and stores 1. The upper bound keeps the index within
  // the nine entries.
  if (id >= KX_MENU_FIRST_BUTTON_COLOR && id < KX_MENU_FIRST_BUTTON_COLOR + 9) {
    c.set_current_theme(color_theme_values[id - KX_MENU_FIRST_BUTTON_COLOR]);
    return;
  }
  if (id >= KX_MENU_FIRST_BACKGROUND_COLOR && id < KX_MENU_FIRST_BACKGROUND_COLOR + 9) {
    c.set_current_background_theme(color_theme_values[id - KX_MENU_FIRST_BACKGROUND_COLOR]);
    return;
  }
  // The same for the six styles: an offset of 4 is Maze3 and stores 5.
  if (id >= KX_MENU_FIRST_BG_STYLE && id < KX_MENU_FIRST_BG_STYLE + 6) {
    c.set_theme_bg_setting(bg_style_values[id - KX_MENU_FIRST_BG_STYLE]);
    return;
  }
  // Popup entries are tried after the fixed ids. What they do not claim is taken for a check item,
  // and toggle_setting drops it if it is none.
  if (popup_panels_.on_popup_menu(id)) return;
  toggle_setting(id);
}
