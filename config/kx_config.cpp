/*
 * Keeps the loaded character records and the pointer to the current one, and moves records between
 * memory and their files. A character switch runs get_or_load(), which looks in memory, then in
 * the older file place, then in "char_configs", and falls back to create_new_config(); after that
 * themes, menus and fonts are pushed to the listener. Changes set the record's dirty flag through
 * mark_changed(), and save_all_named() later writes what is due. The menu id helpers give 0 for a
 * value without a menu item, so callers test for it.
 */
#include "config/kx_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/atomic_file.h"
#include "support/config_directory.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/xml/xml_reader.h"
#include "support/xml/xml_writer.h"

namespace {

// Each theme id's place in the two colour menus (red, brown, yellow,
// yellow-green, green, cyan, blue, purple, grey).
constexpr int theme_ids[9] = {0, 1, 2, 40, 50, 60, 70, 80, 90};
// Read in parallel with theme_ids: theme 40 stands at index 3 there, so its place is 1, brown.
// Both tables must keep the same order and length.
constexpr int theme_menu_places[9] = {2, 6, 0, 1, 3, 4, 5, 7, 8};
// Each style's place in the styles menu (None, Solid, Maze1, Maze2, Maze3,
// Bubbles): style 4 is Bubbles, 5 Maze3.
constexpr int bg_style_menu_places[6] = {0, 1, 2, 3, 5, 4};

// For dir "/d" and name "x" this gives "/d/char_configs/x.cfg". The name goes in as it is;
// get_or_load() and save() test it with char_config_name_is_safe() before they use the path.
std::string char_file_path(const char* dir, const char* name) {
  return std::string(dir) + "/char_configs/" + name + ".cfg";
}

}  // namespace

// Searches theme_ids and adds the theme's place to the first id of the chosen menu. Theme 80 is at
// index 7 with place 7, so it gives the first id plus 7. The ids of each colour menu must
// therefore be consecutive. An unlisted theme gives 0.
int kx_theme_menu_id(int theme, bool background) {
  for (int i = 0; i < 9; i++) {
    if (theme_ids[i] != theme) continue;
    const int first = background ? KX_MENU_FIRST_BACKGROUND_COLOR : KX_MENU_FIRST_BUTTON_COLOR;
    return first + theme_menu_places[i];
  }
  return 0;
}

int kx_bg_style_menu_id(int style) {
  // The range test guards the table read. Style 4 gives the first id plus 5 and style 5 the first
  // id plus 4; -1 or 6 gives 0.
  return style >= 0 && style <= 5 ? KX_MENU_FIRST_BG_STYLE + bg_style_menu_places[style] : 0;
}

// Turns a stored value into the one item of its radio group that should be checked. A value out of
// range gives 0, and sync_menus() and check_menu() then leave the marks as they are.
int kx_radio_menu_id(kx_radio_group group, int value) {
  static const int layouts[3] = {KX_MENU_LAYOUT_EMBEDDED, KX_MENU_LAYOUT_LEFT_TOP,
                                 KX_MENU_LAYOUT_LEFT_BOTTOM};
  static const int group_displays[3] = {KX_MENU_GROUP_OFF, KX_MENU_GROUP_VERTICAL,
                                        KX_MENU_GROUP_HORIZONTAL};
  switch (group) {
    case KX_RADIO_LAYOUT: return value >= 0 && value <= 2 ? layouts[value] : 0;
    case KX_RADIO_GROUP_DISPLAY: return value >= 0 && value <= 2 ? group_displays[value] : 0;
    case KX_RADIO_BUTTON_THEME: return kx_theme_menu_id(value, false);
    case KX_RADIO_BACKGROUND_THEME: return kx_theme_menu_id(value, true);
    case KX_RADIO_BG_STYLE: return kx_bg_style_menu_id(value);
    case KX_RADIO_LOG_FORMAT:
      return value == 0 ? KX_MENU_LOG_FORMAT_TEXT : value == 1 ? KX_MENU_LOG_FORMAT_HTML : 0;
  }
  return 0;
}

