/*
 * Checks the key decisions of the input line as plain functions, with no window involved. Most
 * tests build an event with key(), a pelk_key_context for the state of line and display, and a
 * pelk_key_repeat, then pass all three to decide_key_down and compare the kind of the decision and
 * the fields that go with it. The repeat object carries state from one call to the next, so a test
 * that means a new press calls key_up() first or starts with a fresh object. The lookup helpers,
 * the submit rule and the wheel counter are called directly, mostly from tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/key_logic.h"

namespace {

// The flags are positional, in the order ctrl, shift, alt: key(k, false, true) is Shift+k and
// key('1', false, false, true) is Alt+1.
pelk_key_event key(int k, bool ctrl = false, bool shift = false, bool alt = false) {
  pelk_key_event e;
  e.key = k;
  e.ctrl = ctrl;
  e.shift = shift;
  e.alt = alt;
  return e;
}

// The last three rows guard against confusing keys that look alike: the arrow PK_UP, the keypad
// Enter and the typed digit '8' must yield a null command, although PK_KP_UP walks north.
TEST(KeyLogic, KeypadTable) {
  const struct {
    int key;
    const char* command;
  } cases[] = {
      {PK_KP_HOME, "northwest"},      {PK_KP_UP, "north"},
      {PK_KP_PAGE_UP, "northeast"},   {PK_KP_LEFT, "west"},
      {PK_KP_BEGIN, "scan -kx"},      {PK_KP_RIGHT, "east"},
      {PK_KP_END, "southwest"},       {PK_KP_DOWN, "south"},
      {PK_KP_PAGE_DOWN, "southeast"}, {PK_KP_ADD, "up"},
      {PK_KP_SUBTRACT, "down"},       {PK_UP, nullptr},
      {PK_KP_ENTER, nullptr},         {'8', nullptr},
  };
  for (const auto& c : cases) {
    const char* got = keypad_command(c.key);
    if (!c.command) {
      EXPECT_EQ(got, nullptr) << c.key;
    } else {
      // The assertion ends the whole test at the first key without a command, so later rows go
      // unchecked until that one is mended.
      ASSERT_NE(got, nullptr) << c.key;
      EXPECT_STREQ(got, c.command);
    }
  }
}

// A held key arrives as further key-downs with no key-up between them. The first gives KD_WALK,
// the five repeats give KD_CONSUME, and the press after key_up() walks again, so holding the key
// cannot flood the game with moves.
TEST(KeyLogic, HeldKeypadKeyWalksOnceUntilReleased) {
  pelk_key_context ctx;
  pelk_key_repeat rep;
  auto d = decide_key_down(key(PK_KP_UP), ctx, &rep);
  EXPECT_EQ(d.kind, KD_WALK);
  EXPECT_STREQ(d.command, "north");
  for (int i = 0; i < 5; i++) EXPECT_EQ(decide_key_down(key(PK_KP_UP), ctx, &rep).kind, KD_CONSUME);
  rep.key_up();
  EXPECT_EQ(decide_key_down(key(PK_KP_UP), ctx, &rep).kind, KD_WALK);
}

// KD_DEFAULT leaves the key to the text control. Either condition alone is enough: Shift held
// while walking is on, or walking off with no modifier.
TEST(KeyLogic, KeypadWithShiftOrWalkingOffReachesTheControl) {
  pelk_key_context ctx;
  pelk_key_repeat rep;
  EXPECT_EQ(decide_key_down(key(PK_KP_UP, false, true), ctx, &rep).kind, KD_DEFAULT);
  // Without this release the second press could be judged as a repeat of the first, and the test
  // would no longer show the effect of keypad_walking.
  rep.key_up();
  ctx.keypad_walking = false;
  EXPECT_EQ(decide_key_down(key(PK_KP_UP), ctx, &rep).kind, KD_DEFAULT);
}

// A false main_following means the display is scroll-locked. The decision only reports through
// follow_main that the lock should end; the context itself is passed in by the test and stays the
// caller's to update.
TEST(KeyLogic, WalkingEndsScrollLock) {
  pelk_key_context ctx;
  ctx.main_following = false;
  pelk_key_repeat rep;
  auto d = decide_key_down(key(PK_KP_DOWN), ctx, &rep);
  EXPECT_EQ(d.kind, KD_WALK);
  EXPECT_TRUE(d.follow_main);
}

// Ctrl is implied, so a row needs just the key and Shift. Letters match in both cases ('f', 'p',
// 'h' and 'H'), and Shift selects a second meaning: '=' alone enlarges the font, with Shift the
// channel window. Digit 0 stands for popup 10, not 0. Keys without a shortcut return CA_NONE with
// argument 0.
TEST(KeyLogic, CtrlShortcutTable) {
  const struct {
    int key;
    bool shift;
    pelk_ctrl_action action;
    int argument;
  } cases[] = {
      {'+', false, CA_FONT_BIGGER, 0},
      {'=', false, CA_FONT_BIGGER, 0},
      {PK_KP_ADD, false, CA_FONT_BIGGER, 0},
      {'=', true, CA_CHANNEL_BIGGER, 0},
      {'-', false, CA_FONT_SMALLER, 0},
      {'-', true, CA_CHANNEL_SMALLER, 0},
      {'1', false, CA_TOGGLE_POPUP, 1},
      {'0', false, CA_TOGGLE_POPUP, 10},
      {'1', true, CA_TOGGLE_AUTOMAP, 0},
      {'2', true, CA_TOGGLE_SETTING, TS_GROUP_STATUS_DISPLAY},
      {'3', true, CA_TOGGLE_SETTING, TS_HPBAR_ENABLE},
      {'4', true, CA_TOGGLE_SETTING, TS_ENEMY_HPBAR_ENABLE},
      {'5', true, CA_TOGGLE_SETTING, TS_EXP_DISPLAY},
      {'7', true, CA_TOGGLE_SETTING, TS_FKEY_BUTTON_DISPLAY},
      {'8', true, CA_TOGGLE_SETTING, TS_POPUP_DISPLAY},
      {'(', true, CA_TOGGLE_SETTING, TS_MW_SCROLLBAR_ENABLE},
      {'M', false, CA_TOGGLE_AUTOMAP, 0},
      {'p', false, CA_TOGGLE_SETTING, TS_HPBAR_ENABLE},
      {'C', true, CA_COPY_OR_BREAK, 0},
      {'D', false, CA_BREAK, 0},
      {'\\', false, CA_ABORT, 0},
      {'K', false, CA_KILL_LINE, 0},
      {'S', false, CA_FREEZE, 0},
      {'Z', false, CA_FREEZE, 0},
      {'Q', false, CA_UNFREEZE, 0},
      {'V', false, CA_PASTE, 0},
      {'f', false, CA_FIND, 0},
      {'[', false, CA_MAP_SMALLER, 0},
      {'[', true, CA_INPUT_SMALLER, 0},
      {']', false, CA_MAP_BIGGER, 0},
      {'}', true, CA_INPUT_BIGGER, 0},
      {'H', true, CA_SPEECH_STOP, 0},
      {'h', true, CA_SPEECH_STOP, 0},
      {'H', false, CA_NONE, 0},
      {'A', false, CA_NONE, 0},
      {PK_UP, false, CA_NONE, 0},
  };
  for (const auto& c : cases) {
    auto s = ctrl_shortcut(c.key, c.shift);
    EXPECT_EQ(s.action, c.action) << "key " << c.key << " shift " << c.shift;
    EXPECT_EQ(s.argument, c.argument) << "key " << c.key << " shift " << c.shift;
  }
}

// Alt+digit reuses the KD_CTRL kind, with CA_SPEECH_REREAD as the action, so a caller cannot infer
// from the kind that Ctrl was down. As with popups, 0 counts as 10.
TEST(KeyLogic, AltDigitsSayALineAgain) {
  const struct {
    pelk_key_event event;
    pelk_key_decision_kind kind;
    int argument;
  } cases[] = {
      {key('1', false, false, true), KD_CTRL, 1},
      {key('9', false, false, true), KD_CTRL, 9},
      {key('0', false, false, true), KD_CTRL, 10},
      {key('1'), KD_DEFAULT, 0},                     // a plain digit is typed
      {key('1', true, false, true), KD_CONSUME, 0},  // Ctrl+Alt+1: the popup key's, not connected
      {key('A', false, false, true), KD_DEFAULT, 0},
  };
  for (const auto& c : cases) {
    pelk_key_context ctx;
    pelk_key_repeat rep;
    const auto d = decide_key_down(c.event, ctx, &rep);
    EXPECT_EQ(d.kind, c.kind) << c.event.key << " alt " << c.event.alt;
    // The shortcut is compared just for KD_CTRL rows; the 0 given as argument in the other rows is
    // a filler that nothing reads.
    if (c.kind == KD_CTRL) {
      EXPECT_EQ(d.shortcut.action, CA_SPEECH_REREAD);
      EXPECT_EQ(d.shortcut.argument, c.argument);
    }
  }
}

// These two digits have no entry in the Ctrl+Shift rows of the shortcut table, yet the result is
// KD_CONSUME rather than KD_DEFAULT, so the control does not get to act on them.
TEST(KeyLogic, CtrlShiftSixAndZeroAreSwallowed) {
  pelk_key_context ctx;
  for (int k : {'6', '0'}) {
    // A fresh object for each key keeps '0' from being taken as a repeat after '6', which would
    // also give KD_CONSUME and hide a wrong decision.
    pelk_key_repeat rep;
    EXPECT_EQ(decide_key_down(key(k, true, true), ctx, &rep).kind, KD_CONSUME) << (char)k;
  }
}

// The context starts out unconnected, so the first press is consumed. The release before the
// second matters because a held Ctrl key is consumed as well, connected or not.
TEST(KeyLogic, CtrlDigitPopupsOnlyWhileConnected) {
  pelk_key_context ctx;
  pelk_key_repeat rep;
  EXPECT_EQ(decide_key_down(key('3', true), ctx, &rep).kind, KD_CONSUME);
  rep.key_up();
  ctx.connected = true;
  auto d = decide_key_down(key('3', true), ctx, &rep);
  EXPECT_EQ(d.kind, KD_CTRL);
  EXPECT_EQ(d.shortcut.action, CA_TOGGLE_POPUP);
  EXPECT_EQ(d.shortcut.argument, 3);
}

TEST(KeyLogic, CtrlRepeatIgnoredExceptBackspace) {
  pelk_key_context ctx;
  // Five characters with the cursor behind them give Backspace something to delete; on an empty
  // line it would run into the wall and be consumed instead.
  ctx.cursor = ctx.length = 5;
  pelk_key_repeat rep;
  EXPECT_EQ(decide_key_down(key('=', true), ctx, &rep).kind, KD_CTRL);
  EXPECT_EQ(decide_key_down(key('=', true), ctx, &rep).kind, KD_CONSUME);
  rep.key_up();
  EXPECT_EQ(decide_key_down(key(PK_BACK, true), ctx, &rep).kind, KD_DEFAULT);
  // The second press comes without a key-up and must still reach the control, so that holding
  // Ctrl+Backspace goes on deleting.
  EXPECT_EQ(decide_key_down(key(PK_BACK, true), ctx, &rep).kind, KD_DEFAULT);
}

// The prefix is 's' for Shift and 'c' for Ctrl or Meta, and Ctrl wins when both Ctrl and Shift are
// down. Alt alone gives no alias, but Ctrl+Alt gives the Ctrl one. The number has two digits:
// PK_F1 + 2 is F3, so Shift makes it "sf03".
TEST(KeyLogic, FkeyAliases) {
  const struct {
    int key;
    bool ctrl, shift, alt, meta;
    const char* alias;
  } cases[] = {
      {PK_F1, false, false, false, false, "f01"},
      {PK_F1 + 2, false, true, false, false, "sf03"},
      {PK_F1 + 2, true, false, false, false, "cf03"},
      {PK_F12, false, false, false, true, "cf12"},
      {PK_F1 + 2, true, true, false, false, "cf03"},
      {PK_F1 + 2, false, false, true, false, nullptr},
      {PK_F1 + 2, true, false, true, false, "cf03"},
      {PK_UP, false, false, false, false, nullptr},
  };
  for (const auto& c : cases) {
    char out[8] = {0};
    bool ok = fkey_alias(c.key, c.ctrl, c.shift, c.alt, c.meta, out, sizeof out);
    EXPECT_EQ(ok, c.alias != nullptr) << c.key;
    if (c.alias) {
      EXPECT_STREQ(out, c.alias);
    }
  }
}

// Unconnected, the function key falls through to the control as KD_DEFAULT; it is not swallowed as
// the Ctrl+digit popups are.
TEST(KeyLogic, FkeyOnlyWhileConnected) {
  pelk_key_context ctx;
  pelk_key_repeat rep;
  EXPECT_EQ(decide_key_down(key(PK_F1 + 2, false, true), ctx, &rep).kind, KD_DEFAULT);
  ctx.connected = true;
  rep.key_up();
  auto d = decide_key_down(key(PK_F1 + 2, false, true), ctx, &rep);
  EXPECT_EQ(d.kind, KD_FKEY);
  EXPECT_STREQ(d.alias, "sf03");
}

TEST(KeyLogic, WallKeysAndScrollLock) {
  pelk_key_context ctx;
  ctx.main_following = false;  // scroll-locked
  pelk_key_repeat rep;
  // Backspace at the start of an empty input: swallowed, the lock stays.
  auto d = decide_key_down(key(PK_BACK), ctx, &rep);
  EXPECT_EQ(d.kind, KD_CONSUME);
  EXPECT_FALSE(d.follow_main);
  rep.key_up();
  // A letter ends the lock...
  d = decide_key_down(key('A'), ctx, &rep);
  EXPECT_EQ(d.kind, KD_DEFAULT);
  EXPECT_TRUE(d.follow_main);
  rep.key_up();
  // ...unless locking scrollback is on.
  ctx.locking_scrollback = true;
  d = decide_key_down(key('A'), ctx, &rep);
  EXPECT_FALSE(d.follow_main);
  rep.key_up();
  // With the cursor at 3 of 3, End has nowhere to go and is consumed, while Left can still move
  // and goes to the control.
  ctx.cursor = ctx.length = 3;
  EXPECT_EQ(decide_key_down(key(PK_END), ctx, &rep).kind, KD_CONSUME);
  rep.key_up();
  EXPECT_EQ(decide_key_down(key(PK_LEFT), ctx, &rep).kind, KD_DEFAULT);
}

// With push-through on, the line just sent stays selected. Left then puts the cursor at the start,
// Up has its own kind apart from plain history, and a letter goes to the control, which replaces
// the selection.
TEST(KeyLogic, PushThroughSelection) {
  pelk_key_context ctx;
  ctx.cmd_pushthrough = true;
  ctx.connected = true;
  ctx.whole_text_selected = true;
  ctx.has_selection = true;
  ctx.cursor = ctx.length = 4;
  pelk_key_repeat rep;
  EXPECT_EQ(decide_key_down(key(PK_LEFT), ctx, &rep).kind, KD_CURSOR_TO_START);
  rep.key_up();
  EXPECT_EQ(decide_key_down(key(PK_UP), ctx, &rep).kind, KD_PUSHTHROUGH_UP);
  rep.key_up();
  EXPECT_EQ(decide_key_down(key('X'), ctx, &rep).kind, KD_DEFAULT);
  rep.key_up();
  // The selection is still set here, so this shows that the special handling of Left hangs on the
  // setting and not on the selection alone.
  ctx.cmd_pushthrough = false;
  EXPECT_EQ(decide_key_down(key(PK_LEFT), ctx, &rep).kind, KD_DEFAULT);
}

TEST(KeyLogic, PasswordIsNeitherKeptAfterEnterNorCopied) {
  const struct {
    bool connected, pushthrough, password, keeps;
  } cases[] = {
      {true, true, false, true},  {true, true, true, false},   {true, false, false, false},
      {true, false, true, false}, {false, true, false, false}, {false, true, true, false},
  };
  // A line is kept in just one row: connected, push-through on and no password. A failure prints
  // the three flags as digits, for example 110 for that row.
  for (const auto& c : cases)
    EXPECT_EQ(submit_keeps_line(c.connected, c.pushthrough, c.password), c.keeps)
        << c.connected << c.pushthrough << c.password;

  pelk_key_context ctx;
  ctx.connected = true;
  ctx.cursor = ctx.length = 7;
  pelk_key_repeat rep;
  pelk_key_decision d = decide_key_down(key('C', true), ctx, &rep);
  EXPECT_EQ(d.kind, KD_CTRL);
  EXPECT_EQ(d.shortcut.action, CA_COPY_OR_BREAK);
  rep.key_up();
  // The same seven-character line that could be copied a moment ago is now consumed, so a hidden
  // password cannot reach the clipboard through Ctrl+C.
  ctx.password_mode = true;
  EXPECT_EQ(decide_key_down(key('C', true), ctx, &rep).kind, KD_CONSUME);
  rep.key_up();
  // An empty password line still breaks as any empty line does.
  ctx.cursor = ctx.length = 0;
  d = decide_key_down(key('C', true), ctx, &rep);
  EXPECT_EQ(d.kind, KD_CTRL);
  EXPECT_EQ(d.shortcut.action, CA_COPY_OR_BREAK);
}

// Escape works in steps: it first brings the main display back to following, then the channel
// display, and clears the line only when both follow already. Ctrl turns Up and Down into paging,
// and Ctrl+Enter does not submit.
TEST(KeyLogic, NavigationKeys) {
  const struct {
    pelk_key_event event;
    bool main_following, channel_following;
    pelk_key_decision_kind kind;
  } cases[] = {
      {key(PK_ENTER), true, true, KD_SUBMIT},
      {key(PK_KP_ENTER), true, true, KD_SUBMIT},
      {key(PK_ENTER, true), true, true, KD_DEFAULT},
      {key(PK_ESCAPE), false, false, KD_ESCAPE_FOLLOW_MAIN},
      {key(PK_ESCAPE), true, false, KD_ESCAPE_FOLLOW_CHANNEL},
      {key(PK_ESCAPE), true, true, KD_ESCAPE_CLEAR},
      {key(PK_UP), true, true, KD_HISTORY_UP},
      {key(PK_UP, true), true, true, KD_PAGE_UP},
      {key(PK_DOWN), true, true, KD_HISTORY_DOWN},
      {key(PK_DOWN, true), true, true, KD_PAGE_DOWN},
      {key(PK_PAGE_UP), true, true, KD_PAGE_UP},
      {key(PK_PAGE_DOWN), true, true, KD_PAGE_DOWN},
  };
  for (const auto& c : cases) {
    pelk_key_context ctx;
    ctx.main_following = c.main_following;
    ctx.channel_following = c.channel_following;
    pelk_key_repeat rep;
    EXPECT_EQ(decide_key_down(c.event, ctx, &rep).kind, c.kind) << c.event.key;
  }
}

// The running total belongs to the caller and keeps partial turns between calls: 40, 80, then 120
// gives one notch. The following rotation of 0 gives 0, so a finished notch is not reported twice.
TEST(KeyLogic, WheelCountsWholeNotches) {
  int total = 0;
  // Partial rotations of 40 with a delta of 120: the third completes a notch.
  EXPECT_EQ(wheel_notch_step(&total, 40, 120), 0);
  EXPECT_EQ(wheel_notch_step(&total, 40, 120), 0);
  EXPECT_EQ(wheel_notch_step(&total, 40, 120), 1);
  EXPECT_EQ(wheel_notch_step(&total, 0, 120), 0);
  EXPECT_EQ(wheel_notch_step(&total, -120, 120), -1);
  // A delta of 0 counts as 1: every step is a notch.
  int t2 = 0;
  EXPECT_EQ(wheel_notch_step(&t2, -1, 0), -1);
  // Two steps in one call still return 1, so the result is a direction of one notch at most and
  // not a count.
  EXPECT_EQ(wheel_notch_step(&t2, 2, 0), 1);
}

}  // namespace
