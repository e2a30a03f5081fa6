/*
 * Turns key presses into decisions without carrying them out: decide_key_down() reads the event
 * and a snapshot of the input line's state, and returns a kind plus the command, shortcut or alias
 * that goes with it. Its checks run in a fixed order and the first match wins, so moving one
 * changes what a key means. The one thing it changes is the caller's repeat record, which lets a
 * later call tell a held key from a new press. The helpers for keypad, shortcut and function keys
 * are plain lookups; the wheel helper keeps its running total with the caller.
 */
#include "input/key_logic.h"

#include <cstdio>

namespace {

struct keypad_entry {
  int key;
  const char* command;
};

// A key that is not listed gets null from keypad_command() and goes on to the later checks, even
// with keypad walking on.
const keypad_entry keypad_table[] = {
    {PK_KP_HOME, "northwest"}, {PK_KP_UP, "north"},       {PK_KP_PAGE_UP, "northeast"},
    {PK_KP_LEFT, "west"},      {PK_KP_BEGIN, "scan -kx"}, {PK_KP_RIGHT, "east"},
    {PK_KP_END, "southwest"},  {PK_KP_DOWN, "south"},     {PK_KP_PAGE_DOWN, "southeast"},
    {PK_KP_ADD, "up"},         {PK_KP_SUBTRACT, "down"},
};

// Ctrl+Shift+digit: index by digit value.
const pelk_toggle_setting shift_digit_toggles[10] = {
    TS_NONE,                  // 0: nothing
    TS_NONE,                  // 1: automap (handled apart)
    TS_GROUP_STATUS_DISPLAY,  // 2
    TS_HPBAR_ENABLE,          // 3
    TS_ENEMY_HPBAR_ENABLE,    // 4
    TS_EXP_DISPLAY,           // 5
    TS_NONE,                  // 6: nothing
    TS_FKEY_BUTTON_DISPLAY,   // 7
    TS_POPUP_DISPLAY,         // 8
    TS_MW_SCROLLBAR_ENABLE,   // 9
};

// Shifted characters of a US keyboard, in case the toolkit reports them
// instead of the unshifted key.
int unshift_digit(int key) {
  switch (key) {
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    default: return key;
  }
}

bool is_ctrl_key_moving_left(int key) {
  return key == PK_LEFT || key == PK_HOME || key == PK_KP_HOME;
}
bool is_ctrl_key_moving_right(int key) {
  return key == PK_RIGHT || key == PK_END || key == PK_KP_END;
}

}  // namespace

const char* keypad_command(int key) {
  for (const auto& e : keypad_table)
    if (e.key == key) return e.command;
  return nullptr;
}

// Three results matter to the caller: an action, no action (the key goes on to the later checks),
// and no action with argument -1 (the key is taken but does nothing).
pelk_ctrl_shortcut ctrl_shortcut(int key, bool shift) {
  pelk_ctrl_shortcut s;
  if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
  key = unshift_digit(key);
  // Digits are already unshifted here, but other keys are not, so both characters of such a key
  // are listed, as with '[' and '{'.
  switch (key) {
    case '+':
    case '=':
    case PK_KP_ADD: s.action = shift ? CA_CHANNEL_BIGGER : CA_FONT_BIGGER; return s;
    case '-':
    case '_':
    case PK_KP_SUBTRACT: s.action = shift ? CA_CHANNEL_SMALLER : CA_FONT_SMALLER; return s;
    case 'M': s.action = CA_TOGGLE_AUTOMAP; return s;
    case 'P':
      s.action = CA_TOGGLE_SETTING;
      s.argument = TS_HPBAR_ENABLE;
      return s;
    case 'C': s.action = CA_COPY_OR_BREAK; return s;
    case 'D': s.action = CA_BREAK; return s;
    case '\\':
    case '|': s.action = CA_ABORT; return s;
    case 'K': s.action = CA_KILL_LINE; return s;
    case 'H':
      // Ctrl+H stays the control's; with Shift it hushes speech.
      if (shift) s.action = CA_SPEECH_STOP;
      return s;
    case 'S':
    case 'Z': s.action = CA_FREEZE; return s;
    case 'Q': s.action = CA_UNFREEZE; return s;
    case 'V': s.action = CA_PASTE; return s;
    case 'R': s.action = CA_RECONNECT; return s;
    case 'F': s.action = CA_FIND; return s;
    case '[':
    case '{': s.action = shift ? CA_INPUT_SMALLER : CA_MAP_SMALLER; return s;
    case ']':
    case '}': s.action = shift ? CA_INPUT_BIGGER : CA_MAP_BIGGER; return s;
    default: break;
  }
  if (key >= '0' && key <= '9') {
    int digit = key - '0';
    if (!shift) {
      s.action = CA_TOGGLE_POPUP;
      // The 0 key stands for the tenth popup, so the argument runs from 1 to 10.
      s.argument = digit == 0 ? 10 : digit;
      s.needs_connection = true;
      return s;
    }
    if (digit == 1) {
      s.action = CA_TOGGLE_AUTOMAP;
      return s;
    }
    if (shift_digit_toggles[digit] != TS_NONE) {
      s.action = CA_TOGGLE_SETTING;
      s.argument = shift_digit_toggles[digit];
      return s;
    }
    // Ctrl+Shift+6 and Ctrl+Shift+0 are taken but do nothing.
    s.action = CA_NONE;
    s.argument = -1;
    return s;
  }
  return s;
}