// listener_ starts at the object's own silent listener and is never null, so the methods call it
// without a test. A copy of the object would point at the listener inside the first one.
KxConfig::KxConfig() : listener_(&silent_listener_) {}
KxConfig::~KxConfig() = default;

KxConfig& kx_config() {
  static KxConfig instance;
  return instance;
}

void KxConfig::set_listener(kx_config_listener* listener) {
  listener_ = listener ? listener : &silent_listener_;
}

// Puts the client's fonts over a plain char_config. font_defaults_ is read at each call, so
// set_font_defaults() must come before the records it is meant to reach; earlier records keep
// their fonts.
char_config KxConfig::default_record() const {
  char_config c;
  c.font = font_defaults_.font;
  c.font_size = font_defaults_.font_size;
  c.button_font = font_defaults_.button_font;
  c.button_font_size = font_defaults_.button_font_size;
  return c;
}

// Compares names exactly, case included; an empty name finds the nameless record. The pointer
// stays good while other records are added, since the vector holds pointers, but ends when
// drop_unplayed() erases the record.
char_config* KxConfig::find(const char* name) {
  if (!name) return nullptr;
  for (auto& r : records_) {
    if (r->name == name) return r.get();
  }
  return nullptr;
}

// A record whose name is already loaded overwrites the loaded one in place, so its address, and
// with it current_, stays valid. The nameless default record follows the same rule.
char_config* KxConfig::add(const char_config& record) {
  char_config* existing = find(record.name.c_str());
  if (existing) {
    if (debug_level >= 3)
      debug_log("KxConfig::add(), replacing config for %s.\n", record.name.c_str());
    // record may be the stored object itself, and then there is nothing to copy.
    if (existing != &record) *existing = record;
    return existing;
  }
  records_.push_back(std::make_unique<char_config>(record));
  return records_.back().get();
}

// Gives a new character its record in one of three ways: from the defaults when there is no old
// record, by naming a still nameless one, or by copying the old one with its settings.
char_config* KxConfig::create_new_config(const char* name, char_config* old) {
  if (!name) name = "";
  if (!old) {
    if (debug_level >= 1)
      debug_log("Error in KxConfig::create_new_config(), NULL old config?  Creating new.\n");
    char_config fresh = default_record();
    fresh.name = name;
    return add(fresh);
  }
  if (old->name.empty()) {
    if (debug_level >= 3)
      debug_log("KxConfig::create_new_config() - attaching name '%s' to current blank config.\n",
                name);
    // The same object is kept, so settings made before a character was known go to the first one
    // named. This path does not pass through add(), so the caller must have looked for the name
    // first, as switch_character() does.
    old->name = name;
    old->dirty = true;
    return old;
  }
  if (debug_level >= 3)
    debug_log(
        "KxConfig::create_new_config() - making a copy of current config '%s' to create config '%s'.\n",
        old->name.c_str(), name);
  char_config copy = *old;
  copy.name = name;
  // The copy differs from anything on disk, so it is due for saving.
  copy.dirty = true;
  // Nothing was changed under this name yet. With the flag copied along, drop_unplayed() would
  // keep every name that follows a played character.
  copy.changed_this_run = false;
  return add(copy);
}

// Reads the element over a default record, checks it and only then adds it, so a refused element
// leaves records_ untouched. Null is returned for a missing name or one that differs from
// expected_name, case included.
char_config* KxConfig::load_xml_single_config(pelk_xml_reader& reader, const char* expected_name) {
  char_config record = default_record();
  read_char_config(reader, record);
  record.apply_load_check();
  if (record.name.empty()) {
    if (debug_level >= 1)
      debug_log(
          "Error in KxConfig::load_xml_single_system_config(), missing name for loaded config.  Ignoring.\n");
    return nullptr;
  }
  if (expected_name && record.name != expected_name) {
    if (debug_level >= 1)
      debug_log(
          "Error in KxConfig::load_xml_single_system_config(), got bad name '%s' for loaded config '%s'.\n",
          record.name.c_str(), expected_name);
    return nullptr;
  }
  // Counts as unchanged until a setter marks it. add() then replaces a loaded record of the same
  // name.
  record.dirty = false;
  char_config* added = add(record);
  if (debug_level >= 3) {
    debug_log("KxConfig::load_xml_single_system_config() - Font size %d, '%s'.\n", added->font_size,
              added->font.c_str());
    debug_log("KxConfig::load_xml_single_system_config() - Button font size %d, '%s'.\n",
              added->button_font_size, added->button_font.c_str());
  }
  return added;
}

