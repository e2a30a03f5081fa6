/*
 * Loads and saves the settings of the client as a whole in two places: the key/value store holds
 * the identifier, its creation time and a layout version, the XML file "vornhold.cfg" the rest.
 * load_system_config() reads the store first, replacing an old layout, then the file, and ends by
 * having KxConfig choose the current character. Saving writes the store, then the file, and the
 * character files along with it. The audio flag and the current character live in KxConfig,
 * reached through config_.
 */
#include "config/system_config.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "config/atomic_file.h"
#include "config/config_xml.h"
#include "config/kx_config.h"
#include "support/config_directory.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/random.h"
#include "support/strings.h"
#include "support/xml/xml_reader.h"
#include "support/xml/xml_writer.h"

namespace {

// Settings of the old store layout, read and dropped once.
const char* const old_character_keys[] = {
    "font",
    "font_size",
    "keypad_walking",
    "url_hotlinking",
    "local_echo",
    "cmd_pushthrough",
    "button_display",
    "fkey_button_display",
    "button_tooltips",
    "hp_display",
    "mini_hp_display",
    "enemy_hp_display",
    "group_status_display",
    "popup_display",
    "mw_scrollbar_enable",
    "use_new_layout",
    "current_theme",
    "bright_color_display",
    "zmud_color_display",
    "gmud_color_display",
    "automap_docked",
    "automap_display",
    "automap_size",
    "input_height",
};

// Old character slots are numbered from 1; a store holding more than this
// is damaged.
constexpr int max_old_slots = 999;

// Spells a key the way config_read_int() does: "main" and "curr_config" give "main_curr_config", a
// null prefix gives "(null)_curr_config". The two must agree, or read_and_delete_int() would
// delete another entry than it read.
std::string value_name(const char* prefix, const char* name) {
  return std::string(prefix ? prefix : "(null)") + "_" + name;
}

// The entry is deleted even when its text is not a number, so damaged values go as well.
bool read_and_delete_int(kx_config_store& store, const char* prefix, const char* name, int* out) {
  int ok = config_read_int(store, prefix, name, out);
  store.delete_entry(value_name(prefix, name).c_str());
  return ok != 0;
}

// "vote_menu<index>_name" / "vote_menu<index>_url": index 0..15 and whether
// it names the url; false for any other tag.
bool parse_vote_tag(const char* tag, int* index, bool* is_url) {
  if (strncasecmp(tag, "vote_menu", 9) != 0) return false;
  const char* p = tag + 9;
  // At least one digit is required, so "vote_menu_name" is refused.
  if (*p < '0' || *p > '9') return false;
  // The bound of 100 keeps a long run of digits from overflowing. For "vote_menu12_url" the loop
  // gives 1, then 12, and leaves p at "_url"; for "vote_menu1234_url" it stops at 123, which the
  // next test refuses.
  int i = 0;
  while (*p >= '0' && *p <= '9' && i < 100) i = i * 10 + (*p++ - '0');
  // The caller uses the index on its arrays without a test of its own, so the range must be
  // settled here.
  if (i >= kx_system_config::vote_menu_count) return false;
  if (!strcasecmp(p, "_name")) *is_url = false;
  else if (!strcasecmp(p, "_url")) *is_url = true;
  else return false;
  *index = i;
  return true;
}

// "<prefix>_x" and the rest of a window record; false for any other tag.
bool read_window_value(pelk_xml_reader& r, const char* prefix, const char* tag,
                       kx_window_record* record) {
  const size_t n = strlen(prefix);
  // Once n characters match, tag[n] is still inside the text, at worst its ending zero. The '_'
  // test keeps a longer word that merely begins with the prefix from matching.
  if (strncasecmp(tag, prefix, n) != 0 || tag[n] != '_') return false;
  const char* field = tag + n + 1;
  int value = 0;
  if (!strcasecmp(field, "x")) {
    if (r.read_data(&value)) {
      record->x = value;
      // Zero and negative places are taken as they are, so a separate flag has to tell whether a
      // place is known.
      record->positioned = true;
    }
  } else if (!strcasecmp(field, "y")) {
    if (r.read_data(&value)) {
      record->y = value;
      record->positioned = true;
    }
  } else if (!strcasecmp(field, "width")) {
    // 0 stands for no size, and a negative width such as -5 becomes 0.
    if (r.read_data(&value)) record->width = value > 0 ? value : 0;
  } else if (!strcasecmp(field, "height")) {
    if (r.read_data(&value)) record->height = value > 0 ? value : 0;
  } else if (!strcasecmp(field, "maximized")) {
    if (r.read_data(&value)) record->maximized = value ? 1 : 0;
  } else {
    return false;
  }
  // True means that the tag was recognised, even when its value could not be read; the record then
  // stays as it was.
  return true;
}

// What the file keeps of a record: a size only whole, and none (nor the
// maximised flag) for a window that sizes itself.
void settle_window(kx_window_record* record, bool with_size) {
  // A width of 800 with a height of 0 becomes 0 and 0. Both tags must have been read before this,
  // in whichever order they came.
  if (!with_size || record->width <= 0 || record->height <= 0) record->width = record->height = 0;
  if (!with_size) record->maximized = 0;
}

void write_window_values(pelk_xml_writer& w, const char* prefix, const kx_window_record& record,
                         bool with_size) {
  const std::string p(prefix);
  if (record.positioned) {
    write_int_value(w, (p + "_x").c_str(), record.x);
    write_int_value(w, (p + "_y").c_str(), record.y);
  }
  // The same rule as in settle_window(), so half a size does not reach the file.
  if (with_size && record.width > 0 && record.height > 0) {
    write_int_value(w, (p + "_width").c_str(), record.width);
    write_int_value(w, (p + "_height").c_str(), record.height);
  }
  if (with_size && record.maximized) write_int_value(w, (p + "_maximized").c_str(), 1);
}

// The settings file keeps printable ASCII only: a folder name is written
// with '%' and every other byte as %XX, and read back the same way.
std::string escape_folder(const std::string& folder) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // The byte must be unsigned: a negative one would index before the table. Byte 195 gives hex[12]
  // and hex[3], so "%C3". The blank is escaped too, and "My Logs" becomes "My%20Logs".
  for (unsigned char c : folder) {
    if (c > ' ' && c < 127 && c != '%') {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Accepts small letters as well, though escape_folder() writes capitals. The ending zero gives -1
// like any other character that is no digit, which unescape_folder() relies on.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "" for a damaged value (a stray '%' or a zero byte).
std::string unescape_folder(const char* text) {
  std::string out;
  for (const char* p = text; *p; p++) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    // The second digit is read only after a valid first one, so a text ending in '%' is not read
    // past its end. "%C3" gives 12 and 3, and 12 * 16 + 3 is 195 again.
    const int hi = hex_digit(p[1]);
    const int lo = hi < 0 ? -1 : hex_digit(p[2]);
    if (lo < 0 || (hi == 0 && lo == 0)) return std::string();
    out += (char)(hi * 16 + lo);
    // With the loop's own step this passes all three characters.
    p += 2;
  }
  return out;
}

}  // namespace

// Only a reference is kept, so the KxConfig must outlive this object.
kx_system_config::kx_system_config(KxConfig& config) : config_(config) {}

void kx_system_config::set_logfile_folder(const std::string& folder) {
  // The escaped length counts, because read_system_config_list() reads that form into 1000
  // characters, ending zero included. 333 bytes that all need escaping make 999 and fit; 334 make
  // 1002, and the folder is cleared instead of keeping the earlier one.
  if (escape_folder(folder).size() >= (size_t)config_xml_text_limit) {
    if (debug_level >= 2) debug_log("set_logfile_folder() - folder name too long, not kept.\n");
    logfile_folder_.clear();
    return;
  }
  logfile_folder_ = folder;
}

kx_system_config& kx_system() {
  // kx_config() is called to build the argument, so that instance is complete first and is
  // destroyed after this one.
  static kx_system_config instance(kx_config());
  return instance;
}

// Makes 32 hexadecimal digits, each from the low four bits of one random number (0x2b gives 'b'),
// and then writes "DFLT" over the first four. memcpy adds no ending zero, so the other 28 digits
// remain. uuid_ needs room for 33 characters.
void kx_system_config::create_default_uuid() {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < 32; i++) {
    // random_next_ takes the place of the general generator when it is set.
    uint32_t v = random_next_ ? random_next_() : random_next();
    uuid_[i] = digits[v & 15];
  }
  uuid_[32] = 0;
  memcpy(uuid_, "DFLT", 4);
  if (debug_level >= 3) debug_log("create_default_uuid() - created default uuid '%s'.\n", uuid_);
}

