// The window-free half of the tabbed channel window: the sorted channel
// list with its two pages, the current tab, the channel receiving diverted
// chat, unread marks, and where every tab and display goes.
//
// The window supplies one view per channel (its tab button and its text
// display) and a view of its own chrome (the placeholder tab and display,
// the page button). The logic calls a view only when what it shows changes,
// so a flood of chat or a relayout to the same area costs no redraws.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panels/rect.h"

// A tab's look, as image-button states: up = selected, down = unread,
// disabled = idle.
enum pelk_channel_tab_state {
  PELK_TAB_SELECTED = 0,
  PELK_TAB_UNREAD = 1,
  PELK_TAB_IDLE = 2,
};

class pelk_channel_view {
 public:
  virtual ~pelk_channel_view() = default;
  virtual void show_tab(bool shown) = 0;
  virtual void show_display(bool shown) = 0;
  virtual void place_tab(const pelk_rect& r) = 0;
  virtual void place_display(const pelk_rect& r) = 0;
  // Sets the tab and its page box to a pelk_channel_tab_state.
  virtual void set_tab_state(int state) = 0;
  // Server text (ANSI escapes included) appended to the display.
  virtual void append_text(const char* text, int length) = 0;
  virtual void clear_text() = 0;
  // Repaint if text arrived since the last flush.
  virtual void flush() {}
};

class pelk_channel_window_view {
 public:
  virtual ~pelk_channel_window_view() = default;
  // A hidden tab and display for a new channel.
  virtual std::unique_ptr<pelk_channel_view> create_channel(const std::string& name,
                                                            bool is_all) = 0;
  virtual void show_placeholder(bool shown) = 0;
  virtual void place_placeholder(const pelk_rect& tab, const pelk_rect& display) = 0;
  virtual void show_page_button(bool shown) = 0;
  virtual void place_page_button(const pelk_rect& r) = 0;
  virtual void set_page_button_down(bool down) = 0;
  // The probe text "123456789012345678" measured in the button font.
  virtual void measure_probe(int* width, int* height) = 0;
};

// Tab geometry of an area (pure arithmetic, see pelk_channel_logic::layout).
struct pelk_channel_tab_layout {
  int tab_width = 1;   // e
  int tab_height = 1;  // t
  int tab_y = 0;
  int first_tab_x = 0;
  int tab_step = 3;  // e + 2
  pelk_rect page_button;
  pelk_rect display;
};
pelk_channel_tab_layout pelk_compute_channel_tabs(int x, int y, int w, int h, int probe_width,
                                                  int probe_height, int tabs_on_page);

class pelk_channel_logic {
 public:
  static constexpr int max_name = 39;
  static constexpr const char* all_name = "(all)";
  // Channels, "(all)" among them: each holds a tab, a display and its
  // scrollback, so a server must not name them without end.
  static constexpr size_t max_channels = 64;

  struct channel {
    std::string name;
    int page = 0;
    bool unread = false;
    bool selected = false;
    std::unique_ptr<pelk_channel_view> view;
    // What the view shows now (the calls that got there).
    int shown_state = -1;
    int tab_shown = -1;
    int display_shown = -1;
    pelk_rect tab_rect{-1, -1, -1, -1};
    pelk_rect display_rect{-1, -1, -1, -1};
  };

  explicit pelk_channel_logic(pelk_channel_window_view& view) : view_(view) {}
  pelk_channel_logic(const pelk_channel_logic&) = delete;
  pelk_channel_logic& operator=(const pelk_channel_logic&) = delete;

  // "chdiv": creates "(all)" first if needed, then the named channel, which
  // receives the following text. A new name past max_channels diverts to
  // "(all)" alone (logged once until clear_channels).
  void divert_channel(const char* name);
  // "chudiv": false (logged) when no divert was open.
  bool clear_divert_channel();
  // Text while diverting: to the divert channel and to "(all)" (once when
  // they are the same), unread marks on tabs not shown. False (logged, text
  // not taken) without a divert or "(all)" channel.
  bool display_socket_data(const char* text, int length);
  void clear_channels();
  void clear_channel_text();
  void flush_displays();

  channel* find_or_create_channel(const char* name, bool is_all);
  channel* find(const char* name) const;

  // The container's operations: the area and the visible flag.
  void layout(int x, int y, int width, int height);
  void relayout() { layout(x_, y_, width_, height_); }
  void apply_visibility(bool shown);

  // Mouse presses.
  void click_tab(channel* c);
  void click_page_box(channel* c);
  void flip_page();

  channel* current() const { return current_; }
  channel* divert() const { return divert_; }
  channel* all() const { return all_; }
  int page() const { return page_; }
  size_t size() const { return channels_.size(); }
  const std::vector<std::unique_ptr<channel>>& channels() const { return channels_; }
  const pelk_channel_tab_layout& tabs() const { return tabs_; }

 private:
  std::vector<std::unique_ptr<channel>>::const_iterator lower_bound(const char* key,
                                                                    size_t length) const;
  void reselect();
  void set_unread(channel& c, bool unread);
  void set_selected(channel& c, bool selected);
  void update_state(channel& c);
  int count_on_page(int page) const;

  pelk_channel_window_view& view_;
  std::vector<std::unique_ptr<channel>> channels_;  // ascending by name
  channel* current_ = nullptr;
  channel* other_current_ = nullptr;
  channel* divert_ = nullptr;
  channel* all_ = nullptr;
  int page_ = 0;
  bool visible_ = false;
  int x_ = 0, y_ = 0, width_ = 10, height_ = 10;
  pelk_channel_tab_layout tabs_;
  // What the chrome shows now.
  int placeholder_shown_ = -1;
  int page_button_shown_ = -1;
  bool refusal_logged_ = false;
};
