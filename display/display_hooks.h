// What the scrollback windows need from the main window and the character
// settings, as plain function pointers the application sets at start-up.
// Unset hooks give the defaults noted beside them, so the displays also
// work alone (tests, tools).
#pragma once

struct pelk_display_hooks {
  // Moves the keyboard focus to the input line; 0 when it declines.
  int (*transfer_focus_main)() = nullptr;  // unset: declines
  // Repaints the status bar (its lock symbol follows the scroll lock).
  void (*repaint_status_bar)() = nullptr;
  // Character settings.
  int (*compact_mode)() = nullptr;           // unset: 0
  int (*mw_scrollbar_enable)() = nullptr;    // unset: 1
  int (*automap_size)() = nullptr;           // unset: 11
  int (*automap_display)() = nullptr;        // unset: 1
  int (*group_status_display)() = nullptr;   // unset: 1
  int (*url_hotlinking)() = nullptr;         // unset: 1
  // Main window state.
  int (*is_connected)() = nullptr;   // unset: 0
  int (*group_is_empty)() = nullptr;  // unset: 1
  // Hands a clicked link to the browser opener; unset, links are not
  // opened and a click on one is an ordinary selection.
  void (*open_url)(const char* url) = nullptr;
};

// The hooks of the process; set once by the application before the
// displays are created.
extern pelk_display_hooks display_hooks;

int display_hook_value(int (*hook)(), int fallback);