namespace {
// The identifier goes into the greeting line: only printable, non-blank
// ASCII is kept, so no identifier can end that line or add another.
std::string identifier_text(const char* text, size_t limit) {
  // limit counts the characters kept, not those read: "a b c" with a limit of 2 gives "ab".
  std::string kept;
  for (const char* p = text; *p && kept.size() < limit; p++)
    if (*p > ' ' && *p < 127) kept += *p;
  return kept;
}
}  // namespace

// Takes a new identifier, restarts the times that go with it and saves at once. Null, or a text
// with no usable character, gives a default identifier instead and returns without touching the
// times or saving.
void kx_system_config::set_uuid(const char* text) {
  const std::string cut = identifier_text(text ? text : "", (size_t)uuid_capacity - 1);
  if (cut.empty()) {
    if (debug_level >= 1) debug_log("Error in set_uuid(), null string?\n");
    create_default_uuid();
    return;
  }
  safe_strcpy(uuid_, cut.c_str(), uuid_capacity);
  if (debug_level >= 3) debug_log("Changed uuid to '%s'.\n", uuid_);
  // One reading of the clock serves all three times, so they start equal.
  int now = (int)now_seconds();
  uuid_create_time_ = now;
  last_voting_reminder_time_ = now;
  last_voting_time_ = now;
  save_system_config();
}

