// The main frame's fonts and themes.
#include "app/fonts_themes.h"

#include <wx/wx.h>

#include "app/automap_controller.h"
#include "app/background_logo.h"
#include "app/button_panels.h"
#include "app/dialogs.h"
#include "app/display_target.h"
#include "app/font_dialog.h"
#include "app/frame_host.h"
#include "app/main_display.h"
#include "app/popup_panels.h"
#include "app/status_panels.h"
#include "config/kx_config.h"
#include "config/wx_fonts.h"
#include "input/input_window.h"
#include "panels/font.h"
#include "panels/themes.h"

namespace {

// Sizes stay inside what loading a character file accepts (font 3..150):
// a size past it would be reset at the next start.
constexpr int max_font_size = 150;

}  // namespace

// Only references are kept, so everything passed in must outlive this object. The frame fills in
// windows after building them, which is why its pointers are read at each use and not copied here.
pelk_fonts_themes::pelk_fonts_themes(KxConfig& config, pelk_frame_host& host,
                                     const pelk_frame_windows& windows,
                                     pelk_display_target& main_target, pelk_status_panels& status,
                                     pelk_button_panels& buttons, pelk_popup_panels& popups,
                                     pelk_automap_controller& automap,
                                     pelk_background_logo& background)
    : config_(config),
      host_(host),
      windows_(windows),
      main_target_(main_target),
      status_(status),
      buttons_(buttons),
      popups_(popups),
      automap_(automap),
      background_(background) {}

void pelk_fonts_themes::rebuild_panel_buttons() {
  buttons_.rebuild_buttons();
  popups_.rebuild_buttons();
}

// The shared font takes the new size before apply_text_font hands it out. From 149 the size
// becomes 150; from 150 the sum is 151 and the call returns with the setting and the font
// unchanged.
void pelk_fonts_themes::font_bigger() {
  KxConfig& c = config_;
  const int size = c.get_font_size() + 1;
  if (size > max_font_size) return;
  c.set_font_size(size);
  if (pelk_main_font) pelk_main_font->set_point_size(size);
  main_target_.follow_output();
  apply_text_font();
}

// The mirror of font_bigger: 4 becomes 3, and at 3 nothing happens.
void pelk_fonts_themes::font_smaller() {
  KxConfig& c = config_;
  int size = c.get_font_size() - 1;
  if (size < 3) return;
  c.set_font_size(size);
  if (pelk_main_font) pelk_main_font->set_point_size(size);
  main_target_.follow_output();
  apply_text_font();
}

// Takes settings in and writes none back. A size below 3 leaves that font alone, and a null or
// empty name means any face will do, so only the size is compared.
void pelk_fonts_themes::apply_fonts(const char* font, int font_size, const char* button_font,
                                    int button_font_size) {
  // Handing out the main font rewraps the whole scrollback, so it happens
  // only when the font really changes (a login usually keeps it).
  wxFont chosen;
  bool main_changed = false;
  if (pelk_main_font && font_size >= 3) {
    const bool same = pelk_main_font->GetPointSize() == font_size &&
                      (!font || !*font || kx_font_description(*pelk_main_font) == font);
    if (!same) {
      // A description that gives no font still lets the size through: the present face is kept at
      // the new size.
      if (font && kx_font_from_description(font, font_size, chosen))
        pelk_main_font->assign_font(chosen);
      else pelk_main_font->set_point_size(font_size);
      main_changed = true;
    }
  }
  // The small font stands for the pair in the comparison, since the button font is derived from
  // it.
  if (button_font_size >= 3 && pelk_small_font && pelk_button_font) {
    const bool same =
        pelk_small_font->GetPointSize() == button_font_size &&
        (!button_font || !*button_font || kx_font_description(*pelk_small_font) == button_font);
    if (!same) {
      // The button font is the small label font two points bigger.
      if (button_font && kx_font_from_description(button_font, button_font_size, chosen)) {
        pelk_small_font->assign_font(chosen);
        // chosen is reused for the second font, so the small one must be assigned before the size
        // is raised. A setting of 9 gives labels of 9 and buttons of 11.
        chosen.SetPointSize(button_font_size + 2);
        pelk_button_font->assign_font(chosen);
      } else {
        pelk_small_font->set_point_size(button_font_size);
        pelk_button_font->set_point_size(button_font_size + 2);
      }
    }
  }
  // The redraws below run even when no font changed, and come after both fonts are set so that
  // they draw with the new ones.
  if (main_changed) apply_text_font();
  status_.redraw();
  automap_.request_repaint();  // its title uses the button font
  rebuild_panel_buttons();
}

