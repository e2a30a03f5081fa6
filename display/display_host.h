// What the scrollback windows ask of the program around them, handed to
// each display by whoever creates it. Every call has a harmless default, so
// a display given the plain classes works alone (tests, tools): links are
// not opened, focus stays, the settings read their defaults.
#pragma once

// Clicked links: the text buffer's part.
class pelk_link_opener {
 public:
  virtual ~pelk_link_opener() = default;
  // Whether a left press on a link opens it (URL linking is on and there
  // is a browser opener); when not, the press is an ordinary selection.
  virtual bool opens_links() const { return false; }
  // Hands the link to the browser opener.
  virtual void open_url(const char* url) { (void)url; }
};

// A text display and its text control.
class pelk_display_host : public pelk_link_opener {
 public:
  // Moves the keyboard focus to the input line; false when it declines.
  virtual bool transfer_focus_main() { return false; }
  // Repaints the status bar (its lock symbol follows the scroll lock).
  virtual void repaint_status_bar() {}
  // The character setting compact_mode: glyph metrics of the text.
  virtual int compact_mode() const { return 0; }
};

// What the main scrollback's own layout reads: its scrollbar setting and
// the rules for the docked automap and group overlays.
class pelk_main_window_host {
 public:
  virtual ~pelk_main_window_host() = default;
  // Character settings.
  virtual int mw_scrollbar_enable() const { return 1; }
  virtual int automap_size() const { return 11; }
  virtual int automap_display() const { return 1; }
  virtual int group_status_display() const { return 1; }
  // "Split Scrollback": scrolling back splits the display.
  virtual int split_scrollback() const { return 0; }
  // Main window state.
  virtual bool is_connected() const { return false; }
  virtual bool group_is_empty() const { return true; }
};