void kx_system_config::write_registry(kx_config_store& store) {
  store.write_text("uuid", uuid_);
  config_write_int(store, "main", "uuid_create_time", uuid_create_time_);
  // load_system_registry_config() leaves a store alone only when it reads 1 here. The two places
  // must change together, or the store would be wiped and rewritten at each start.
  store.write_text("registry_version", "1");
  store.flush();
}

// Takes over the voting values of the old layout and deletes its entries. The number under
// "curr_config" is not used; finding it only shows that there are character slots to clear.
void kx_system_config::migrate_old_registry(kx_config_store& store) {
  int current = 0;
  bool found = read_and_delete_int(store, "main", "curr_config", &current);
  if (!found) found = read_and_delete_int(store, nullptr, "curr_config", &current);
  // load_system_config() reads the settings file after this, so values found there replace these.
  read_and_delete_int(store, "main", "last_voting_time", &last_voting_time_);
  read_and_delete_int(store, "main", "last_voting_reminder_time", &last_voting_reminder_time_);
  read_and_delete_int(store, "main", "voting_reminders", &voting_reminders_);
  if (!found) return;
  for (int slot = 1; slot <= max_old_slots; slot++) {
    char prefix[16];
    // Slot 7 gives "pf007".
    snprintf(prefix, sizeof(prefix), "pf%03d", slot);
    std::string name;
    // The slots are taken to be numbered without gaps, so the first one without a name ends the
    // walk.
    if (!store.read_text(value_name(prefix, "name").c_str(), name)) break;
    store.delete_entry(value_name(prefix, "name").c_str());
    if (debug_level >= 2)
      debug_log("Loading and deleting old style system config %d '%s'.\n", slot, name.c_str());
    // The old character settings are not carried over.
    for (const char* key : old_character_keys) store.delete_entry(value_name(prefix, key).c_str());
  }
}

