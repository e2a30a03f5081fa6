// The main frame's fonts and themes: the settings' fonts handed to the glyph
// fonts, the main text font to the scrollback, the input line and the text
// panels, the button font to the button rows, Bigger/Smaller Font, and a
// theme change redrawn everywhere.
#pragma once

class KxConfig;
class wxWindow;
class pelk_font_dialog;
class pelk_automap_controller;
class pelk_background_logo;
class pelk_button_panels;
class pelk_display_target;
class pelk_frame_host;
class pelk_popup_panels;
class pelk_status_panels;
struct pelk_frame_windows;

class pelk_fonts_themes {
 public:
  pelk_fonts_themes(KxConfig& config, pelk_frame_host& host, const pelk_frame_windows& windows,
                    pelk_display_target& main_target, pelk_status_panels& status,
                    pelk_button_panels& buttons, pelk_popup_panels& popups,
                    pelk_automap_controller& automap, pelk_background_logo& background);

  // Sets the global main font and the glyph fonts from the settings (the
  // button font is button_font_size + 2); only a real change of the main
  // font rewraps the scrollback.
  void apply_fonts(const char* font, int font_size, const char* button_font, int button_font_size);
  // The main text font to the map, the main display, the input line, the
  // channel window and the popups.
  void apply_text_font();
  void apply_button_font();
  void apply_themes(bool force_background);
  // One point, within what loading a character file accepts.
  void font_bigger();
  void font_smaller();
  // Change Font / Change Button Font: a chooser beside the game (not
  // modal), owned by owner; OK applies.
  void show_font_dialog(wxWindow& owner, bool button_font);

 private:
  void rebuild_panel_buttons();

  KxConfig& config_;
  pelk_frame_host& host_;
  const pelk_frame_windows& windows_;
  pelk_display_target& main_target_;
  pelk_status_panels& status_;
  pelk_button_panels& buttons_;
  pelk_popup_panels& popups_;
  pelk_automap_controller& automap_;
  pelk_background_logo& background_;
  pelk_font_dialog* font_dialog_ = nullptr;
  pelk_font_dialog* button_font_dialog_ = nullptr;
};
