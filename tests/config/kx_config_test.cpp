// Character settings: the file form, the load check, the record life cycle
// at login, the setters' effects on the windows, and saving without loss.
#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <random>
#include <string>

#include "config/atomic_file.h"
#include "config/kx_config.h"
#include "support/xml/xml_reader.h"
#include "support/xml/xml_writer.h"
#include "tests/config/config_test_util.h"

namespace {

// Both records go through write_char_config and the resulting texts are compared, so this sees
// exactly what that writer puts out. A field the writer leaves out could differ here without a
// failure. When a setting is added, the writer must know it before this check can cover it.
void expect_same_settings(const char_config& a, const char_config& b) {
  char_config x = a, y = b;
  // Compare through the file form: it holds every saved field.
  pelk_xml_string_writer wa, wb;
  write_char_config(wa, x);
  write_char_config(wb, y);
  EXPECT_EQ(wa.text(), wb.text());
}

// Builds the text of a minimal character file. The name goes in unescaped, so callers pass names
// without markup characters, and the body must bring its own indentation and line end. A setting
// missing from the body is missing from the file, so the load falls back to its default.
std::string single_config_file(const std::string& name, const std::string& body) {
  return "<single_config>\n  <name>" + name + "</name>\n" + body + "</single_config>\n";
}

TEST(CharConfigFile, ElementOrderAndFormat) {
  pelk_xml_string_writer w;
  char_config c = unusual_record("Ann");
  write_char_config(w, c);
  const std::string& t = w.text();
  // The font value holds <, & and > so that the head also pins down the escaping: the stored "<&>"
  // must appear as &lt;&amp;&gt;.
  const std::string head =
      "<single_config>\n  <name>Ann</name>\n  <font>Monospace Bold 12 &lt;&amp;&gt;</font>\n  <font_size>12</font_size>\n";
  EXPECT_EQ(t.substr(0, head.size()), head);
  const char* order[] = {"name",
                         "font",
                         "font_size",
                         "button_font",
                         "button_font_size",
                         "keypad_walking",
                         "url_hotlinking",
                         "compact_mode",
                         "local_echo",
                         "cmd_separator",
                         "cmd_pushthrough",
                         "hint_button_enable",
                         "direction_button_enable",
                         "fkey_button_display",
                         "button_tooltips",
                         "status_bar",
                         "sky_bar",
                         "exp_display",
                         "hpbar_enable",
                         "hp_display",
                         "enemy_hpbar_enable",
                         "enemy_hp_display",
                         "group_status_display",
                         "group_status_inverted_bars",
                         "popup_display",
                         "locking_scrollback_enable",
                         "mw_scrollbar_enable",
                         "current_layout",
                         "current_theme",
                         "current_background_theme",
                         "font_colors_setting",
                         "theme_bg_setting",
                         "automap_docked",
                         "automap_display",
                         "automap_size",
                         "input_height",
                         "channel_window_enable",
                         "channel_window_height",
                         "channel_window_dupe",
                         "colorflash_enable",
                         "split_scrollback",
                         "speak_incoming_text",
                         "log_sessions",
                         "log_format",
                         "popup_window_list"};
  // Position from which the next key is searched. It only moves forward, so a key written earlier
  // than its place in the list is not found and the loop stops there.
  size_t at = 0;
  for (const char* key : order) {
    // The line break and exactly two spaces tie the match to direct children of single_config. The
    // <name> inside a popup is indented by six spaces and does not count. The closing > keeps
    // "font" from matching <font_size>.
    size_t found = t.find(std::string("\n  <") + key + ">", at);
    ASSERT_NE(found, std::string::npos) << key;
    // One past the match is enough to keep the same element from being found twice, and the next
    // element's leading line break still lies ahead.
    at = found + 1;
  }
  // Popups keep the order of the list, so "who", the first entry, must follow the opening tag
  // directly. Its geometry is nested one level deeper than the name of the record.
  EXPECT_NE(
      t.find(
          "  <popup_window_list>\n    <single_popup_window>\n      <name>who</name>\n      <x>10</x>\n"
          "      <y>20</y>\n      <width>300</width>\n      <height>200</height>\n"
          "    </single_popup_window>\n"),
      std::string::npos);
  const std::string tail = "    </single_popup_window>\n  </popup_window_list>\n</single_config>\n";
  EXPECT_EQ(t.substr(t.size() - tail.size()), tail);
}

TEST(KxConfigFiles, RecordWithEveryKeySurvivesSaveAndLoad) {
  config_env env;
  // The settings that unusual_record fills in differ from their defaults, so a key lost while
  // saving or loading comes back as the default and shows up in the comparison.
  char_config original = unusual_record("Ann");
  {
    // This object lives only for the save. The load below uses a second KxConfig with no records
    // in memory, so what it returns must have come from the file.
    KxConfig cfg;
    ASSERT_EQ(cfg.save(original), 1);
  }
  EXPECT_TRUE(exists(env.char_file("Ann")));
  // A finished save leaves no temporary file next to the real one.
  EXPECT_FALSE(exists(env.char_file("Ann") + ".tmp"));
  KxConfig cfg;
  char_config* loaded = cfg.get_or_load("Ann");
  ASSERT_NE(loaded, nullptr);
  expect_same_settings(*loaded, original);
  ASSERT_EQ(loaded->popup_window_list.size(), 2u);
  EXPECT_EQ(loaded->popup_window_list[0].name, "who");
  EXPECT_EQ(loaded->popup_window_list[1].x, -5);
  // Saved again, the file is byte for byte the same.
  std::string first = read_file(env.char_file("Ann"));
  ASSERT_EQ(cfg.save(*loaded), 1);
  EXPECT_EQ(read_file(env.char_file("Ann")), first);
}

TEST(KxConfigFiles, LoadCheckCorrectsOutOfRangeValues) {
  // Each row stores one value and names the field it must end up in through a pointer to member,
  // so one loop can check any int setting. Some values out of range go back to the default
  // (font_size 200 gives 10) and a layout of -3 gives 0. The switch keypad_walking turns 3 into 1
  // and 2 into 0. The last two rows show values that pass through untouched: a theme of 12345 and
  // a button font size of -4.
  struct row {
    const char* key;
    int stored;
    int loaded;
    int char_config::*field;
  } rows[] = {
      {"font_size", 200, 10, &char_config::font_size},
      {"font_size", 1, 10, &char_config::font_size},
      // 2 was accepted but never applied: the font controls start at 3.
      {"font_size", 2, 10, &char_config::font_size},
      {"font_size", 3, 3, &char_config::font_size},
      {"font_size", 150, 150, &char_config::font_size},
      {"automap_size", 0, 11, &char_config::automap_size},
      {"automap_size", 400, 400, &char_config::automap_size},
      {"input_height", 900, 48, &char_config::input_height},
      {"input_height", 24, 24, &char_config::input_height},
      {"theme_bg_setting", 9, 3, &char_config::theme_bg_setting},
      {"keypad_walking", 3, 1, &char_config::keypad_walking},
      {"keypad_walking", 2, 0, &char_config::keypad_walking},
      {"group_status_display", 3, 0, &char_config::group_status_display},
      {"current_layout", 7, 2, &char_config::current_layout},
      {"current_layout", -3, 0, &char_config::current_layout},
      {"font_colors_setting", 4, 0, &char_config::font_colors_setting},
      {"channel_window_height", 9, 25, &char_config::channel_window_height},
      {"current_theme", 12345, 12345, &char_config::current_theme},
      {"button_font_size", -4, -4, &char_config::button_font_size},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.key) + " " + std::to_string(r.stored));
    // A new environment per row gives each value its own folder, so a file from the row before
    // cannot be loaded by mistake.
    config_env env;
    // The test writes the character file itself, before any save has had a chance to create this
    // directory, so it has to make it first.
    mkdir((env.dir() + "/char_configs").c_str(), 0700);
    write_file(env.char_file("Bob"),
               single_config_file("Bob", "  <" + std::string(r.key) + ">" +
                                             std::to_string(r.stored) + "</" + r.key + ">\n"));
    KxConfig cfg;
    char_config* c = cfg.get_or_load("Bob");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->*r.field, r.loaded);
  }
}

