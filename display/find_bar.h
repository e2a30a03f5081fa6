// The find bar: a strip under a text display with a text field, "Older"
// and "Newer" buttons, the match counter and a "Match case" box. It runs a
// pelk_text_search (display/text_search.h) over the display it is opened
// for, in bounded steps on a timer so that typing never blocks a frame,
// scroll-locks the display on the current match and has the painter mark
// the matches. It never touches the clipboard or the selection.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <memory>

class pelk_ansi_display_core;
class pelk_text_search;
class wxButton;
class wxCheckBox;
class wxKeyEvent;
class wxStaticText;
class wxTextCtrl;
class wxWindowDestroyEvent;

// What the bar asks of whoever places it.
class pelk_find_bar_host {
 public:
  virtual ~pelk_find_bar_host() = default;
  // The bar was shown or hidden: make room for it, or give it back.
  virtual void find_bar_layout() = 0;
  // The bar closed (Escape): the keyboard goes back where it belongs.
  virtual void find_bar_closed() = 0;
};

class pelk_find_bar : public wxPanel {
 public:
  // Bytes one step scans, and the longest a burst of steps runs before
  // it waits for the next tick.
  static constexpr size_t step_bytes = 256 * 1024;
  static constexpr int burst_ms = 4;
  static constexpr int tick_ms = 20;

  pelk_find_bar(wxWindow* parent, pelk_find_bar_host& host, const wxString& name);
  // Asks nothing of the host any more (it may be gone).
  ~pelk_find_bar() override;

  // Shows the bar for display (the search starts over when it is another
  // display) and gives its field the keyboard, all of its text selected.
  void open(pelk_ansi_display_core* display);
  // Hides the bar, drops the marks and puts the display back to following.
  void close();
  // The display went away (a popup closed, a channel removed).
  void forget(pelk_ansi_display_core* display);
  bool is_open() const { return IsShown(); }
  pelk_ansi_display_core* target() const { return display_; }
  // Height the bar wants.
  int bar_height() const;

  // Moving through the matches (the buttons and their keys).
  void show_older();
  void show_newer();

  wxTextCtrl* field() const { return field_; }
  wxStaticText* counter() const { return counter_; }
  wxCheckBox* match_case() const { return case_; }
  const pelk_text_search* search() const { return search_.get(); }

 private:
  void restart();
  // Steps until the work is done or burst_ms passed; shows what changed.
  void run();
  void update();
  void on_text(wxCommandEvent& event);
  void on_key(wxKeyEvent& event);
  void on_timer(wxTimerEvent& event);
  // The display's window is being destroyed: let go of it untouched.
  void on_target_destroyed(wxWindowDestroyEvent& event);

  pelk_find_bar_host& host_;
  pelk_ansi_display_core* display_ = nullptr;
  wxWindow* display_window_ = nullptr;
  std::unique_ptr<pelk_text_search> search_;
  wxTextCtrl* field_;
  wxButton* older_;
  wxButton* newer_;
  wxStaticText* counter_;
  wxCheckBox* case_;
  wxTimer timer_;
  long long shown_move_ = -1;
};