// Hands pelk_main_font to each window that shows text; whoever calls has already changed that
// font. The input line is used without a check, so the frame must have built its windows before
// this is called.
void pelk_fonts_themes::apply_text_font() {
  if (!pelk_main_font) return;
  automap_.set_fonts();
  pelk_main_display_set_font(windows_.main_display, *pelk_main_font);
  windows_.input->line_edit().set_input_font(*pelk_main_font);
  popups_.apply_text_font();
}

void pelk_fonts_themes::apply_button_font() {
  // The small label font and the button font: the status panels redraw
  // with them, the button rows and the channel window rebuild their
  // buttons, the automap's title band uses the button font.
  status_.redraw();
  // The buttons are rebuilt before the layout pass, so that it places the new ones, and the frame
  // is repainted last.
  rebuild_panel_buttons();
  automap_.request_repaint();
  host_.layout_windows();
  host_.refresh_frame();
}

// The theme is switched first, so that the rebuilding and redrawing after it work with the new
// one. Without force_background, the background is not rebuilt from here.
void pelk_fonts_themes::apply_themes(bool force_background) {
  switch_themes(config_.get_current_theme(), config_.get_current_background_theme());
  if (force_background) background_.rebuild(true);
  rebuild_panel_buttons();
  automap_.request_repaint();
  status_.redraw();
  host_.layout_windows();
  host_.refresh_frame();
}

void pelk_fonts_themes::show_font_dialog(wxWindow& owner, bool button_font) {
  // A reference to the pointer lets one body serve both choosers. Each is created on first use,
  // then kept and shown again, with owner as its parent.
  pelk_font_dialog*& dialog = button_font ? button_font_dialog_ : font_dialog_;
  if (!dialog)
    dialog = new pelk_font_dialog(&owner, button_font ? "Change Button Font" : "Change Font",
                                  !button_font);
  // The button chooser starts from the small font, because the button size setting holds that size
  // and not the one two points larger.
  pelk_font* preset = button_font ? pelk_small_font : pelk_main_font;
  if (!preset) return;
  // Runs on OK, long after this function has returned, so it captures the controller and looks the
  // shared fonts up again. The controller must still exist as long as the dialog can be used.
  dialog->preset(*preset, [this, button_font](const wxFont& chosen) {
    const int size = chosen.GetPointSize();
    if (!button_font) {
      if (!pelk_main_font) return;
      pelk_main_font->assign_font(chosen);
      config_.set_main_font(kx_font_description(chosen).c_str(), size);
      main_target_.follow_output();
      apply_text_font();
    } else {
      if (!pelk_small_font || !pelk_button_font) return;
      pelk_small_font->assign_font(chosen);
      wxFont bigger = chosen;
      bigger.SetPointSize(size + 2);
      pelk_button_font->assign_font(bigger);
      // Stores the size chosen, not the raised one: for 10 the buttons get 12 and the setting 10,
      // to which apply_fonts adds its own two points at the next load.
      config_.set_button_font(kx_font_description(chosen).c_str(), size);
      apply_button_font();
    }
    host_.layout_windows();
    host_.refresh_frame();
  });
  pelk_show_dialog(&owner, dialog);
}