// Brings the identifier into memory before anything is deleted, then decides by the version
// whether the store has to be rewritten.
void kx_system_config::load_system_registry_config(kx_config_store& store) {
  if (debug_level >= 3) debug_log("load_system_registry_config()\n");
  std::string text;
  // The text is filtered inside the condition, so a stored identifier without a usable character
  // counts as missing.
  if (store.read_text("uuid", text) && !(text = identifier_text(text.c_str(), 32)).empty()) {
    safe_strcpy(uuid_, text.c_str(), uuid_capacity);
    if (debug_level >= 3) debug_log("load_system_registry_config() - loaded uuid '%s'.\n", uuid_);
    config_read_int(store, "main", "uuid_create_time", &uuid_create_time_);
  } else {
    create_default_uuid();
  }
  int version = 0;
  // A missing version, or one that is not a number, counts as 0 and so as an old layout.
  if (!store.read_text("registry_version", text) || !config_parse_decimal(text, &version))
    version = 0;
  if (version == 1) return;
  if (debug_level >= 3)
    debug_log("load_system_registry_config() - deleting and rewriting config with old version.\n");
  // The order is fixed: the old values are read before delete_all() wipes them, and
  // write_registry() comes last because the wipe takes the identifier too.
  migrate_old_registry(store);
  store.delete_all();
  write_registry(store);
}

void kx_system_config::load_system_config() {
  if (debug_level >= 3) debug_log("load_system_config() - using registry config 'Vornhold'\n");
  // Without an opener, or when it gives null, loading goes on with the file alone.
  std::unique_ptr<kx_config_store> store = opener_ ? opener_() : nullptr;
  if (!store) {
    if (debug_level >= 1)
      debug_log("load_system_config() - abject failure, unable to open wxConfig for 'Vornhold'\n");
  } else {
    load_system_registry_config(*store);
    store->flush();
    store.reset();
  }
  // Runs with or without a store, because it also chooses the current character and fills in a
  // missing identifier.
  load_system_config_file();
  if (debug_level >= 3) {
    debug_log("load_system_config() - finished\n");
    debug_log("\n");
  }
  const char* dir = get_config_directory();
  // The result is ignored, as a file that is not there is no error.
  if (dir) unlink((std::string(dir) + "/bootname.txt").c_str());
}

void kx_system_config::read_system_config_list(pelk_xml_reader& r) {
  char value[config_xml_text_limit];
  // Where a read is tested, a failed one leaves the member as it was. The branch for the two
  // windows is empty because read_window_value() has already stored the value within the
  // condition.
  read_children(r, [&](const char* tag) {
    int index = 0;
    bool is_url = false;
    int ignored = 0;
    if (!strcasecmp(tag, "curr_config")) {
      if (r.read_data(value, sizeof(value))) curr_config_ = value;
    } else if (!strcasecmp(tag, "system_audio_enable")) {
      int flag = 0;
      // Sets the flag alone; SetSystemAudio() would start or stop the audio in the middle of
      // loading.
      if (r.read_data(&flag)) config_.load_system_audio(flag);
    } else if (!strcasecmp(tag, "last_voting_time")) {
      r.read_data(&last_voting_time_);
    } else if (!strcasecmp(tag, "last_voting_reminder_time")) {
      r.read_data(&last_voting_reminder_time_);
    } else if (!strcasecmp(tag, "voting_reminders")) {
      r.read_data(&voting_reminders_);
    } else if (!strcasecmp(tag, "scrollback_limit_mb")) {
      int mb = 0;
      if (r.read_data(&mb)) scrollback_limit_mb_ = mb > 0 ? mb : 0;
    } else if (!strcasecmp(tag, "reconnect_automatically")) {
      int flag = 0;
      // Only the lowest bit counts: 3 gives 1, and 2 gives 0.
      if (r.read_data(&flag)) reconnect_automatically_ = flag & 1;
    } else if (read_window_value(r, "main_window", tag, &main_window_) ||
               read_window_value(r, "automap_window", tag, &automap_window_)) {
    } else if (!strcasecmp(tag, "logfile_folder")) {
      if (r.read_data(value, sizeof(value))) set_logfile_folder(unescape_folder(value));
    } else if (!strcasecmp(tag, "screen_reader_mode")) {
      int flag = 0;
      if (r.read_data(&flag)) screen_reader_mode_ = flag & 1;
    } else if (!strcasecmp(tag, "screen_reader_lines")) {
      int lines = 0;
      // A count outside 10 to 100000 is ignored, so the earlier value stays.
      if (r.read_data(&lines) && lines >= 10 && lines <= 100000) screen_reader_lines_ = lines;
    } else if (!strcasecmp(tag, "log_folder_limit_mb")) {
      int mb = 0;
      // 0 or less gives the default, which save_system_config_file() then leaves out of the file.
      if (r.read_data(&mb)) log_folder_limit_mb_ = mb > 0 ? mb : default_log_folder_limit_mb;
    } else if (parse_vote_tag(tag, &index, &is_url)) {
      if (r.read_data(value, sizeof(value))) (is_url ? vote_url_ : vote_name_)[index] = value;
    } else if (!strcasecmp(tag, "bootloader_version")) {
      r.read_data(value, sizeof(value));
    } else if (!strcasecmp(tag, "autoupdate_executable1_state") ||
               !strcasecmp(tag, "autoupdate_executable2_state")) {
      r.read_data(&ignored);
    } else if (!strcasecmp(tag, "single_config")) {
      // Null lets any non-empty name in. The record counts as unchanged, yet save_all_named()
      // still writes it when it has no file of its own.
      config_.load_xml_single_config(r, nullptr);
    } else {
      r.skip_data();
    }
  });
}