bool fkey_alias(int key, bool ctrl, bool shift, bool alt, bool meta, char* out, size_t out_size) {
  if (key < PK_F1 || key > PK_F12 || !out || out_size < 6) return false;
  // Alt alone makes no alias, so such a key ends in default processing.
  if (alt && !ctrl && !meta) return false;
  const char* prefix = (ctrl || meta) ? "c" : (shift ? "s" : "");
  // Relies on PK_F1 to PK_F12 being consecutive. Ctrl or Meta wins over Shift: Ctrl+Shift+F3 gives
  // "cf03", Shift+F12 gives "sf12", plain F1 gives "f01".
  snprintf(out, out_size, "%sf%02d", prefix, key - PK_F1 + 1);
  return true;
}

int wheel_notch_step(int* total, int rotation, int delta) {
  if (!total || rotation == 0) return 0;
  if (delta <= 0) delta = 1;
  // Comparing whole notches before and after lets small rotations add up: with delta 120 and a
  // total of 0, three rotations of 40 return 0, 0 and 1. The remainder stays in the total, and one
  // call returns at most one step.
  int before = *total / delta;
  *total += rotation;
  int after = *total / delta;
  if (after > before) return 1;
  if (after < before) return -1;
  return 0;
}

bool submit_keeps_line(bool connected, bool cmd_pushthrough, bool password_mode) {
  return connected && cmd_pushthrough && !password_mode;
}

