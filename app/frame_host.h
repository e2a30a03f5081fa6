// What the main frame's controllers ask of the frame that owns them: its
// layout pass and repaint, its menu bar, the focus rule, the title and the
// orderly shutdown; and the frame's own windows. Each controller gets these
// by constructor and holds no other pointer to the frame.
#pragma once

class wxWindow;
class pelk_input_window;

class pelk_frame_host {
 public:
  virtual ~pelk_frame_host() = default;

  // Lays the panels out again; refresh_frame() repaints the whole frame.
  virtual void layout_windows() = 0;
  virtual void refresh_frame() = 0;
  virtual void set_menu_check(int menu_id, bool checked) = 0;
  virtual void enable_menu(int menu_id, bool enabled) = 0;
  // A window of the frame hands the keyboard back to the input line. 1 when
  // the focus moved, 0 otherwise.
  virtual int transfer_focus_main(wxWindow* window) = 0;
  virtual void set_frame_title(const char* title) = 0;
  // After the character record switched: the check marks and the palette
  // follow it.
  virtual void character_switched() = 0;
  // Starts the exit countdown.
  virtual void system_shutdown_handler() = 0;
  // Opens the find bar over the scrollback the player reads.
  virtual void find_in_scrollback() {}
};

// The input line and the main display: the frame builds them first and
// fills these in; null before.
struct pelk_frame_windows {
  pelk_input_window* input = nullptr;
  wxWindow* main_display = nullptr;
};