// Whatever goes wrong with the directory or the file, the steps at the end still run, so the
// client gets an identifier and a current record.
void kx_system_config::load_system_config_file() {
  const char* dir = get_config_directory();
  if (!dir) {
    if (debug_level >= 1) debug_log("Unable to load system config - no config file directory.\n");
  } else {
    if (pelk_config_directory_read_only())
      config_.add_player_notice("Settings cannot be saved: the settings folder is read-only.");
    unlink((std::string(dir) + "/sound_version.cfg").c_str());
    std::string path = std::string(dir) + "/vornhold.cfg";
    if (debug_level >= 3)
      debug_log("load_system_config_file() - using core config file name '%s'.\n", path.c_str());
    FILE* f = pelk_open_settings_file(path.c_str());
    if (!f) {
      if (debug_level >= 1)
        debug_log("Unable to load system config - cannot open config file '%s'.\n", path.c_str());
    } else {
      std::vector<char> line(10001);
      // Takes the first line off the file, so the XML reader made below starts after the header.
      fget_line(f, line.data(), (int)line.size());
      // Becomes true only at a "system_config_list" element. A bad header or a file without that
      // element leaves it false, and the file is set aside; one that could not be opened is only
      // logged.
      bool read = false;
      if (!pelk_xml_reader::check_xml_header_string(line.data())) {
        if (debug_level >= 1)
          debug_log("Warning in load_system_config_file() - bad XML header, bailing.\n");
      } else {
        pelk_xml_file_reader reader(f);
        char tag[1000];
        for (;;) {
          if (reader.read_tag(tag, sizeof(tag))) {
            if (!strcasecmp(tag, "system_config_list")) {
              read_system_config_list(reader);
              // Done after the whole element, since width and height arrive as separate tags.
              settle_window(&main_window_, true);
              settle_window(&automap_window_, false);
              read = true;
            } else {
              if (debug_level >= 1)
                debug_log("KxConfig::load_system_config_file() got unknown tag '%s'\n", tag);
              reader.skip_data();
            }
            continue;
          }
          if (reader.at_end()) break;
        }
      }
      // Closed before set_aside_damaged_file() may rename it.
      fclose(f);
      if (!read) config_.set_aside_damaged_file(path);
    }
  }
  // Even without a directory or a file the client needs a current record.
  if (!uuid_[0]) {
    // Needed when no store could be opened; otherwise load_system_registry_config() has set an
    // identifier.
    create_default_uuid();
    if (debug_level >= 3)
      debug_log("load_system_config_file() - created default uuid '%s'.\n", uuid_);
  }
  // Must follow the reading of the file: curr_config_ comes from there, and a character held in
  // one of its "single_config" elements is by now found in memory. An empty name chooses the
  // default record.
  config_.setup_default_config(curr_config_.c_str());
  config_.apply_font();
}

