// Scrollback search in the main frame: the find bar docked under the main
// display (between it and the input line), opened by Ctrl+F on the input
// line and File > "Find in Scrollback...", and the popups' own bars (Ctrl+F
// in a popup window). The search itself is the display library's
// (display/find_bar.h, display/text_search.h).
#pragma once

#include <map>
#include <memory>

#include "display/find_bar.h"
#include "panels/rect.h"

class wxWindow;
class pelk_ansi_display;
class pelk_ansi_display_core;
class pelk_display_target;
class pelk_frame_host;
class pelk_popup_panels;
struct pelk_frame_windows;

class pelk_find_controller : public pelk_find_bar_host {
 public:
  pelk_find_controller(wxWindow& frame, pelk_frame_host& host, const pelk_frame_windows& windows,
                       pelk_display_target& main_target, pelk_popup_panels& popups);
  ~pelk_find_controller() override;

  // The main bar, hidden, as a child of the frame; the watch on presses
  // and on Ctrl+F in popups. destroy() ends the watch and destroys the
  // bars (before the frame's members and its windows go).
  void create();
  void destroy();
  // Opens the bar for the display the player is reading: the channel
  // window's current display after a press in it, else the main display.
  void open();
  void open_for(pelk_ansi_display_core* display);
  // A press of the mouse landed in window (the frame's children report
  // theirs): the channel window counts as where the player reads.
  void pressed_in(wxWindow* window);
  // Ctrl+F with the keyboard in window: when that is a popup, its own bar
  // opens and true comes back.
  bool popup_ctrl_f(wxWindow* window);
  // Takes the bar's height off the bottom of the main display's rectangle
  // while the bar is open, and places the bar there.
  void place(pelk_rect* main);
  pelk_find_bar* bar() const { return bar_; }

  // --- pelk_find_bar_host -------------------------------------------------------
  void find_bar_layout() override;
  void find_bar_closed() override;

 private:
  class watcher;
  class popup_bar;
  pelk_ansi_display_core* channel_display() const;

  wxWindow& frame_;
  pelk_frame_host& host_;
  const pelk_frame_windows& windows_;
  pelk_display_target& main_target_;
  pelk_popup_panels& popups_;
  pelk_find_bar* bar_ = nullptr;
  bool channel_chosen_ = false;
  std::unique_ptr<watcher> watcher_;
  // Each popup's bar host, by the bar (it goes when the bar is destroyed).
  std::map<wxWindow*, std::unique_ptr<popup_bar>> popup_bars_;
};