TEST(KxConfigFiles, OlderKeysAndLooseReading) {
  // Each body is read into a record that starts with font colours 0 and layout 2, so those two
  // numbers in a row mean the setting was left alone. The older colour switches map to different
  // values: zmud gives 2, bright gives 1 and gmud gives 3, while a zmud of 0 changes nothing. Rows
  // in capitals or mixed case show that element names match regardless of case.
  struct row {
    const char* body;
    int font_colors;
    int layout;
  } rows[] = {
      {"<zmud_color_display>1</zmud_color_display>", 2, 2},
      {"<BRIGHT_COLOR_DISPLAY>5</BRIGHT_COLOR_DISPLAY>", 1, 2},
      {"<gmud_color_display>1</gmud_color_display>", 3, 2},
      {"<zmud_color_display>0</zmud_color_display>", 0, 2},
      {"<use_new_layout>1</use_new_layout>", 0, 1},
      {"<use_new_layout>0</use_new_layout>", 0, 0},
      // Unknown elements, nested or not, are skipped; unreadable values
      // keep their defaults without ending the record early.
      {"<mystery><a>1</a></mystery><font_colors_setting>3</font_colors_setting>", 3, 2},
      {"<font>tab\there</font><font_colors_setting>2</font_colors_setting>", 2, 2},
      {"<current_layout>zero</current_layout><Font_Colors_Setting>1</Font_Colors_Setting>", 1, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.body);
    config_env env;
    mkdir((env.dir() + "/char_configs").c_str(), 0700);
    write_file(env.char_file("Cy"), single_config_file("Cy", std::string("  ") + r.body + "\n"));
    KxConfig cfg;
    char_config* c = cfg.get_or_load("Cy");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->font_colors_setting, r.font_colors);
    EXPECT_EQ(c->current_layout, r.layout);
  }
}

// The load does the whole move by itself: it reads the older file, writes the record to
// char_configs and removes the old file. The test never calls save. A height of 72 differs from
// the default of 48, so it can only have come from the old file.
TEST(KxConfigFiles, OldLocationIsMigrated) {
  config_env env;
  log_capture log(2);
  const std::string old_path = env.dir() + "/Dana.cfg";
  write_file(old_path, single_config_file("Dana", "  <input_height>72</input_height>\n"));
  KxConfig cfg;
  char_config* c = cfg.get_or_load("Dana");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->input_height, 72);
  EXPECT_FALSE(exists(old_path));
  ASSERT_TRUE(exists(env.char_file("Dana")));
  EXPECT_NE(read_file(env.char_file("Dana")).find("<input_height>72</input_height>"),
            std::string::npos);
  EXPECT_TRUE(log.contains("KxConfig::get_or_load() - got old style per-char config file"));
}