// Looks in memory first, so a file is not read over a record that is already loaded and perhaps
// changed. On null the caller must supply a record: switch_character() creates one,
// setup_default_config() takes the default.
char_config* KxConfig::get_or_load(const char* name) {
  if (!name) return nullptr;
  char_config* loaded = find(name);
  if (loaded) return loaded;
  if (!char_config_name_is_safe(name)) {
    // Such a name would reach outside "char_configs"; the record lives in
    // memory only.
    if (debug_level >= 2)
      debug_log("KxConfig::get_or_load() - config name is not a safe file name, not loading.\n");
    return nullptr;
  }
  const char* dir = get_config_directory();
  if (!dir) {
    if (debug_level >= 2) debug_log("KxConfig::get_or_load() - no config file for '%s'.\n", name);
    return nullptr;
  }
  if (debug_level >= 2) debug_log("KxConfig::get_or_load() - trying load of config '%s'.\n", name);
  std::string old_path = std::string(dir) + "/" + name + ".cfg";
  bool old_style = false;
  // The older location shares its folder with other files: the system
  // file is "vornhold.cfg", so the character "vornhold" has no file there.
  FILE* f = old_path == std::string(dir) + "/vornhold.cfg"
                ? nullptr
                : pelk_open_settings_file(old_path.c_str());
  if (f) {
    old_style = true;
    if (debug_level >= 1)
      debug_log("KxConfig::get_or_load() - got old style per-char config file '%s'.\n",
                old_path.c_str());
    read_single_configs(f, name);
    fclose(f);
    // A file there that holds no record of this name is not this
    // character's; its own file may still exist.
    if (!find(name)) old_style = false;
  }
  if (!old_style) {
    // Reached when there is no older file or it lacks this name. An older file that holds the name
    // is used without looking here.
    f = pelk_open_settings_file(char_file_path(dir, name).c_str());
    if (!f) {
      if (debug_level >= 2) debug_log("KxConfig::get_or_load() - no config file for '%s'.\n", name);
      return nullptr;
    }
    read_single_configs(f, name);
    fclose(f);
    // The file could be opened but gave no record of this name. Broken content and a record under
    // another name are treated alike.
    if (!find(name)) set_aside_damaged_file(char_file_path(dir, name));
  }
  loaded = find(name);
  // The old file goes only once its contents are safely in the new place.
  if (loaded && old_style && save(*loaded)) {
    if (unlink(old_path.c_str()) != 0 && debug_level >= 1)
      debug_log("KxConfig::get_or_load() - unable to delete old config file '%s'.\n",
                old_path.c_str());
  }
  if (debug_level >= 2) debug_log("KxConfig::get_or_load() - load of config '%s' success.\n", name);
  return loaded;
}

// notices_ holds what is still to be shown, notices_given_ each text accepted so far.
// take_player_notices() does not empty the second list, so a text that was already shown is
// refused too.
void KxConfig::add_player_notice(const std::string& text) {
  for (const std::string& given : notices_given_)
    if (given == text) return;
  notices_given_.push_back(text);
  notices_.push_back(text);
}

// The swap leaves notices_ empty, so each notice is handed out once.
std::vector<std::string> KxConfig::take_player_notices() {
  std::vector<std::string> taken;
  taken.swap(notices_);
  return taken;
}

void KxConfig::set_aside_damaged_file(const std::string& path) {
  const std::string bad = path + ".bad";
  const size_t slash = path.find_last_of('/');
  // The notice gives the file name without its folder: for "/d/char_configs/x.cfg" the player
  // reads "x.cfg" and "x.cfg.bad".
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // rename replaces the older copy (or a link planted there) itself.
  if (rename(path.c_str(), bad.c_str()) != 0) {
    if (debug_level >= 1)
      debug_log("Settings file '%s' could not be read, nor set aside: %s.\n", path.c_str(),
                strerror(errno));
    add_player_notice("The settings file " + name +
                      " could not be read; the defaults are used instead.");
    return;
  }
  if (debug_level >= 1)
    debug_log("Settings file '%s' could not be read, kept as '%s'.\n", path.c_str(), bad.c_str());
  add_player_notice("The settings file " + name + " could not be read; it was kept as " + name +
                    ".bad and the defaults are used instead.");
}