// The two places are saved independently: a store that cannot be opened is logged and the file is
// written all the same. The result speaks for the file only.
int kx_system_config::save_system_config() {
  std::unique_ptr<kx_config_store> store = opener_ ? opener_() : nullptr;
  if (!store) {
    if (debug_level >= 1)
      debug_log("save_system_config() - abject failure, unable to open wxConfig for 'Vornhold'\n");
  } else {
    write_registry(*store);
    store.reset();
  }
  return save_system_config_file();
}

int kx_system_config::save_system_config_file() {
  const char* dir = get_config_directory();
  if (!dir) {
    if (debug_level >= 1) debug_log("Unable to save system config - no config file directory.\n");
    return 0;
  }
  std::string path = std::string(dir) + "/vornhold.cfg";
  pelk_atomic_file out(path);
  if (!out.file()) {
    if (debug_level >= 1)
      debug_log("Unable to save system config - cannot open config file '%s'.\n", path.c_str());
    return 0;
  }
  pelk_xml_file_writer w(out.file());
  w.write_header();
  // The flush pushes the header out of the buffer, so a write error can show here, before the rest
  // is written.
  if (fflush(out.file()) != 0 || ferror(out.file())) {
    if (debug_level >= 1)
      debug_log(
          "Error in KxConfig::save_system_config_file(), unable to write to system config file '%s'.\n",
          path.c_str());
    return 0;
  }
  w.write_tag("system_config_list", 1, nullptr);
  char_config* current = config_.current();
  // A nameless current record is left out, and the next load then starts with the default one.
  if (current && !current->name.empty()) write_text_value(w, "curr_config", current->name.c_str());
  write_int_value(w, "system_audio_enable", config_.get_system_audio());
  write_int_value(w, "last_voting_time", last_voting_time_);
  write_int_value(w, "last_voting_reminder_time", last_voting_reminder_time_);
  write_int_value(w, "voting_reminders", voting_reminders_);
  if (scrollback_limit_mb_ > 0) write_int_value(w, "scrollback_limit_mb", scrollback_limit_mb_);
  for (int i = 0; i < vote_menu_count; i++) {
    // An entry without a name is left out together with its url.
    if (vote_name_[i].empty()) continue;
    char key[32];
    snprintf(key, sizeof(key), "vote_menu%d_name", i);
    write_text_value(w, key, vote_name_[i].c_str());
    snprintf(key, sizeof(key), "vote_menu%d_url", i);
    write_text_value(w, key, vote_url_[i].c_str());
  }
  // Written only when on, so files of players who never touch it stay as
  // they were.
  if (reconnect_automatically_) write_int_value(w, "reconnect_automatically", 1);
  // The automap's window sizes itself to the map: only its place is kept.
  write_window_values(w, "main_window", main_window_, true);
  write_window_values(w, "automap_window", automap_window_, false);
  if (!logfile_folder_.empty())
    write_text_value(w, "logfile_folder", escape_folder(logfile_folder_).c_str());
  // Written only when changed, as the scrollback limit: files stay as
  // they were for players who never use them.
  if (screen_reader_mode_) write_int_value(w, "screen_reader_mode", screen_reader_mode_);
  if (screen_reader_lines_ != 2000) write_int_value(w, "screen_reader_lines", screen_reader_lines_);
  if (log_folder_limit_mb_ != default_log_folder_limit_mb)
    write_int_value(w, "log_folder_limit_mb", log_folder_limit_mb_);
  // Characters read from "single_config" elements are not written back to this file, so they get
  // their own files here, ahead of the commit. A failure among them does not change this method's
  // result.
  config_.save_all_named();
  w.end_tag("system_config_list", 1);
  w.write_newline();
  if (!out.commit()) {
    if (debug_level >= 1)
      debug_log(
          "Error in KxConfig::save_system_config_file(), unable to write to system config file '%s'.\n",
          path.c_str());
    return 0;
  }
  return 1;
}