// A file in the older location that is not the character's (the system
// file for "vornhold", or one holding another record) neither hides the
// character's own file nor is deleted.
TEST(KxConfigFiles, ForeignFileInTheOldLocationIsNotTheCharacters) {
  // For "vornhold" the older character location is the same path as the system file, so the name
  // alone cannot tell whose file it is. For "Gil" the file is a valid character file, but the
  // record in it is called Other.
  for (const std::string name : {"vornhold", "Gil"}) {
    SCOPED_TRACE(name);
    config_env env;
    const std::string old_path = env.dir() + "/" + name + ".cfg";
    const std::string foreign = name == "vornhold"
                                    ? std::string(
                                          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                          "<system_config_list>\n</system_config_list>\n")
                                    : single_config_file("Other", "");
    write_file(old_path, foreign);
    mkdir((env.dir() + "/char_configs").c_str(), 0700);
    write_file(env.char_file(name),
               single_config_file(name, "  <input_height>72</input_height>\n"));
    KxConfig cfg;
    char_config* c = cfg.get_or_load(name.c_str());
    ASSERT_NE(c, nullptr);
    // 72 is stored only in the character's own file, so this proves that the search went on past
    // the foreign one.
    EXPECT_EQ(c->input_height, 72);
    // Comparing the content catches deletion as well as any rewriting of the foreign file.
    EXPECT_EQ(read_file(old_path), foreign);
  }
}

TEST(KxConfigFiles, OldFileStaysWhenTheNewOneCannotBeWritten) {
  config_env env;
  const std::string old_path = env.dir() + "/Eve.cfg";
  write_file(old_path, single_config_file("Eve", ""));
  // A plain file where the directory should be blocks the new location.
  write_file(env.dir() + "/char_configs", "in the way");
  KxConfig cfg;
  // The record is still handed out although it could not be written to the new place. The old file
  // then remains the only copy on disk, which is why it may be removed only after a successful
  // write.
  EXPECT_NE(cfg.get_or_load("Eve"), nullptr);
  EXPECT_TRUE(exists(old_path));
}

TEST(KxConfigFiles, FileNamingAnotherCharacterIsIgnored) {
  config_env env;
  log_capture log(1);
  mkdir((env.dir() + "/char_configs").c_str(), 0700);
  write_file(env.char_file("Finn"), single_config_file("Gwen", ""));
  KxConfig cfg;
  EXPECT_EQ(cfg.get_or_load("Finn"), nullptr);
  // The rejected record must not stay in memory under the name it carried either, or a later login
  // as Gwen would pick up settings from Finn's file.
  EXPECT_EQ(cfg.find("Gwen"), nullptr);
  EXPECT_TRUE(log.contains("got bad name 'Gwen' for loaded config 'Finn'"));
  // A name with no file at all gives null as well, so callers cannot tell a missing file from a
  // rejected one by the return value.
  EXPECT_EQ(cfg.get_or_load("Nobody"), nullptr);
}

// A character file that yields no record is moved to NAME.cfg.bad (the
// last one only) before any save can replace it, and the player is told
// once.
TEST(KxConfigFiles, UnreadableFileIsKeptAsideAndThePlayerToldOnce) {
  // Cut before the name: nothing of it can be the character's.
  const std::string cut = single_config_file("Finn", "").substr(0, 12);
  for (const std::string& content :
       {std::string(), std::string("\x01\x02 junk\n"), cut, single_config_file("Gwen", "")}) {
    SCOPED_TRACE(content);
    config_env env;
    mkdir((env.dir() + "/char_configs").c_str(), 0700);
    const std::string path = env.char_file("Finn");
    write_file(path, content);
    write_file(path + ".bad", "an older damaged file");
    KxConfig cfg;
    EXPECT_EQ(cfg.get_or_load("Finn"), nullptr);
    EXPECT_FALSE(exists(path));
    // The older .bad file was put there beforehand to show that it is replaced: only the latest
    // damaged content is kept, byte for byte.
    EXPECT_EQ(read_file(path + ".bad"), content);
    // Taking the notices also empties the list. The empty result further down therefore means that
    // the second damage added no new notice.
    const std::vector<std::string> notices = cfg.take_player_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "The settings file Finn.cfg could not be read; it was kept as Finn.cfg.bad and the "
              "defaults are used instead.");
    // Damaged again in the same run: kept again, not told again.
    write_file(path, content + " ");
    EXPECT_EQ(cfg.get_or_load("Finn"), nullptr);
    // The added space makes the second damaged content differ from the first, so this shows that
    // the file was moved aside again and the first copy was not simply left in place.
    EXPECT_EQ(read_file(path + ".bad"), content + " ");
    EXPECT_TRUE(cfg.take_player_notices().empty());
    // The new file goes beside the kept one.
    char_config* fresh = cfg.create_new_config("Finn", nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(cfg.save(*fresh), 1);
    // The damaged file was moved away during the load, so saving the new record under the normal
    // name does not touch the kept copy.
    EXPECT_EQ(read_file(path + ".bad"), content + " ");
    EXPECT_NE(read_file(path).find("<name>Finn</name>"), std::string::npos);
  }
}