// Hands each "single_config" element to load_xml_single_config(), which refuses records of another
// name. Nothing is returned, so callers look for the result with find(). The file stays open for
// the caller to close.
void KxConfig::read_single_configs(FILE* file, const char* name) {
  pelk_xml_file_reader reader(file);
  char tag[1000];
  for (;;) {
    if (reader.read_tag(tag, sizeof(tag))) {
      if (!strcasecmp(tag, "single_config")) load_xml_single_config(reader, name);
      else reader.skip_data();
      continue;
    }
    // A failed read_tag() need not mean the end of input, so at_end() alone ends the loop.
    if (reader.at_end()) break;
  }
}

// The safe name, the directory, the writable subfolder and the opened file are needed in turn, and
// the record counts as saved only when commit() succeeds. The record is const, so clearing its
// dirty flag is left to save_all_named().
int KxConfig::save(const char_config& record) {
  if (!char_config_name_is_safe(record.name)) {
    if (debug_level >= 2)
      debug_log("KxConfig::save() - config name is not a safe file name, not saving.\n");
    return 0;
  }
  const char* dir = get_config_directory();
  if (!dir) {
    if (debug_level >= 2)
      debug_log("Unable to create directory for config file '%s'.\n", record.name.c_str());
    return 0;
  }
  std::string sub = std::string(dir) + "/char_configs";
  std::string failed;
  // Done at each save, because the folder can be missing or lose its write permission between two
  // saves. Mode 0700 gives access to its owner only.
  int ok = pelk_create_and_check_writeable_directory(sub.c_str(), 0700, &failed);
  std::string check = "Checking config directory: " + sub + (ok ? "" : " [FAIL]");
  library_log(check.c_str(), LOG_VERBOSE);
  std::string path = char_file_path(dir, record.name.c_str());
  if (!ok) {
    if (debug_level >= 2)
      debug_log("Unable to create directory for config file '%s'.\n", path.c_str());
    return 0;
  }
  pelk_atomic_file out(path);
  if (!out.file()) {
    if (debug_level >= 1) debug_log("Unable to save config file '%s'.\n", path.c_str());
    return 0;
  }
  pelk_xml_file_writer writer(out.file());
  write_char_config(writer, record);
  if (!out.commit()) {
    if (debug_level >= 1) debug_log("Unable to save config file '%s'.\n", path.c_str());
    return 0;
  }
  return 1;
}

void KxConfig::save_all_named() {
  // An unchanged record's file already holds it; rewriting every loaded
  // record froze the window once a server had named thousands. One read
  // from elsewhere (the system file, an older place) or whose file went
  // away is written all the same.
  const char* dir = get_config_directory();
  for (auto& r : records_) {
    // The nameless default record has no file to go to.
    if (r->name.empty()) continue;
    struct stat st;
    // Skipped only when three things hold: the record is unchanged, the directory is known and the
    // file exists. Without a directory the record goes on to save(), which logs the failure.
    if (!r->dirty && dir && stat(char_file_path(dir, r->name.c_str()).c_str(), &st) == 0) continue;
    // A failed save leaves dirty set, so the next call tries again.
    if (save(*r)) r->dirty = false;
  }
}

// Leaves a current record in every case: the named one if it is loaded or can be read, else the
// nameless default.
void KxConfig::setup_default_config(const char* name) {
  if (name && *name) {
    if (debug_level >= 3)
      debug_log("KxConfig::setup_default_config() - trying to use previous config '%s'.\n", name);
    current_ = get_or_load(name);
    if (!current_) {
      if (debug_level >= 3)
        debug_log(
            "KxConfig::setup_default_config() - unable to load or find previous config, using default.\n");
      current_ = add(default_record());
    }
    return;
  }
  if (debug_level >= 3)
    debug_log("KxConfig::setup_default_config() - no previous config specified, using default.\n");
  current_ = add(default_record());
}

