// The main frame's popup windows and channel window: the server's popups
// with their buttons, the "&Popups" menu, the text target of
// "append"/"divert" and the popups' saved places; the tabbed channel
// window. It is the panels' host (pelk_panel_host) for the function keys
// too.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/display_target.h"
#include "panels/bar_host.h"

class wxFrame;
class KxConfig;
class pelk_channel_window;
class pelk_frame_host;
class pelk_game_session;
class pelk_popup_manager;
class pelk_text_target;
struct pelk_frame_windows;
struct pelk_layout;
struct pelk_layout_panels;

class pelk_popup_panels : public pelk_panel_host {
 public:
  pelk_popup_panels(wxFrame& frame, KxConfig& config, pelk_game_session& session,
                    const pelk_frame_windows& windows, pelk_display_target& main_target);

  // The popup manager (its buttons are the frame's children) and the
  // channel window, hidden; the "window_create" tag.
  void create();
  // Before the frame's members go.
  void destroy();
  void fill_layout_panels(pelk_layout_panels* panels) const;
  void apply_layout(const pelk_layout& layout);
  // The main text font, and the buttons again with the current fonts and
  // themes.
  void apply_text_font();
  void rebuild_buttons();
  // The connection ended: popups saved and closed, channels removed.
  void disconnected();
  void flash_buttons();
  // Ctrl+number: the popup of that place, while connected.
  void toggle_popup_by_index(int index);
  // A "&Popups" entry (ids 94..109, 111); false for other ids.
  bool on_popup_menu(int id);
  // Into the character settings (the five-minute save and the exit).
  void save_positions();

  // --- the protocol's popup displays and channel window ----------------------------
  pelk_text_target* find_popup_display(const char* name);
  void channel_divert(const char* name);
  void channel_clear_divert();
  void channel_display_socket_data(const char* text, int length);
  void channel_flush_displays();
  void channel_clear_channels();
  bool channel_following();
  void channel_follow_output();
  void channel_clear_selection();

  // --- pelk_panel_host ------------------------------------------------------------
  bool panel_connected() override;
  bool panel_button_tooltips() override;
  void panel_command(const char* text, int echo) override;
  void panel_return_focus() override;
  int popup_menu_add(const std::string& label) override;
  void popup_menu_check(int id, bool checked) override;
  void popup_menu_reset() override;
  void popup_display_closing(pelk_ansi_display_core* display) override;
  single_popup_window popup_geometry(const std::string& name) override;
  void store_popup_geometry(const single_popup_window& record) override;

  pelk_popup_manager* popup_manager() const { return popup_manager_; }
  pelk_channel_window* channel_window() const { return channel_window_; }

 private:
  wxFrame& frame_;
  KxConfig& config_;
  pelk_game_session& session_;
  const pelk_frame_windows& windows_;
  pelk_display_target& main_target_;
  pelk_popup_manager* popup_manager_ = nullptr;
  pelk_channel_window* channel_window_ = nullptr;
  // Each popup display's own text target, so that the session can tell
  // one popup from another when "divert"/"append" move between them.
  std::map<const pelk_ansi_display_core*, std::unique_ptr<pelk_display_target>> popup_targets_;
  int popup_menu_count_ = 0;
};
