// The table of character settings (config/char_settings.def) walked row by
// row: defaults that a load keeps, every row saved and loaded back, the
// named getters and setters on their own row, menu items, command words and
// report places used once, and files from before a row existed.
#include <gtest/gtest.h>
#include <strings.h>

#include <set>
#include <string>

#include "config/char_settings.h"
#include "config/kx_config.h"
#include "support/xml/xml_writer.h"
#include "tests/config/config_test_util.h"

namespace {

// Checks the settings table against itself, so that a new row is tested without a new test. For
// each row other_value picks a legal value that is not the default, and the tests send it through
// save and load, the XML writer, the named and the numbered accessors and a recording listener.
// The expected results come from the row's own columns. The last test looks across rows instead,
// for values that two rows must not share.
struct named_accessors {
  kx_setting id;
  int (KxConfig::*get)() const;
  void (KxConfig::*set)(int);
};

// Takes only the first two columns of each row and lets the variadic part swallow the rest. A row
// whose get_ or set_ member is missing from KxConfig stops the build here.
const named_accessors named[] = {
#define KX_SETTING(ID, field, ...) {KX_SET_##ID, &KxConfig::get_##field, &KxConfig::set_##field},
#include "config/char_settings.def"
};

// A value a load keeps that is not the row's default.
int other_value(const kx_setting_info& s) {
  // A bit flips, so default 1 gives 0. A range gives its upper bound, or its lower one when the
  // default already is the upper.
  switch (s.check.kind) {
    case kx_check::bit: return s.default_value ? 0 : 1;
    case kx_check::range:
    case kx_check::clamp: return s.default_value != s.check.high ? s.check.high : s.check.low;
    case kx_check::any: break;
  }
  return s.default_value + 37;
}

char_config record_of_other_values(const char* name) {
  char_config c;
  c.name = name;
  for (const auto& s : kx_settings) c.*s.field = other_value(s);
  return c;
}

TEST(SettingsTable, DefaultsAreWhatALoadKeeps) {
  const char_config fresh;
  // The id must equal the position because other tests index kx_settings by id.
  for (int i = 0; i < KX_SETTING_COUNT; i++) {
    const kx_setting_info& s = kx_settings[i];
    SCOPED_TRACE(s.element);
    EXPECT_EQ(s.id, i);
    EXPECT_EQ(fresh.*s.field, s.default_value);
    EXPECT_TRUE(s.check.allows(s.default_value));
    // The remaining tests rest on these two checks: a value equal to the default would prove
    // nothing, and one that is not allowed would not come back from a load.
    EXPECT_NE(other_value(s), s.default_value);
    EXPECT_TRUE(s.check.allows(other_value(s)));
  }
}

TEST(SettingsTable, EveryRowLoadsBackAfterASave) {
  config_env env;
  {
    // This config is gone before the next one loads, so the values can come only from disk.
    KxConfig cfg;
    ASSERT_EQ(cfg.save(record_of_other_values("Una")), 1);
  }
  KxConfig cfg;
  const char_config* loaded = cfg.get_or_load("Una");
  ASSERT_NE(loaded, nullptr);
  for (const auto& s : kx_settings) EXPECT_EQ(loaded->*s.field, other_value(s)) << s.element;
}

TEST(SettingsTable, AFileWithoutARowsElementLoadsItsDefault) {
  pelk_xml_string_writer w;
  write_char_config(w, record_of_other_values("Vic"));
  const std::string full = w.text();
  for (const auto& removed : kx_settings) {
    SCOPED_TRACE(removed.element);
    // The closing bracket keeps a name that is the start of a longer element name from matching
    // that one.
    const std::string open = std::string("  <") + removed.element + ">";
    const size_t at = full.find(open);
    ASSERT_NE(at, std::string::npos);
    std::string older = full;
    // Removes the whole line with its newline: with the element at 100 and the newline at 129, 129
    // + 1 - 100 = 30 characters go.
    older.erase(at, older.find('\n', at) + 1 - at);
    config_env env;
    mkdir((env.dir() + "/char_configs").c_str(), 0700);
    write_file(env.char_file("Vic"), older);
    KxConfig cfg;
    const char_config* loaded = cfg.get_or_load("Vic");
    ASSERT_NE(loaded, nullptr);
    for (const auto& s : kx_settings)
      EXPECT_EQ(loaded->*s.field, &s == &removed ? s.default_value : other_value(s)) << s.element;
  }
}

TEST(SettingsTable, NamedGettersAndSettersReachTheirRow) {
  ASSERT_EQ(sizeof(named) / sizeof(named[0]), size_t(KX_SETTING_COUNT));
  for (const auto& n : named) {
    const kx_setting_info& s = kx_settings[n.id];
    SCOPED_TRACE(s.element);
    KxConfig cfg;
    cfg.setup_default_config("");
    // The value goes in by name and is read by id, then the default goes in by id and is read by
    // name, so a getter or setter bound to the wrong field shows up.
    const int value = other_value(s);
    (cfg.*n.set)(value);
    EXPECT_EQ(cfg.current()->*s.field, value);
    EXPECT_EQ(cfg.get_setting(n.id), value);
    cfg.set_setting(n.id, s.default_value);
    EXPECT_EQ((cfg.*n.get)(), s.default_value);
    // Every other row kept its default.
    for (const auto& other : kx_settings)
      EXPECT_EQ(cfg.current()->*other.field, other.default_value) << other.element;
  }
}

TEST(SettingsTable, EffectsFollowTheRow) {
  for (const auto& s : kx_settings) {
    SCOPED_TRACE(s.element);
    KxConfig cfg;
    cfg.setup_default_config("");
    recording_listener l;
    cfg.set_listener(&l);
    cfg.set_setting(s.id, s.default_value);
    // Only a row that acts on every store does something for the same value.
    EXPECT_EQ(l.calls.empty(), (s.does & KX_DO_ONLY_ON_CHANGE) || !(s.does & ~KX_DO_ONLY_ON_CHANGE))
        << l.joined();
    l.calls.clear();
    cfg.set_setting(s.id, other_value(s));
    const std::string calls = l.joined();
    EXPECT_EQ(l.calls.empty(), s.does == 0) << calls;
    EXPECT_EQ(calls.find("relayout") != std::string::npos, (s.does & KX_DO_RELAYOUT) != 0) << calls;
    EXPECT_EQ(calls.find("repaint") != std::string::npos, (s.does & KX_DO_REPAINT) != 0) << calls;
    // Order counts: the menu call comes first and the status report last.
    const bool reported = !l.calls.empty() && l.calls.back() == "status";
    EXPECT_EQ(reported, (s.does & KX_DO_REPORT) != 0) << calls;
    if ((s.does & KX_DO_MENU) && s.menu.kind == kx_menu_ref::check_item) {
      const std::string checked = other_value(s) ? " 1" : " 0";
      EXPECT_EQ(l.calls.front(), "menu " + std::to_string(s.menu.id) + checked);
    }
    // A menu check needs an item to check.
    if (s.does & KX_DO_MENU) {
      EXPECT_NE(s.menu.kind, kx_menu_ref::none);
    }
  }
}

TEST(SettingsTable, MenuItemsWordsElementsAndReportPlacesAreUsedOnce) {
  std::set<int> menu_ids;
  std::set<std::string> words, elements;
  std::set<int> flags, numbers;
  for (const auto& s : kx_settings) {
    SCOPED_TRACE(s.element);
    std::string element = s.element;
    // Two names that differ only in case count as the same.
    for (char& ch : element) ch = (char)tolower((unsigned char)ch);
    EXPECT_TRUE(elements.insert(element).second);
    if (s.menu.kind == kx_menu_ref::check_item) {
      EXPECT_TRUE(menu_ids.insert(s.menu.id).second);
      EXPECT_EQ(kx_setting_of_check_item(s.menu.id), s.id);
    }
    if (s.command) {
      EXPECT_TRUE(words.insert(s.command).second);
    }
    // Numbers and flags are indexed separately, so number 2 and flag 2 do not clash.
    if (s.report.kind == kx_report::number) {
      EXPECT_TRUE(numbers.insert(s.report.index).second);
    } else if (s.report.kind != kx_report::none) {
      EXPECT_TRUE(flags.insert(s.report.index).second);
      EXPECT_NE(s.report.index, kx_report_audio_flag);
      EXPECT_NE(s.report.index, kx_report_voting_flag);
    }
  }
  EXPECT_EQ(elements.count("name"), 0u);
  // The radio groups' items are no check item of a setting.
  for (int value = -1; value <= 100; value++) {
    for (kx_radio_group g : {KX_RADIO_LAYOUT, KX_RADIO_GROUP_DISPLAY, KX_RADIO_BUTTON_THEME,
                             KX_RADIO_BACKGROUND_THEME, KX_RADIO_BG_STYLE, KX_RADIO_LOG_FORMAT}) {
      // Zero means that the group has no menu item for this value.
      const int id = kx_radio_menu_id(g, value);
      if (id) {
        EXPECT_EQ(menu_ids.count(id), 0u) << id;
      }
    }
  }
  // KX_SETTING_COUNT is the answer for an item that belongs to no setting.
  EXPECT_EQ(kx_setting_of_check_item(KX_MENU_ENABLE_SOUNDS), KX_SETTING_COUNT);
  // The character settings fill every place of the report but the two
  // system ones.
  EXPECT_EQ(flags.size(), size_t(kx_report_flag_count - 2));
  EXPECT_EQ(numbers.size(), size_t(kx_report_number_count));
  for (int i : flags) EXPECT_TRUE(i >= 0 && i < kx_report_flag_count) << i;
  for (int i : numbers) EXPECT_TRUE(i >= 0 && i < kx_report_number_count) << i;
}

}  // namespace
