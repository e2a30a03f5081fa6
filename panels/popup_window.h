// Popup windows the server defines at run time ("window_create"): a tool
// frame with its own text display, a toggle button in the popup bar and an
// entry in the "&Popups" menu. Opening one tells the server
// ("kxlwindow open NAME") and sends the window's command; the server's text
// reaches it through "divert"/"append". Positions are kept per character.
#pragma once

#include <wx/frame.h>

#include <string>

#include "panels/bar_host.h"
#include "panels/buttons.h"
#include "panels/popup_core.h"
#include "panels/transparent_window.h"

class pelk_ansi_display;
class pelk_display_host;
class pelk_font;
class pelk_popup_window;

// The top-level frame base: window name "pelk frame " + title.
class pelk_frame : public wxFrame {
 public:
  pelk_frame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
             const wxSize& size, long style);
};

class pelk_popup_manager;

class pelk_popup_button : public pelk_button {
 public:
  pelk_popup_button(wxWindow* parent, pelk_popup_manager& manager, const std::string& name);
  ~pelk_popup_button() override;

  // Open or close the window, telling the server.
  void toggle_state();
  // The window is going away.
  void unlink_window(pelk_popup_window* window);
  pelk_popup_window* target() const { return target_; }
  void set_target(pelk_popup_window* window) { target_ = window; }
  const std::string& name() const { return name_; }
  int menu_id() const { return menu_id_; }
  void set_menu_id(int id) { menu_id_ = id; }

 private:
  void on_click(wxCommandEvent& event);

  pelk_popup_manager& manager_;
  std::string name_;
  pelk_popup_window* target_ = nullptr;
  int menu_id_ = 0;
};

class pelk_popup_window : public pelk_frame {
 public:
  // host is handed to the window's display and must outlive it.
  pelk_popup_window(wxWindow* parent, const pelk_popup_definition& definition,
                    pelk_display_host& host);
  ~pelk_popup_window() override;

  pelk_ansi_display* display() const { return display_; }
  const std::string& command() const { return command_; }
  // The size the server asked for, in characters.
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  pelk_popup_button* controller() const { return controller_; }
  void set_controller(pelk_popup_button* button) { controller_ = button; }
  bool Show(bool show = true) override;
  // A hidden popup takes no part in the toolkit's idle processing: with
  // dozens made by the server, walking each window's handlers on every idle
  // event kept a share of a core busy for windows nobody sees.
  bool SendIdleEvents(wxIdleEvent& event) override;
  // Where the window goes (its frame's top-left corner, decorations
  // included): the last place it was moved to or the player moved it to.
  // Moved there again whenever it is shown, since a window manager may
  // place a new window as it likes and the position reads 0, 0 until it has.
  const wxPoint& place() const { return place_; }

 private:
  void on_close(wxCloseEvent& event);
  void on_move(wxMoveEvent& event);
  void DoSetSize(int x, int y, int width, int height, int flags) override;
  void on_size(wxSizeEvent& event);
  void on_iconize(wxIconizeEvent& event);

  pelk_ansi_display* display_ = nullptr;
  std::string command_;
  int columns_ = 1;
  int rows_ = 1;
  pelk_popup_button* controller_ = nullptr;
  wxPoint place_;
};

class pelk_popup_manager : public pelk_transparent_window {
 public:
  // displays is the host of every popup's text display
  // (display/display_host.h); both must outlive the popups.
  pelk_popup_manager(wxWindow* parent, pelk_panel_host& host, pelk_display_host& displays);
  ~pelk_popup_manager() override;

  // "window_create": false (logged) for a malformed record or past
  // pelk_popup_list::max_popups (logged once until destroy_all); a name
  // that exists already is ignored.
  bool create_window(const char* payload);
  pelk_ansi_display* find_display(const char* name) const;
  // Ctrl+1..9 and Ctrl+0: n counts bar popups newest first, then the
  // menu-only ones.
  void toggle_popup_by_index(int n);
  // A "&Popups" entry; false when the id belongs to no popup.
  bool toggle_popup_by_menu_id(int id);
  // "&Reset Window Positions".
  void reset_positions();
  void save_positions();
  // Saves, then removes every popup, its button, window and menu entry.
  void destroy_all();
  void set_font(pelk_font& font);
  void flash_buttons();
  // The click tick of the popup buttons, those made later too.
  void set_click_sound(const pelk_click_sound& sound);

  void apply_visibility(bool shown) override;
  void layout() override;
  void rebuild_buttons() override;

  pelk_popup_button* find_button(const std::string& name) const;
  size_t count() const { return list_.size(); }
  pelk_panel_host& host() { return host_; }
  // The display's size as the start-up code measures it, for position
  // checks (640 by 480 when the system reports none).
  static void display_size(wxWindow* near, int* width, int* height);

 private:
  friend class pelk_popup_button;
  pelk_popup_button* button_of(const pelk_popup_list::entry* e) const;
  void store_position(pelk_popup_button* button, int x, int y, int width, int height);
  // The client size for the server's size in characters.
  void apply_default_size(pelk_popup_window* window, int columns, int rows);

  pelk_panel_host& host_;
  pelk_display_host& displays_;
  pelk_click_sound click_sound_;
  pelk_popup_list list_;
  // Buttons by the list's keys (1, 2, ...).
  std::vector<pelk_popup_button*> buttons_;
  bool refusal_logged_ = false;
};