// The order matters. The old record must still exist when create_new_config() copies it, current_
// must move before drop_unplayed() can erase the old one, and menus, themes and fonts come last
// because they read current_.
void KxConfig::switch_character(const char* name) {
  char_config* previous = current_;
  char_config* record = get_or_load(name);
  if (!record) record = create_new_config(name, current_);
  current_ = record;
  // previous may be destroyed here and must not be used afterwards. If it was the blank record
  // that just got its name, it is also the new current one and stays.
  drop_unplayed(previous);
  sync_theme_menus();
  sync_menus();
  apply_font();
  listener_->apply_text_font();
  listener_->apply_button_font();
}

void KxConfig::drop_unplayed(char_config* previous) {
  // A name the server sent that the player changed nothing in is reloaded
  // from its file (or made afresh) if it comes back; keeping it would let a
  // server fill memory and every save with names.
  if (!previous || previous == current_ || previous->changed_this_run) return;
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->get() == previous) {
      // Destroys the record and makes the iterator invalid, hence the immediate return.
      records_.erase(it);
      return;
    }
  }
}

// Any change makes the record due for saving. Only one by the player also sets changed_this_run,
// which protects the record from drop_unplayed().
void KxConfig::mark_changed(bool by_server) {
  if (!current_) return;
  current_->dirty = true;
  if (!by_server) current_->changed_this_run = true;
}

void KxConfig::mark_played() {
  // dirty stays as it is, since playing alone changes no setting.
  if (current_) current_->changed_this_run = true;
}

void KxConfig::apply_font() {
  if (!current_) {
    if (debug_level >= 1) debug_log("Error in KxConfig::apply_font(), null current_char_cfg.\n");
    return;
  }
  listener_->apply_fonts(current_->font.c_str(), current_->font_size, current_->button_font.c_str(),
                         current_->button_font_size);
}

// Stores the font and marks the record, but does not tell the listener; apply_font() does that. A
// null description is kept as an empty text.
void KxConfig::set_main_font(const char* description, int point_size) {
  if (!current_) return;
  current_->font = description ? description : "";
  current_->font_size = point_size;
  mark_changed();
}

void KxConfig::set_button_font(const char* description, int point_size) {
  if (!current_) return;
  current_->button_font = description ? description : "";
  current_->button_font_size = point_size;
  mark_changed();
}

// Pushes the whole current record to the listener, as needed after a character switch or a reset.
// In a radio group only the chosen item is checked, and nothing is done when the value has no
// item.
void KxConfig::sync_menus() {
  if (!current_) return;
  const char_config& c = *current_;
  kx_config_listener& l = *listener_;
  int id = kx_radio_menu_id(KX_RADIO_LAYOUT, c.current_layout);
  if (id) l.set_menu_check(id, true);
  id = kx_radio_menu_id(KX_RADIO_GROUP_DISPLAY, c.group_status_display);
  if (id) l.set_menu_check(id, true);
  id = kx_radio_menu_id(KX_RADIO_LOG_FORMAT, c.log_format);
  if (id) l.set_menu_check(id, true);
  // Every check item follows the record, so that a character switch never
  // leaves a stale check mark. The theme items: sync_theme_menus().
  for (const auto& s : kx_settings) {
    if (s.menu.kind == kx_menu_ref::check_item) l.set_menu_check(s.menu.id, c.*s.field);
  }
  if (l.is_connected()) {
    // The display is needed as soon as one of its three bars is on.
    l.show_vitals_display(c.hpbar_enable || c.exp_display || c.enemy_hpbar_enable);
    l.show_status_bar(c.status_bar);
  }
  l.enable_channel_window(c.channel_window_enable);
  l.set_automap_size(c.automap_size);
  // Needs consecutive ids from KX_MENU_BIG_MAP to KX_MENU_MAP_SMALLER; another item's id placed
  // between them would be switched along.
  for (id = KX_MENU_BIG_MAP; id <= KX_MENU_MAP_SMALLER; id++) l.enable_menu(id, c.automap_display);
  l.show_automap(c.automap_display, c.automap_docked);
  l.set_main_scrollbar(c.mw_scrollbar_enable);
  l.apply_layout_mode();
  l.status_report_pending();
}