TEST(KxConfigLogin, FirstNewCharacterNamesTheBlankRecordSecondCopiesIt) {
  config_env env;
  KxConfig cfg;
  recording_listener l;
  cfg.set_listener(&l);
  cfg.setup_default_config("");
  char_config* blank = cfg.current();
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->name, "");

  cfg.switch_character("Hal");
  // The unnamed start-up record is renamed in place. The pointer stays the same and no second
  // record appears, so settings changed before the first login carry over to that character.
  EXPECT_EQ(cfg.current(), blank);
  EXPECT_EQ(cfg.records().size(), 1u);
  EXPECT_STREQ(cfg.get_name(), "Hal");
  cfg.set_input_height(100);

  cfg.switch_character("Ivy");
  ASSERT_EQ(cfg.records().size(), 2u);
  EXPECT_STREQ(cfg.get_name(), "Ivy");
  // Ivy is new and starts as a copy of the record that was current, which is Hal's with its height
  // of 100.
  EXPECT_EQ(cfg.get_input_height(), 100);
  cfg.set_input_height(30);
  // The copy is independent: lowering Ivy's height to 30 leaves Hal's at 100.
  EXPECT_EQ(cfg.find("Hal")->input_height, 100);

  // Back to a known character: its own record, not a copy.
  cfg.switch_character("Hal");
  EXPECT_EQ(cfg.get_input_height(), 100);
  EXPECT_EQ(cfg.records().size(), 2u);
  // The login brought menus, themes and fonts in line with the record.
  const std::string calls = l.joined();
  EXPECT_NE(calls.find("themes 0"), std::string::npos);
  EXPECT_NE(calls.find("layout_mode"), std::string::npos);
  EXPECT_NE(calls.find("text_font, button_font"), std::string::npos);
}

TEST(KxConfigLogin, StartUpWithUnknownPreviousNameUsesDefaults) {
  config_env env;
  KxConfig cfg;
  cfg.setup_default_config("Missing");
  ASSERT_NE(cfg.current(), nullptr);
  EXPECT_EQ(cfg.current()->name, "");
  // A previous name with no file behind it leads to the unnamed record, and 48 is the default
  // input height.
  EXPECT_EQ(cfg.get_input_height(), 48);
}

TEST(KxConfigLogin, UnsafeNamesNeverReachTheDisk) {
  // A byte above 126 or a name too long for a file name would be written
  // but never read back: such a character kept losing its settings.
  const std::string names[] = {"..",
                               "../../escape",
                               "a/b",
                               "a\\b",
                               "c:x",
                               "tab\tname",
                               "",
                               "Ren\xe9"
                               "e",
                               "\xff",
                               std::string(char_config_max_name_length + 1, 'n')};
  // In the list above, "Ren\xe9" and "e" are separate literals because a hex escape takes in every
  // hex digit that follows; written together, \xe9e would be read as one number.
  for (const std::string& name_text : names) {
    const char* name = name_text.c_str();
    SCOPED_TRACE(name);
    config_env env;
    // Bait: a file that a path-changing name would reach.
    write_file(env.folder().path() + "/escape.cfg", single_config_file("../../escape", ""));
    KxConfig cfg;
    cfg.setup_default_config("");
    cfg.switch_character(name);
    ASSERT_NE(cfg.current(), nullptr);
    // A refused name only keeps the record off the disk. In memory the character works as usual,
    // so the change must be readable straight away, while save reports 0.
    cfg.set_input_height(99);
    EXPECT_EQ(cfg.get_input_height(), 99);
    EXPECT_EQ(cfg.save(*cfg.current()), 0);
    cfg.save_all_named();
    // The listing covers the whole application-data folder and not just the configuration
    // directory, so a file that escaped upwards would be seen too. With the bait name,
    // Vornhold/char_configs/../../escape.cfg leads to escape.cfg at the top, which has to be the
    // only file there.
    std::vector<std::string> files = env.folder().list();
    EXPECT_EQ(files, std::vector<std::string>{"escape.cfg"});
  }
}

// Every name that is written to disk loads back under its own name, however
// long its escaped form.
TEST(KxConfigLogin, NamesWrittenToDiskLoadBack) {
  // Each & becomes the five characters &amp; in the file, so the 200-character name takes 1000
  // characters there. The reader has to cope with the escaped length, while the limit applies to
  // the plain name.
  const std::string names[] = {std::string(200, '&'), std::string(char_config_max_name_length, '&'),
                               "<Kim & Co>", "a b~!@#$%^*()",
                               std::string(char_config_max_name_length, 'z')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    config_env env;
    {
      KxConfig cfg;
      ASSERT_EQ(cfg.save(unusual_record(name)), 1);
    }
    KxConfig cfg;
    char_config* loaded = cfg.get_or_load(name.c_str());
    ASSERT_NE(loaded, nullptr);
    expect_same_settings(*loaded, unusual_record(name));
  }
}

// No record has been set up, so there is nothing to read or change. The font getters return the
// placeholder "junk" instead of a null pointer.
TEST(KxConfigSetters, NoCurrentRecordMeansZeroAndNoEffect) {
  KxConfig cfg;
  recording_listener l;
  cfg.set_listener(&l);
  EXPECT_EQ(cfg.get_input_height(), 0);
  EXPECT_STREQ(cfg.get_font(), "junk");
  EXPECT_STREQ(cfg.get_button_font(), "junk");
  cfg.set_hint_button_enable(0);
  // With a record present this setter tells the listener even when the value stays the same, so
  // the empty call list shows that the missing record stops it and not a comparison of values.
  cfg.set_keypad_walking(0);
  cfg.set_popup_geometry(single_popup_window());
  EXPECT_TRUE(l.calls.empty()) << l.joined();
}

