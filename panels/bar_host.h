// What the button bars, the channel window and the popup windows need from
// the main window. The main window implements it; the panels hold this
// interface and no other pointer to their owner.
#pragma once

#include <string>

#include "config/char_config.h"

class pelk_ansi_display_core;

class pelk_panel_host {
 public:
  virtual ~pelk_panel_host() = default;

  virtual bool panel_connected() = 0;
  // Whether a button whose label is cut shows it whole in a tooltip.
  virtual bool panel_button_tooltips() { return false; }
  // The command processor (echo 1 as if typed, 0 for generated lines).
  virtual void panel_command(const char* text, int echo) = 0;
  // Keyboard back to the input line; the main display follows new text.
  virtual void panel_return_focus() = 0;

  // "&Popups" menu: a checkable item at the top; its id, or 0 when the menu
  // is full (the popup then works through its button only).
  virtual int popup_menu_add(const std::string& label) = 0;
  virtual void popup_menu_check(int id, bool checked) = 0;
  // Back to the single disabled "Not Connected" item.
  virtual void popup_menu_reset() = 0;
  // A popup display is about to go: server text must stop going there.
  virtual void popup_display_closing(pelk_ansi_display_core* display) = 0;
  // The current character's saved place of a popup (defaults when none).
  virtual single_popup_window popup_geometry(const std::string& name) = 0;
  virtual void store_popup_geometry(const single_popup_window& record) = 0;
};
