// The server's display commands ("config" records) through the real
// session, and a host that hands the settings to a real settings manager:
// which setting each command word switches, what the menus, the layout and
// the status report see, the automap toggle, the flashes, and the warning
// and error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "config/kx_config.h"
#include "protocol/game_session.h"
#include "recording_host.h"
#include "tests/config/config_test_util.h"
#include "tests/support/exact_cut.h"

namespace {

// Settings go to the manager as the main window's do; the automap toggle
// is the window's, so here it only stores the setting and is recorded.
class settings_host : public recording_host {
 public:
  // The manager is borrowed by reference, so it has to be built before this host and outlive it;
  // fixture declares c ahead of host for that reason.
  explicit settings_host(KxConfig& config) : config_(config) {}
  // Values handed to automap_toggle, oldest first. They are kept out of calls, so a test can
  // compare calls exactly and find only the flashes there.
  std::vector<int> toggles;

  int get_setting(kx_setting which) override { return config_.get_setting(which); }
  // Unlike the base version this leaves no "set" line in calls and does not touch the settings
  // array; the manager holds the only copy.
  void set_setting(kx_setting which, int value) override { config_.set_setting(which, value); }
  // The value is recorded before it is stored, and it has to be stored as well, or a second
  // "automap disable" would still look like a change.
  void automap_toggle(int value) override {
    toggles.push_back(value);
    config_.set_automap_display(value);
  }

 private:
  KxConfig& config_;
};

// Members are built in the order written, which the references need: host takes c, and session
// takes host and link.
struct fixture {
  KxConfig c;
  settings_host host{c};
  scripted_link link;
  pelk_game_session session{host, &link};
  recording_listener ui;