TEST(KxConfigSetters, SideEffects) {
  // A row is one setter call on a fresh default record with the exact listener calls it must
  // cause, in order. An empty text means that no window is told. In "vitals 011" the digits stand
  // for hp, exp and enemy, so switching off the hp bar clears only the first. A theme without a
  // menu entry, such as 3, ticks nothing but is still applied.
  struct row {
    const char* what;
    void (KxConfig::*setter)(int);
    int value;
    // Decides what is_connected() answers. The status bar rows show the difference: the status_bar
    // call is made only while connected, and the menu tick, relayout and status follow in both
    // cases.
    bool connected;
    const char* calls;
  } rows[] = {
      {"hint unchanged", &KxConfig::set_hint_button_enable, 1, false, ""},
      {"hint", &KxConfig::set_hint_button_enable, 0, false, "menu 11 0, relayout, status"},
      {"direction", &KxConfig::set_direction_button_enable, 1, false,
       "menu 12 1, relayout, status"},
      {"fkey unchanged", &KxConfig::set_fkey_button_display, 0, false, ""},
      {"popup", &KxConfig::set_popup_display, 0, false, "menu 10 0, relayout, status"},
      {"keypad always", &KxConfig::set_keypad_walking, 1, false, "menu 29 1"},
      {"url", &KxConfig::set_url_hotlinking, 0, false, "menu 32 0"},
      {"compact", &KxConfig::set_compact_mode, 1, false, "menu 33 1, text_font"},
      {"pushthrough", &KxConfig::set_cmd_pushthrough, 1, false, "menu 26 1"},
      {"echo", &KxConfig::set_local_echo, 0, false, "menu 28 0"},
      {"separator", &KxConfig::set_cmd_separator, 0, false, "menu 27 0, status"},
      {"tooltips", &KxConfig::set_button_tooltips, 1, false, ""},
      {"input height", &KxConfig::set_input_height, 60, false, ""},
      {"status bar offline", &KxConfig::set_status_bar, 0, false, "menu 14 0, relayout, status"},
      {"status bar online", &KxConfig::set_status_bar, 0, true,
       "menu 14 0, status_bar 0, relayout, status"},
      {"sky bar online", &KxConfig::set_sky_bar, 0, true, "menu 15 0, sky_bar 0, relayout, status"},
      {"hp bar online", &KxConfig::set_hpbar_enable, 0, true,
       "menu 16 0, vitals 011, show_vitals 1, relayout, status"},
      {"exp bar", &KxConfig::set_exp_display, 0, false, "menu 17 0, vitals 101, relayout, status"},
      {"enemy bar", &KxConfig::set_enemy_hpbar_enable, 0, false,
       "menu 18 0, vitals 110, relayout, status"},
      {"group off", &KxConfig::set_group_status_display, 0, false,
       "menu 19 1, hide_group, relayout, status"},
      {"group horizontal", &KxConfig::set_group_status_display, 2, false,
       "menu 20 1, relayout, status"},
      {"bar invert", &KxConfig::set_group_status_inverted_bars, 0, false, "menu 22 0"},
      {"locking", &KxConfig::set_locking_scrollback_enable, 1, false, "menu 31 1"},
      {"scrollbar", &KxConfig::set_mw_scrollbar_enable, 0, false,
       "menu 30 0, scrollbar 0, repaint"},
      {"layout", &KxConfig::set_current_layout, 0, false, "menu 7 1, layout_mode, status"},
      {"layout unchanged", &KxConfig::set_current_layout, 2, false, ""},
      {"theme red", &KxConfig::set_current_theme, 2, false, "menu 45 1, themes 0, status"},
      {"theme unknown", &KxConfig::set_current_theme, 3, false, "themes 0, status"},
      {"background grey", &KxConfig::set_current_background_theme, 90, false,
       "menu 44 1, themes 1, status"},
      {"bg style maze3", &KxConfig::set_theme_bg_setting, 5, false, "menu 58 1, themes 1, status"},
      {"bg style bubbles", &KxConfig::set_theme_bg_setting, 4, false,
       "menu 59 1, themes 1, status"},
      {"font colors", &KxConfig::set_font_colors_setting, 2, false, "status"},
      {"docked", &KxConfig::set_automap_docked, 0, false, "status"},
      {"channel window", &KxConfig::set_channel_window_enable, 1, false,
       "channel 1, relayout, status"},
      {"channel dupe", &KxConfig::set_channel_window_dupe, 0, false, "status"},
      {"color flash", &KxConfig::set_colorflash_enable, 0, false, "menu 25 0, status"},
      {"split scrollback", &KxConfig::set_split_scrollback, 1, false, "menu 120 1, relayout"},
      {"speak incoming", &KxConfig::set_speak_incoming_text, 1, false, "menu 150 1"},
      {"speak unchanged", &KxConfig::set_speak_incoming_text, 0, false, ""},
      {"session log", &KxConfig::set_log_sessions, 1, false, "menu 170 1"},
      {"session log as HTML", &KxConfig::set_log_format, 1, false, "menu 172 1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    KxConfig cfg;
    cfg.setup_default_config("");
    // The listener is attached after the default record is set up, so calls made during start-up
    // do not end up in the list that is compared.
    recording_listener l;
    l.connected = r.connected;
    cfg.set_listener(&l);
    (cfg.*r.setter)(r.value);
    EXPECT_EQ(l.joined(), r.calls);
  }
}

TEST(KxConfigSetters, ResetToDefaultsKeepsNameFontsAndPopups) {
  KxConfig cfg;
  // The record is added in memory first, so setting up "Jo" makes this one current and the test
  // needs no configuration directory.
  cfg.add(unusual_record("Jo"));
  cfg.setup_default_config("Jo");
  recording_listener l;
  cfg.set_listener(&l);
  cfg.reset_to_defaults();
  char_config expected = unusual_record("Jo");
  // The expected record is built with the reset of char_config itself. The comparison then shows
  // that the KxConfig version resets the same settings and keeps the name, fonts and popups.
  expected.reset_settings();
  expect_same_settings(*cfg.current(), expected);
  EXPECT_EQ(cfg.current()->font, "Monospace Bold 12 <&>");
  EXPECT_EQ(cfg.current()->popup_window_list.size(), 2u);
  EXPECT_EQ(cfg.get_local_echo(), 1);
  // A reset also has to bring the windows in line: local echo was 0 in the unusual record and
  // returns to 1, so its menu entry must be ticked.
  EXPECT_NE(l.joined().find("menu 28 1"), std::string::npos);
  // The themes went back to blue buttons on a red Maze2 background.
  EXPECT_NE(l.joined().find("menu 51 1, menu 36 1, menu 57 1"), std::string::npos) << l.joined();
}

TEST(KxConfigSetters, PopupGeometry) {
  KxConfig cfg;
  cfg.setup_default_config("");
  // Asking for an unknown popup is no error. It returns a geometry with the requested name,
  // position 48,48 and width 0.
  single_popup_window fresh = cfg.get_popup_geometry("map");
  EXPECT_EQ(fresh.name, "map");
  EXPECT_EQ(fresh.x, 48);
  EXPECT_EQ(fresh.y, 48);
  EXPECT_EQ(fresh.width, 0);
  single_popup_window p = fresh;
  p.x = 5;
  p.width = 321;
  p.default_width = 200;
  cfg.set_popup_geometry(p);
  single_popup_window q = cfg.get_popup_geometry("who");
  q.y = 9;
  cfg.set_popup_geometry(q);
  ASSERT_EQ(cfg.current()->popup_window_list.size(), 2u);
  EXPECT_EQ(cfg.current()->popup_window_list[0].name, "who");  // newest first
  p.x = 6;
  cfg.set_popup_geometry(p);
  // Storing geometry for a name already in the list updates that entry, so the count stays at two.
  // Without this the list would grow with each move of a window.
  EXPECT_EQ(cfg.current()->popup_window_list.size(), 2u);
  single_popup_window back = cfg.get_popup_geometry("map");
  EXPECT_EQ(back.x, 6);
  EXPECT_EQ(back.width, 321);
  EXPECT_EQ(back.default_width, 200);
  EXPECT_EQ(cfg.get_popup_geometry("MAP").x, 48);  // exact names only
}

TEST(KxConfigSetters, ApplyFontPassesTheRecordsFonts) {
  KxConfig cfg;
  recording_listener l;
  cfg.set_listener(&l);
  log_capture log(1);
  // There is no current record yet, so this call only logs. The listener text at the end holds a
  // single "fonts" entry, which shows that this first call passed nothing on.
  cfg.apply_font();
  EXPECT_TRUE(log.contains("Error in KxConfig::apply_font(), null current_char_cfg."));
  char_config_font_defaults d;
  d.font = "Mono 9";
  d.font_size = 9;
  d.button_font = "Mono 6";
  d.button_font_size = 6;
  // The defaults are set before the blank record is made, so it starts with them. The main font is
  // replaced afterwards, which leaves "Mono 6" 6 as the part of the result that comes from the
  // defaults.
  cfg.set_font_defaults(d);
  cfg.setup_default_config("");
  cfg.set_main_font("Mono 14", 14);
  cfg.apply_font();
  EXPECT_EQ(l.joined(), "fonts 'Mono 14' 14 'Mono 6' 6");
}

TEST(KxConfigSetters, SystemAudioFailureSwitchesBackOff) {
  KxConfig cfg;
  recording_listener l;
  cfg.set_listener(&l);
  log_capture log(1);
  cfg.SetSystemAudio(0);
  EXPECT_EQ(cfg.get_system_audio(), 0);
  EXPECT_EQ(l.joined(), "status, stop_audio, menu 34 0");
  l.calls.clear();
  cfg.SetSystemAudio(1);
  // The listener reports that audio did not start, so the setting falls back to 0. The last call
  // then clears the menu tick, so the menu does not show sound as on while there is none.
  EXPECT_EQ(cfg.get_system_audio(), 0);
  EXPECT_EQ(l.calls.back(), "menu 34 0");
  EXPECT_TRUE(log.contains("KxConfig::SetSystemAudio() - unable to start audio.  Disabling."));
  l.calls.clear();
  l.audio_works = true;
  cfg.SetSystemAudio(1);
  EXPECT_EQ(cfg.get_system_audio(), 1);
  EXPECT_EQ(l.joined(), "status, start_audio, menu 34 1");
  l.calls.clear();
  cfg.SetSystemAudio(1);
  // Setting the value it already has makes no calls, so running audio is not started a second
  // time.
  EXPECT_TRUE(l.calls.empty());
}

// Damaged character files never crash the loader, and whatever record it
// keeps has passed the load check.
TEST(KxConfigFiles, DamagedRecordsAreCheckedOrDropped) {
  pelk_xml_string_writer w;
  write_char_config(w, unusual_record("Zed"));
  const std::string base = w.text();
  int saved = debug_level;
  // Logging is turned down for the loop, since 1500 damaged documents would otherwise flood the
  // output. Both switches are put back at the end because they are shared with the tests that run
  // later.
  debug_level = 0;
  library_log_set_enabled(0);
  // The fixed seed makes each run damage the same bytes, so a failure can be reproduced.
  std::mt19937 rng(6101);
  const char noise[] = "<>/&;0123456789-\t\n";
  for (int iter = 0; iter < 1500; iter++) {
    std::string doc = base;
    int edits = 1 + (int)(rng() % 6);
    // Erasing can shorten the text to nothing, and the modulo by its size below would then divide
    // by zero, hence the check for an empty document.
    for (int e = 0; e < edits && !doc.empty(); e++) {
      size_t at = rng() % doc.size();
      // About half of the edits overwrite one character with markup, digits or white space, and
      // the others remove one to four characters. The minus one keeps the terminating null of the
      // array out of the choice.
      if (rng() % 2) doc[at] = noise[rng() % (sizeof(noise) - 1)];
      else doc.erase(at, 1 + rng() % 4);
    }
    KxConfig cfg;
    pelk_xml_memory_reader r(doc.data(), doc.size());
    char tag[1000];
    // The step limit ends the loop even if a damaged document leaves the reader unable to reach
    // its end. A failed read_tag counts as a step too.
    for (int step = 0; step < 100 && !r.at_end(); step++) {
      if (!r.read_tag(tag, sizeof(tag))) continue;
      if (!strcasecmp(tag, "single_config")) cfg.load_xml_single_config(r, nullptr);
      else r.skip_data();
    }
    // A document may yield no record at all, and that is accepted. Whatever was kept must have a
    // name and lie within the ranges that the load check enforces, for example a font size from 3
    // to 150.
    for (const auto& c : cfg.records()) {
      ASSERT_FALSE(c->name.empty());
      ASSERT_TRUE(c->font_size >= 3 && c->font_size <= 150);
      ASSERT_TRUE(c->input_height >= 24 && c->input_height <= 800);
      ASSERT_TRUE(c->automap_size >= 1 && c->automap_size <= 400);
      ASSERT_TRUE(c->keypad_walking == 0 || c->keypad_walking == 1);
      ASSERT_TRUE(c->current_layout >= 0 && c->current_layout <= 2);
      ASSERT_LE(c->popup_window_list.size(), 256u);
    }
  }
  library_log_set_enabled(1);
  debug_level = saved;
}

// A save that dies after writing the temporary file, or that runs out of
// room, leaves the previous file whole.
TEST(KxConfigSaving, InterruptedSaveLeavesTheOldFileReadable) {
  config_env env;
  {
    KxConfig cfg;
    char_config c = unusual_record("Kim");
    ASSERT_EQ(cfg.save(c), 1);
  }
  const std::string path = env.char_file("Kim");
  const std::string before = read_file(path);

  // The child stands in for a client that dies in the middle of a save. It leaves through _exit,
  // so neither the destructor of the atomic file nor the rest of the test program runs in it.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pelk_atomic_file out(path);
    // Exit code 2 lets the parent tell a file that could not be opened from a write that was
    // really interrupted.
    if (!out.file()) _exit(2);
    fputs("<single_config>\n  <name>Kim</name>\n  <font>half", out.file());
    // _exit does not flush stdio buffers, so without this the partial text might never reach the
    // temporary file.
    fflush(out.file());
    _exit(0);  // the process dies before the rename
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(exists(path + ".tmp"));
  EXPECT_EQ(read_file(path), before);

  child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The disk fills up: writes beyond 64 bytes fail.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error instead of killing the
    // process. The limit is set in the child only, so the parent can go on writing files normally.
    struct rlimit limit = {64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    KxConfig cfg;
    char_config c = unusual_record("Kim");
    // A font text of 500 characters makes sure that the record cannot fit into 64 bytes.
    c.font = std::string(500, 'x');
    // The codes are turned round: a save that returns 0 has failed, which is the expected outcome
    // here, so the child then exits with 0.
    _exit(cfg.save(c) == 0 ? 0 : 1);
  }
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(path), before);

  KxConfig cfg;
  char_config* loaded = cfg.get_or_load("Kim");
  ASSERT_NE(loaded, nullptr);
  expect_same_settings(*loaded, unusual_record("Kim"));
}

}  // namespace

