// The main scrollback window as the main frame creates and places it. The
// frame talks to the display's toolkit-free core for text and scrolling;
// these few calls are the window side.
#pragma once

#include <string>

class wxWindow;
class pelk_font;
class pelk_ansi_display_core;
class pelk_display_host;
class pelk_embedded_window;

// Creates the main display as a child of parent; *core receives its
// interpreter and scrolling core (owned by the window).
wxWindow* create_main_display(wxWindow* parent, pelk_ansi_display_core** core);
// What the frame's text displays ask of it (focus to the input line, the
// status bar, the settings, the browser opener), for the popup windows and
// the channel window too. It lives as long as the main display, which the
// frame's children outlive.
pelk_display_host& pelk_main_display_host(wxWindow* display);
void pelk_main_display_set_dimensions(wxWindow* display, int x, int y, int width, int height);
void pelk_main_display_set_font(wxWindow* display, pelk_font& font);
void pelk_main_display_set_scrollbar_shown(wxWindow* display, bool shown);
// Overlays (the docked automap and the group display in the "Embedded"
// layout) are children of this window, which the display places in its
// top-right corner.
wxWindow* pelk_main_display_overlay_parent(wxWindow* display);
void pelk_main_display_set_automap_overlay(wxWindow* display, pelk_embedded_window* overlay);
void pelk_main_display_set_group_overlay(wxWindow* display, pelk_embedded_window* overlay);
// Places the overlays again after one of them showed, hid or changed size.
void pelk_main_display_place_overlays(wxWindow* display);
// The frame flash of the server's "main_window flash" command.
void pelk_main_display_flash_frame(wxWindow* display);

// The clipboard as the scrollback uses it (text in the program's
// character set).
bool pelk_main_display_get_clipboard(std::string* text);
bool pelk_main_display_set_clipboard(const std::string& text);
// The X11 primary selection (what a middle click pastes).
bool pelk_main_display_get_primary_selection(std::string* text);