  // The listener is attached before the defaults are loaded, so whatever they report lands in
  // ui.calls. The final clear drops it, and a test starts from an empty list.
  fixture() {
    c.set_listener(&ui);
    c.setup_default_config(nullptr);
    ui.calls.clear();
  }
  // Hands the record straight to the tag dispatch, past the stream parser, so command is the bare
  // payload without its ";sconfig;" and ";econfig;" marks.
  void config(const char* command) {
    session.process_tagged_data("config", command, (int)strlen(command));
  }
  // Looks for one whole line equal to call, wherever it stands; order and repeats do not matter
  // here.
  bool has(const std::string& call) const {
    return std::find(ui.calls.begin(), ui.calls.end(), call) != ui.calls.end();
  }
};

// Each row runs on a fresh fixture, so one row's switch cannot prepare the next. For "hint_buttons
// disable" the getter goes from 1 to 0 and the listener must hold the menu line for
// KX_MENU_HINT_BUTTONS ending in 0.
TEST(DisplayCommands, EachCommandWordSwitchesItsSetting) {
  struct row {
    const char* command;
    // A pointer to the getter lets a single loop read a different setting for each row.
    int (KxConfig::*get)() const;
    int before, after;
    int menu;  // the check mark that follows; 0: through the automap toggle
  };
  const row rows[] = {
      {"hint_buttons disable", &KxConfig::get_hint_button_enable, 1, 0, KX_MENU_HINT_BUTTONS},
      {"fkey_buttons enable", &KxConfig::get_fkey_button_display, 0, 1, KX_MENU_FKEY_BUTTONS},
      {"popup_buttons disable", &KxConfig::get_popup_display, 1, 0, KX_MENU_POPUP_BUTTONS},
      {"direction_buttons enable", &KxConfig::get_direction_button_enable, 0, 1,
       KX_MENU_DIRECTION_BUTTONS},
      {"exp_bar disable", &KxConfig::get_exp_display, 1, 0, KX_MENU_EXP_BAR},
      // The vitals' hp bars, not the status bar.
      {"STATUS_BAR Disable", &KxConfig::get_hpbar_enable, 1, 0, KX_MENU_HP_BAR},
      {"automap enable", &KxConfig::get_automap_display, 0, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.command);
    fixture f;
    KxConfig& c = f.c;
    // The automap is forced off so that its "enable" row is a real change; the clear that follows
    // drops what this call itself reported.
    c.set_automap_display(0);
    f.ui.calls.clear();
    // Without this check, a default already equal to after would let the row pass even if the
    // command did nothing.
    ASSERT_EQ((c.*r.get)(), r.before);
    f.config(r.command);
    EXPECT_EQ((c.*r.get)(), r.after);
    if (r.menu) {
      EXPECT_TRUE(f.has("menu " + std::to_string(r.menu) + " " + std::to_string(r.after)))
          << f.ui.joined();
      EXPECT_TRUE(f.has("relayout")) << f.ui.joined();
      EXPECT_TRUE(f.host.toggles.empty());
    } else {
      EXPECT_EQ(f.host.toggles, std::vector<int>{r.after});
    }
    EXPECT_TRUE(f.has("status")) << f.ui.joined();
    // Holds for all rows, but matters most for STATUS_BAR, which has to switch the hp bars and
    // leave the similarly named status bar on.
    EXPECT_EQ(c.get_status_bar(), 1);
  }
}

// One fixture serves all the steps, so toggles accumulates: empty, then {0} after the first
// disable, still {0} after the second, and {0, 1} once the flash has switched the automap back on.
TEST(DisplayCommands, AutomapGoesThroughTheHostsToggleOnlyOnAChange) {
  fixture f;
  KxConfig& c = f.c;
  c.set_automap_display(1);
  f.ui.calls.clear();
  f.config("automap enable");  // already on: nothing, no status report
  EXPECT_TRUE(f.ui.calls.empty()) << f.ui.joined();
  EXPECT_TRUE(f.host.toggles.empty());

  f.config("automap disable");
  EXPECT_EQ(c.get_automap_display(), 0);
  EXPECT_EQ(f.host.toggles, std::vector<int>{0});
  f.config("automap disable");  // already off
  EXPECT_EQ(f.host.toggles, std::vector<int>{0});

  // Flash while off: switched on first, then the flash; while on only the
  // flash.
  f.host.calls.clear();
  f.config("automap flash");
  EXPECT_EQ(c.get_automap_display(), 1);
  EXPECT_EQ(f.host.toggles, (std::vector<int>{0, 1}));
  // The exact comparison also shows that switching on left nothing else in calls; the toggle
  // itself shows up in toggles.
  EXPECT_EQ(f.host.calls,
            (std::vector<std::string>{"flash " + std::to_string(PELK_FLASH_AUTOMAP)}));
  f.config("automap flash");
  EXPECT_EQ(f.host.toggles, (std::vector<int>{0, 1}));
  // One flash from each of the two commands since calls was cleared.
  EXPECT_EQ(f.host.count_calls("flash " + std::to_string(PELK_FLASH_AUTOMAP)), 2);
}

// The rows also mix upper and lower case, as in "Input_Window FLASH", since case must not matter
// in either word.
TEST(DisplayCommands, FlashesSwitchTheirPanelOnFirst) {
  struct row {
    const char* command;
    pelk_flash_target target;
    int (KxConfig::*get)() const;  // switched on first, or null
  };
  const row rows[] = {
      {"hint_buttons flash", PELK_FLASH_HINT_BUTTONS, &KxConfig::get_hint_button_enable},
      {"status_bar flash", PELK_FLASH_VITALS, &KxConfig::get_hpbar_enable},
      {"popup_buttons flash", PELK_FLASH_POPUP_BUTTONS, &KxConfig::get_popup_display},
      {"main_window flash", PELK_FLASH_MAIN_DISPLAY, nullptr},
      {"Input_Window FLASH", PELK_FLASH_INPUT_WINDOW, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.command);
    fixture f;
    KxConfig& c = f.c;
    // All three panels start off, so a 1 read back afterwards can only come from the command.
    c.set_hint_button_enable(0);
    c.set_hpbar_enable(0);
    c.set_popup_display(0);
    f.config(r.command);
    if (r.get) {
      EXPECT_EQ((c.*r.get)(), 1);
    }
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"flash " + std::to_string(r.target)}));
  }
}