pelk_key_decision decide_key_down(const pelk_key_event& event, const pelk_key_context& context,
                                  pelk_key_repeat* repeat) {
  pelk_key_decision d;
  pelk_key_repeat dummy;
  // Without a caller's record the key state ends with this call, so a held key cannot be
  // recognised in the next one.
  if (!repeat) repeat = &dummy;
  const int key = event.key;

  // 1. Record, keeping the previous values for the repeat checks.
  const bool held = repeat->key_held;
  const bool prev_ctrl = repeat->last_ctrl;
  const int prev_key = repeat->last_key;
  // Recorded before the first return, so consumed keys count too. Nothing here clears key_held;
  // the handling of key releases has to, or the next keypad step would be swallowed as a repeat.
  repeat->key_held = true;
  repeat->last_ctrl = event.ctrl;
  repeat->last_key = key;

  // 2. Keypad walking; auto-repeat of a held key walks only once.
  if (context.keypad_walking && !event.ctrl && !event.shift) {
    if (const char* command = keypad_command(key)) {
      if (held) {
        d.kind = KD_CONSUME;
        return d;
      }
      d.kind = KD_WALK;
      d.command = command;
      d.follow_main = !context.main_following;
      return d;
    }
  }

  // 3. After a pushed-through command the whole text is selected.
  if (context.whole_text_selected) {
    // Has to come before the wall checks, which would consume Left or Home when the cursor is at
    // 0, and before the key actions, where Up means plain history browsing.
    if (is_ctrl_key_moving_left(key) && context.cmd_pushthrough) {
      d.kind = KD_CURSOR_TO_START;
      return d;
    }
    if (key == PK_UP && !event.ctrl && !event.shift) {
      d.kind = KD_PUSHTHROUGH_UP;
      return d;
    }
  }

  // 4. Shortcuts.
  if (event.ctrl) {
    // This also covers Ctrl keys without a shortcut: holding Ctrl+Up pages once per press.
    // Backspace is exempt, so it keeps repeating.
    if (held && prev_ctrl && prev_key == key && key != PK_BACK) {
      d.kind = KD_CONSUME;
      return d;
    }
    pelk_ctrl_shortcut s = ctrl_shortcut(key, event.shift);
    // A typed password never reaches the clipboard.
    if (s.action == CA_COPY_OR_BREAK && context.password_mode && context.length > 0) {
      d.kind = KD_CONSUME;
      return d;
    }
    if (s.action != CA_NONE || s.argument == -1) {
      // Consuming the key keeps it from the later checks: Ctrl+1 while disconnected does nothing
      // at all.
      if (s.action == CA_NONE || (s.needs_connection && !context.connected)) {
        d.kind = KD_CONSUME;
        return d;
      }
      d.kind = KD_CTRL;
      d.shortcut = s;
      return d;
    }
  }

  // Alt+1..Alt+0 say one of the last ten lines again (0 the tenth).
  if (event.alt && !event.ctrl && !event.meta && key >= '0' && key <= '9') {
    d.kind = KD_CTRL;
    d.shortcut.action = CA_SPEECH_REREAD;
    d.shortcut.argument = key == '0' ? 10 : key - '0';
    return d;
  }

  // 5. Keys that would only push the cursor into a wall.
  if (key == PK_BACK && context.cursor == 0 && !context.has_selection) {
    d.kind = KD_CONSUME;
    return d;
  }
  if (is_ctrl_key_moving_left(key) && context.cursor == 0) {
    d.kind = KD_CONSUME;
    return d;
  }
  if (is_ctrl_key_moving_right(key) && context.cursor >= context.length) {
    d.kind = KD_CONSUME;
    return d;
  }

  // 6. Key actions.
  switch (key) {
    case PK_ENTER:
    case PK_KP_ENTER:
      if (event.ctrl) return d;  // default processing: a newline
      d.kind = KD_SUBMIT;
      d.follow_main = !context.main_following;
      return d;
    case PK_ESCAPE:
      // One step per press: with both displays scrolled back, the first Escape returns the main
      // one to its output, the next the channel, and a third clears.
      if (!context.main_following) d.kind = KD_ESCAPE_FOLLOW_MAIN;
      else if (!context.channel_following) d.kind = KD_ESCAPE_FOLLOW_CHANNEL;
      else d.kind = KD_ESCAPE_CLEAR;
      return d;
    case PK_UP: d.kind = event.ctrl ? KD_PAGE_UP : KD_HISTORY_UP; return d;
    case PK_DOWN: d.kind = event.ctrl ? KD_PAGE_DOWN : KD_HISTORY_DOWN; return d;
    case PK_PAGE_UP: d.kind = KD_PAGE_UP; return d;
    case PK_PAGE_DOWN: d.kind = KD_PAGE_DOWN; return d;
    default: break;
  }
  // While disconnected, function keys skip the alias and get default processing.
  if (key >= PK_F1 && key <= PK_F12 && context.connected) {
    if (fkey_alias(key, event.ctrl, event.shift, event.alt, event.meta, d.alias, sizeof d.alias)) {
      d.kind = KD_FKEY;
      return d;
    }
  }

  // 7. Anything else ends a scroll lock unless locking is wanted.
  d.kind = KD_DEFAULT;
  d.follow_main = !context.main_following && !context.locking_scrollback;
  return d;
}
