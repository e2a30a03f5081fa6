// Key handling of the input line, decided without the toolkit: the adapter
// translates the toolkit's key codes into pelk_key values and carries out the
// decision it gets back.
#pragma once

#include <cstddef>

// Printable keys use their ASCII code (letters upper case); the rest:
enum pelk_key : int {
  PK_NONE = 0,
  PK_BACK = 8,
  PK_TAB = 9,
  PK_ESCAPE = 27,
  PK_SPECIAL = 1000,
  PK_ENTER,
  PK_LEFT,
  PK_RIGHT,
  PK_UP,
  PK_DOWN,
  PK_HOME,
  PK_END,
  PK_PAGE_UP,
  PK_PAGE_DOWN,
  PK_KP_HOME,
  PK_KP_UP,
  PK_KP_PAGE_UP,
  PK_KP_LEFT,
  PK_KP_BEGIN,
  PK_KP_RIGHT,
  PK_KP_END,
  PK_KP_DOWN,
  PK_KP_PAGE_DOWN,
  PK_KP_ADD,
  PK_KP_SUBTRACT,
  PK_KP_ENTER,
  PK_F1,  // PK_F1 + n - 1 for Fn, n = 1..12
  PK_F12 = PK_F1 + 11,
  PK_OTHER,  // any key with no meaning here
};

// Movement command of a keypad key (NumLock off), or null.
const char* keypad_command(int key);

// The operations that Ctrl (and Ctrl+Shift) shortcuts reach.
enum pelk_ctrl_action : int {
  CA_NONE = 0,
  CA_FONT_BIGGER,
  CA_FONT_SMALLER,
  CA_CHANNEL_BIGGER,
  CA_CHANNEL_SMALLER,
  CA_TOGGLE_POPUP,    // argument: popup index 1..10
  CA_TOGGLE_SETTING,  // argument: a pelk_toggle_setting
  CA_TOGGLE_AUTOMAP,
  CA_COPY_OR_BREAK,  // Ctrl+C
  CA_BREAK,          // Ctrl+D
  CA_ABORT,          // Ctrl+backslash
  CA_KILL_LINE,      // Ctrl+K
  CA_FREEZE,         // Ctrl+S, Ctrl+Z
  CA_UNFREEZE,       // Ctrl+Q
  CA_PASTE,          // Ctrl+V
  CA_MAP_SMALLER,
  CA_MAP_BIGGER,
  CA_INPUT_SMALLER,
  CA_INPUT_BIGGER,
  CA_RECONNECT,      // Ctrl+R
  CA_SPEECH_STOP,    // Ctrl+Shift+H: silence speech, drop what waits
  CA_SPEECH_REREAD,  // Alt+digit: argument the line to say again, 1..10
  CA_FIND,           // Ctrl+F: the find bar over the scrollback
};

// Character settings that Ctrl+Shift+digit flips.
enum pelk_toggle_setting : int {
  TS_NONE = 0,
  TS_GROUP_STATUS_DISPLAY,
  TS_HPBAR_ENABLE,
  TS_ENEMY_HPBAR_ENABLE,
  TS_EXP_DISPLAY,
  TS_FKEY_BUTTON_DISPLAY,
  TS_POPUP_DISPLAY,
  TS_MW_SCROLLBAR_ENABLE,
};

struct pelk_ctrl_shortcut {
  pelk_ctrl_action action = CA_NONE;
  int argument = 0;
  bool needs_connection = false;  // Ctrl+digit popups act only while connected
};

// The shortcut of Ctrl(+Shift)+key; CA_NONE when the key has none (the key
// then continues as an ordinary key).
pelk_ctrl_shortcut ctrl_shortcut(int key, bool shift);

// The alias that F1..F12 send ("f01", "sf03", "cf12"); false when the key is
// not an F-key or is left to the system (Alt without Ctrl/Meta).
bool fkey_alias(int key, bool ctrl, bool shift, bool alt, bool meta, char* out, size_t out_size);

// Whole wheel notches: adds rotation to total and returns +1 when a notch
// backwards (scroll back) was completed, -1 for forwards, 0 otherwise.
int wheel_notch_step(int* total, int rotation, int delta);

// Everything the decision needs to know about the moment of the key press.
struct pelk_key_event {
  int key = PK_NONE;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
};

struct pelk_key_context {
  bool keypad_walking = true;
  bool cmd_pushthrough = false;
  bool locking_scrollback = false;
  bool connected = false;
  bool password_mode = false;  // echo is off: the line holds a password
  bool main_following = true;
  bool channel_following = true;
  long cursor = 0;
  long length = 0;
  bool has_selection = false;
  bool whole_text_selected = false;
};

// Auto-repeat detection state kept between key events.
struct pelk_key_repeat {
  bool key_held = false;
  int last_key = -1;
  bool last_ctrl = false;
  bool had_last = false;

  void key_up() { key_held = false; }
};

enum pelk_key_decision_kind : int {
  KD_DEFAULT = 0,      // let the control process it
  KD_CONSUME,          // swallow it, nothing else
  KD_WALK,             // command: keypad movement (echo 1)
  KD_CURSOR_TO_START,  // drop the selection, cursor at 0
  KD_PUSHTHROUGH_UP,   // cursor at end, history up twice
  KD_CTRL,             // shortcut: run it
  KD_SUBMIT,           // Enter: follow output if needed, then submit
  KD_ESCAPE_FOLLOW_MAIN,
  KD_ESCAPE_FOLLOW_CHANNEL,
  KD_ESCAPE_CLEAR,
  KD_HISTORY_UP,
  KD_HISTORY_DOWN,
  KD_PAGE_UP,
  KD_PAGE_DOWN,
  KD_FKEY,  // command: alias (echo 0), then follow output
};

struct pelk_key_decision {
  pelk_key_decision_kind kind = KD_DEFAULT;
  const char* command = nullptr;  // KD_WALK
  char alias[8] = {0};            // KD_FKEY
  pelk_ctrl_shortcut shortcut;    // KD_CTRL
  bool follow_main = false;       // follow the main display first
};

// Whether the line just sent stays in the input, selected, so that Enter
// repeats it and typing replaces it; a password never stays.
bool submit_keeps_line(bool connected, bool cmd_pushthrough, bool password_mode);

// Runs the key-down rules in their order and updates repeat.
pelk_key_decision decide_key_down(const pelk_key_event& event, const pelk_key_context& context,
                                  pelk_key_repeat* repeat);