namespace {

// Tells whether a file was written again even when its content is the same. A save through a
// temporary file and a rename puts a new inode at the path, and the modification time in
// nanoseconds would reveal a rewrite in place.
struct file_identity {
  ino_t inode = 0;
  struct timespec mtime = {};
  bool operator==(const file_identity& o) const {
    return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

file_identity identity_of(const std::string& path) {
  struct stat st;
  file_identity id;
  // A file that cannot be examined yields the default identity with inode 0. Two missing files
  // therefore compare equal, and callers must check the inode before they rely on a match.
  if (stat(path.c_str(), &st) == 0) {
    id.inode = st.st_ino;
    id.mtime = st.st_mtim;
  }
  return id;
}

}  // namespace

// A server that sends thousands of login names must not leave a record per
// name in memory, nor a file per name at the next save.
TEST(KxConfigRecords, OnlyPlayedCharactersStayLoaded) {
  config_env env;
  {
    KxConfig cfg;
    ASSERT_EQ(cfg.save(unusual_record("Known")), 1);
  }
  KxConfig cfg;
  cfg.setup_default_config("");
  cfg.switch_character("Hal");
  cfg.set_input_height(100);
  // Each name gets a display command from the server too: that alone does
  // not make it played.
  for (int i = 0; i < 2000; i++) {
    cfg.switch_character(("Bot" + std::to_string(i)).c_str());
    // The value is flipped each time so that the server's command is a real change to each record.
    // Writing the same value would not test whether such a change is enough to keep one.
    cfg.set_setting_from_server(KX_SET_EXP_DISPLAY, cfg.get_exp_display() ? 0 : 1);
  }
  // Played (the player typed while it was current), then changed by the
  // server: kept, and saved with the server's change.
  cfg.switch_character("Ivy");
  cfg.mark_played();
  const int ivy_exp = cfg.get_exp_display() ? 0 : 1;
  cfg.set_setting_from_server(KX_SET_EXP_DISPLAY, ivy_exp);
  cfg.switch_character("Known");
  // Moving on from Known drops its record again, because it was neither played nor changed by the
  // player. Nothing is lost, since its file still holds everything.
  cfg.switch_character("Last");
  // Hal (changed by the player), Ivy (played) and the current one; Known
  // came from its file and is read again if it returns.
  ASSERT_EQ(cfg.records().size(), 3u);
  EXPECT_NE(cfg.find("Hal"), nullptr);
  ASSERT_NE(cfg.find("Ivy"), nullptr);
  EXPECT_STREQ(cfg.get_name(), "Last");
  cfg.save_all_named();
  std::vector<std::string> files = env.folder().list();
  // The folder walk gives no fixed order, so the list is sorted before it is compared.
  std::sort(files.begin(), files.end());
  // Known.cfg was written by the first block and is still there. Last has a file although it was
  // never played, because the current record is saved as well. None of the 2000 Bot names left
  // one.
  EXPECT_EQ(files, (std::vector<std::string>{
                       "Vornhold/char_configs/Hal.cfg", "Vornhold/char_configs/Ivy.cfg",
                       "Vornhold/char_configs/Known.cfg", "Vornhold/char_configs/Last.cfg"}));
  cfg.switch_character("Ivy");
  EXPECT_EQ(cfg.get_exp_display(), ivy_exp);
  cfg.switch_character("Known");
  // The file holds a height of 60, while the records descended from Hal carry 100. Getting 60
  // proves that Known was read from disk and not copied from the record that was current.
  EXPECT_EQ(cfg.get_input_height(), unusual_record("Known").input_height);
}

// An unchanged record is not rewritten at a save; every kind of change is.
TEST(KxConfigRecords, SaveWritesOnlyChangedRecords) {
  // Each entry makes one kind of change through a public setter. The lambdas capture nothing,
  // which is what lets them be stored as plain function pointers.
  const struct {
    const char* what;
    void (*change)(KxConfig&);
  } changes[] = {
      {"setting", [](KxConfig& c) { c.set_input_height(c.get_input_height() + 1); }},
      {"main font", [](KxConfig& c) { c.set_main_font("Serif 11", 11); }},
      {"button font", [](KxConfig& c) { c.set_button_font("Serif 5", 5); }},
      {"reset", [](KxConfig& c) { c.reset_to_defaults(); }},
      {"new popup",
       [](KxConfig& c) {
         single_popup_window p;
         p.name = "fresh";
         c.set_popup_geometry(p);
       }},
      {"moved popup",
       [](KxConfig& c) {
         // This depends on the "old" popup that the set-up below adds to the saved record. Only
         // its position changes, so the list keeps its length and the change has to be noticed in
         // the entry itself.
         single_popup_window p = c.get_popup_geometry("old");
         p.x += 5;
         c.set_popup_geometry(p);
       }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    config_env env;
    const std::string path = env.char_file("Kim");
    {
      KxConfig cfg;
      char_config c = unusual_record("Kim");
      single_popup_window p;
      p.name = "old";
      c.popup_window_list.push_back(p);
      ASSERT_EQ(cfg.save(c), 1);
    }
    KxConfig cfg;
    // Loads Kim from the file written above, so the record starts out as unchanged.
    cfg.setup_default_config("Kim");
    const file_identity before = identity_of(path);
    // Without a real file both identities would be the empty one, and the check for an unchanged
    // file would pass without proving anything.
    ASSERT_NE(before.inode, 0u);
    // Unchanged values set again, and unchanged popup geometry, change nothing.
    cfg.set_input_height(cfg.get_input_height());
    cfg.set_popup_geometry(cfg.get_popup_geometry("old"));
    cfg.save_all_named();
    EXPECT_TRUE(identity_of(path) == before);
    change.change(cfg);
    cfg.save_all_named();
    const file_identity after = identity_of(path);
    EXPECT_FALSE(after == before);
    // Saved: clean again.
    cfg.save_all_named();
    // A successful save has to clear the mark for changes. If it stayed set, this further save
    // would replace the file again and its identity would differ.
    EXPECT_TRUE(identity_of(path) == after);
  }
}
