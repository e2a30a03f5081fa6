// The tabbed channel window: a tab button and an ANSI text display per chat
// channel, all children of the main frame, above the main display. The
// channel list, pages, unread marks and geometry are pelk_channel_logic's
// (panels/channel_core.h); this class gives it real tabs and displays.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/ansi_display.h"
#include "panels/buttons.h"
#include "panels/channel_core.h"
#include "panels/transparent_window.h"

class pelk_channel_button;

// The page button, and the small page box inside each tab.
class pelk_channel_paging_button : public pelk_button {
 public:
  // on_press runs on a left-button press, in every state.
  pelk_channel_paging_button(wxWindow* parent, std::function<void()> on_press);
  void rebuild_images() override;

 private:
  void on_mouse(wxMouseEvent& event);
  std::function<void()> on_press_;
};

class pelk_channel_button : public pelk_button {
 public:
  // on_tab: a press on the tab; on_box: a press on its page box (null: the
  // tab has none, as the placeholder).
  pelk_channel_button(wxWindow* parent, const char* label, std::function<void()> on_tab,
                      std::function<void()> on_box);
  void rebuild_images() override;
  void resize_internal(bool size_changed) override;
  // Tab and page box take a pelk_channel_tab_state.
  void set_look(int state);
  pelk_channel_paging_button* page_box() const { return page_box_; }

 private:
  void on_mouse(wxMouseEvent& event);
  std::function<void()> on_tab_;
  pelk_channel_paging_button* page_box_ = nullptr;
};

// A channel's scrollback, framed so that its tab seems joined to it.
class pelk_channel_display : public pelk_ansi_display {
 public:
  pelk_channel_display(wxWindow* parent, pelk_display_host& host, const wxString& name,
                       pelk_channel_button* tab);
  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  pelk_channel_button* tab() const { return tab_; }

 private:
  pelk_channel_button* tab_;
};

class pelk_channel_window : public pelk_transparent_window, private pelk_channel_window_view {
 public:
  // displays is the host of the channel displays (display/display_host.h);
  // it must outlive the window.
  pelk_channel_window(wxWindow* parent, pelk_display_host& displays);
  ~pelk_channel_window() override;

  void divert_channel(const char* name) { logic_.divert_channel(name); }
  void clear_divert_channel() { logic_.clear_divert_channel(); }
  // False when no channel takes the text (it is then the caller's to show).
  bool display_socket_data(const char* text, int length) {
    return logic_.display_socket_data(text, length);
  }
  void clear_channels() { logic_.clear_channels(); }
  void clear_channel_text() { logic_.clear_channel_text(); }
  void flush_displays() { logic_.flush_displays(); }
  void set_font(pelk_font& font);

  // Follow mode of the shown display (the placeholder without channels).
  bool is_following() const;
  void set_following(bool follow);
  void clear_selection();

  void apply_visibility(bool shown) override { logic_.apply_visibility(shown); }
  void layout() override { logic_.layout(x_, y_, width_, height_); }
  void rebuild_buttons() override;

  pelk_channel_logic& logic() { return logic_; }
  pelk_channel_display* current_display() const;
  // The tab and display of a channel (tests), null when there is none.
  pelk_channel_button* tab_of(const char* name) const;
  pelk_channel_display* display_of(const char* name) const;
  pelk_channel_button* placeholder_tab() const { return placeholder_tab_; }
  pelk_ansi_display* placeholder_display() const { return placeholder_display_; }
  pelk_channel_paging_button* page_button() const { return page_button_; }

 private:
  class view;

  // pelk_channel_window_view
  std::unique_ptr<pelk_channel_view> create_channel(const std::string& name, bool is_all) override;
  void show_placeholder(bool shown) override;
  void place_placeholder(const pelk_rect& tab, const pelk_rect& display) override;
  void show_page_button(bool shown) override;
  void place_page_button(const pelk_rect& r) override;
  void set_page_button_down(bool down) override;
  void measure_probe(int* width, int* height) override;

  pelk_channel_button* placeholder_tab_ = nullptr;
  pelk_ansi_display* placeholder_display_ = nullptr;
  pelk_channel_paging_button* page_button_ = nullptr;
  pelk_display_host& displays_;
  pelk_channel_logic logic_;
};