// The marks are tried in turn, button theme, background theme, style, and a value without a menu
// item ends the series. The themes are applied in any case.
void KxConfig::sync_theme_menus() {
  if (!current_) return;
  int id = kx_theme_menu_id(current_->current_theme, false);
  if (id) {
    listener_->set_menu_check(id, true);
    id = kx_theme_menu_id(current_->current_background_theme, true);
    if (id) {
      listener_->set_menu_check(id, true);
      id = kx_bg_style_menu_id(current_->theme_bg_setting);
      if (id) listener_->set_menu_check(id, true);
    }
  }
  listener_->apply_themes(false);
  listener_->status_report_pending();
}

void KxConfig::reset_to_defaults() {
  if (!current_) return;
  // The fields are reset before the setters run, so the setters find each value already stored and
  // see no change. That is why mark_changed() is called directly, and why rows with
  // KX_DO_ONLY_ON_CHANGE make no effect through them.
  current_->reset_settings();
  mark_changed();
  const char_config& c = *current_;
  set_cmd_pushthrough(c.cmd_pushthrough);
  set_local_echo(c.local_echo);
  set_cmd_separator(c.cmd_separator);
  set_keypad_walking(c.keypad_walking);
  set_locking_scrollback_enable(c.locking_scrollback_enable);
  set_url_hotlinking(c.url_hotlinking);
  set_channel_window_dupe(c.channel_window_dupe);
  set_colorflash_enable(c.colorflash_enable);
  sync_menus();
  // Themes were reset too; show them and their menu entries.
  sync_theme_menus();
}

// Returns a copy, so changes to it count only after set_popup_geometry(). Without a match the copy
// carries the name and the default geometry. The name is cut before the search because
// set_popup_geometry() cuts the names it adds.
single_popup_window KxConfig::get_popup_geometry(const char* name) {
  single_popup_window p;
  p.name = name ? name : "";
  if (p.name.size() > (size_t)single_popup_window::max_name_length)
    p.name.resize(single_popup_window::max_name_length);
  if (!current_) return p;
  for (const auto& e : current_->popup_window_list) {
    if (e.name == p.name) {
      p = e;
      p.name = e.name;
      break;
    }
  }
  return p;
}

void KxConfig::set_popup_geometry(const single_popup_window& record) {
  if (!current_) return;
  for (auto& e : current_->popup_window_list) {
    if (e.name == record.name) {
      // Equal geometry returns before mark_changed(), so reporting an unmoved window does not make
      // the record due for saving.
      if (e.x == record.x && e.y == record.y && e.default_width == record.default_width &&
          e.default_height == record.default_height && e.width == record.width &&
          e.height == record.height)
        return;
      mark_changed();
      e.x = record.x;
      e.y = record.y;
      e.default_width = record.default_width;
      e.default_height = record.default_height;
      e.width = record.width;
      e.height = record.height;
      return;
    }
  }
  single_popup_window added = record;
  if (added.name.size() > (size_t)single_popup_window::max_name_length)
    added.name.resize(single_popup_window::max_name_length);
  current_->popup_window_list.insert(current_->popup_window_list.begin(), added);
  mark_changed();
}

// The flag is stored before the audio starts, so that a failure can undo it. With flag 1 and a
// failing start, the inner SetSystemAudio(0) finds 1 stored, sets 0, stops the audio and clears
// the mark. Flag 0 does not reach start_audio(), so the recursion is one level deep.
void KxConfig::SetSystemAudio(int flag) {
  if (flag == system_audio_enable_) return;
  system_audio_enable_ = flag;
  listener_->status_report_pending();
  if (!flag) {
    listener_->stop_audio();
  } else if (!listener_->start_audio()) {
    if (debug_level >= 1)
      debug_log("KxConfig::SetSystemAudio() - unable to start audio.  Disabling.\n");
    SetSystemAudio(0);
  }
  // Uses the member because the argument is out of date after a failed start.
  listener_->set_menu_check(KX_MENU_ENABLE_SOUNDS, system_audio_enable_ != 0);
}
