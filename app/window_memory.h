// A top-level window's place as the player left it: follows the window's
// moves and sizes while it is shown and not maximised (so a maximised or
// minimised window still remembers where it goes back to), and puts a
// saved place back, checked against the screens present now.
#pragma once

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "config/system_config.h"

class pelk_window_memory {
 public:
  // The window may go before this object (a child frame closed for good).
  // with_size: the client size is the player's too (not for a window that
  // sizes itself to its content).
  pelk_window_memory(wxTopLevelWindow& window, bool with_size);
  ~pelk_window_memory();
  pelk_window_memory(const pelk_window_memory&) = delete;
  pelk_window_memory& operator=(const pelk_window_memory&) = delete;

  // Before the window is first shown.
  void restore(const kx_window_record& saved);
  // What to save now.
  kx_window_record record();

 private:
  void on_move(wxMoveEvent& event);
  void on_size(wxSizeEvent& event);
  // Takes the window's place when it is one to go back to.
  void note();

  wxWeakRef<wxTopLevelWindow> window_;
  const bool with_size_;
  kx_window_record record_;
};
