// The main frame's button bars: the direction pad, the hint buttons and the
// function keys; their creation and tags, their rectangles, and what they do
// when a connection starts, logs in and ends.
#pragma once

class wxWindow;
class pelk_direction_buttons;
class pelk_fkey_manager;
class pelk_game_session;
class pelk_hint_buttons;
class pelk_panel_host;
struct pelk_layout;
struct pelk_layout_panels;

class pelk_button_panels {
 public:
  // panel_host: what the function keys and the command buttons reach.
  pelk_button_panels(wxWindow& frame, pelk_game_session& session, pelk_panel_host& panel_host);

  // Direction buttons, hint buttons (with the offline hints), function keys;
  // the command buttons' handler and the "bf", "b" and "bclear" tags.
  void create();
  // Before the frame's members go (the buttons are the frame's children).
  void destroy();
  void fill_layout_panels(pelk_layout_panels* panels) const;
  void apply_layout(const pelk_layout& layout);
  void rebuild_buttons();

  // --- the connection --------------------------------------------------------------
  void connect_started();
  void login();
  void connection_ended();
  void disconnected();
  void set_direction_buttons_enabled(int on);
  void set_exits(int exits);
  void flash_hints();

  pelk_direction_buttons* direction_buttons() const { return direction_buttons_; }
  pelk_hint_buttons* hint_buttons() const { return hint_buttons_; }
  pelk_fkey_manager* fkey_manager() const { return fkey_manager_; }

 private:
  wxWindow& frame_;
  pelk_game_session& session_;
  pelk_panel_host& panel_host_;
  // In their construction order; null until created.
  pelk_direction_buttons* direction_buttons_ = nullptr;
  pelk_hint_buttons* hint_buttons_ = nullptr;
  pelk_fkey_manager* fkey_manager_ = nullptr;
};