// Sends every prefix of each command, from zero bytes up to the full length. "automap flash" has
// 13 characters, so lengths 0 to 12 must do nothing and length 13 must act.
TEST(DisplayCommands, WholeCommandsActAndNoCutOfThemDoes) {
  // The game's tutorial, command by command.
  struct row {
    const char* command;
    int (KxConfig::*get)() const;  // switched from 0 to 1, or null
    int flash;                     // the panel that flashes, or -1
  };
  const row rows[] = {
      {"automap flash", &KxConfig::get_automap_display, PELK_FLASH_AUTOMAP},
      {"status_bar flash", &KxConfig::get_hpbar_enable, PELK_FLASH_VITALS},
      {"hint_buttons flash", &KxConfig::get_hint_button_enable, PELK_FLASH_HINT_BUTTONS},
      {"fkey_buttons enable", &KxConfig::get_fkey_button_display, -1},
      {"popup_buttons flash", &KxConfig::get_popup_display, PELK_FLASH_POPUP_BUTTONS},
      {"direction_buttons enable", &KxConfig::get_direction_button_enable, -1},
      {"exp_bar enable", &KxConfig::get_exp_display, -1},
      {"main_window flash", nullptr, PELK_FLASH_MAIN_DISPLAY},
      {"input_window flash", nullptr, PELK_FLASH_INPUT_WINDOW},
  };
  // With everything at 0, each enable or flash that names a setting is a change the listener would
  // see, so a cut that acted too early cannot go unnoticed.
  auto all_off = [](KxConfig& c) {
    c.set_automap_display(0);
    c.set_hpbar_enable(0);
    c.set_hint_button_enable(0);
    c.set_fkey_button_display(0);
    c.set_popup_display(0);
    c.set_direction_button_enable(0);
    c.set_exp_display(0);
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.command);
    const std::string whole = r.command;
    for (size_t n = 0; n <= whole.size(); n++) {
      // Built anew for each length, so a setting switched by one cut cannot hide what the next one
      // does.
      fixture f;
      all_off(f.c);
      f.ui.calls.clear();
      const std::unique_ptr<char[]> cut = exact_cut(whole, n);
      f.session.process_tagged_data("config", cut.get(), int(n));
      if (n < whole.size()) {
        // A cut word is no command: nothing switches, nothing flashes.
        ASSERT_TRUE(f.ui.calls.empty()) << n << ": " << f.ui.joined();
        ASSERT_TRUE(f.host.calls.empty()) << n;
        continue;
      }
      if (r.get) {
        EXPECT_EQ((f.c.*r.get)(), 1);
        EXPECT_TRUE(f.has("status")) << f.ui.joined();
      }
      // A row with -1 only switches a setting, and since set_setting and automap_toggle record
      // nothing in calls, the list must stay empty.
      if (r.flash >= 0)
        EXPECT_EQ(f.host.calls, (std::vector<std::string>{"flash " + std::to_string(r.flash)}));
      else EXPECT_TRUE(f.host.calls.empty());
    }
  }
}

TEST(DisplayCommands, BadAndMissingWordsAreLoggedAsSaid) {
  struct row {
    const char* command;
    // Matched as a part of the log, which is why the last row can give just the middle of its
    // line.
    const char* logged;  // null: nothing at all
  };
  const row rows[] = {
      {"", "Warning in pelk_mw::config_cmd_process() - got null string?\n"},
      {"exp_bar", nullptr},
      {"exp_bar   ", nullptr},
      {"teleport now",
       "Warning in pelk_mw::config_cmd_process() - got unknown command 'teleport now'.\n"},
      {"main_window enable", "Error in pelk_mw::parse_cmd_main_display(), bad command 'enable'.\n"},
      {"input_window blink fast",
       "Error in pelk_mw::parse_cmd_input_window(), bad command 'blink fast'.\n"},
      {"automap on", "Error in pelk_mw::parse_cmd_automap(), bad command 'on'.\n"},
      {"hint_buttons on", "Error in pelk_mw::parse_cmd_hint_buttons(), bad command 'on'.\n"},
      {"fkey_buttons flash", "Error in pelk_mw::parse_cmd_fkey_buttons(), bad command 'flash'.\n"},
      {"status_bar x", "Error in pelk_mw::parse_cmd_status_bar(), bad command 'x'.\n"},
      {"popup_buttons x", "Error in pelk_mw::parse_cmd_popup_display(), bad command 'x'.\n"},
      {"direction_buttons flash",
       "Error in pelk_mw::parse_cmd_direction_buttons(), bad command 'flash'.\n"},
      {"exp_bar flash", "Error in pelk_mw::parse_cmd_exp_bar(), bad command 'flash'.\n"},
      {"exp_barx enable", "got unknown command 'exp_barx enable'"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.command);
    fixture f;
    // Created after the fixture, so that messages from loading the defaults do not count against
    // the rows that expect an empty log.
    log_capture log(2);
    f.config(r.command);
    if (r.logged) EXPECT_EQ(log.count(r.logged), 1) << log.text();
    else EXPECT_EQ(log.text(), "");
    // Whether or not a line was logged, a refused command must neither report a change nor reach
    // the host.
    EXPECT_TRUE(f.ui.calls.empty()) << f.ui.joined();
    EXPECT_TRUE(f.host.calls.empty());
  }
}

}  // namespace
