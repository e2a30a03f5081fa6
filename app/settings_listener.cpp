// What a changed setting asks of the main frame, handed to its controllers.
#include "app/settings_listener.h"

#include "app/automap_controller.h"
#include "app/background_logo.h"
#include "app/display_target.h"
#include "app/fonts_themes.h"
#include "app/frame_host.h"
#include "app/main_display.h"
#include "app/status_panels.h"
#include "audio/audio_output.h"
#include "protocol/game_session.h"

// Only stores the references and calls none of the objects. The window table is read at the time
// of each call, so it may be filled in after construction.
pelk_settings_listener::pelk_settings_listener(
    pelk_frame_host& host, pelk_game_session& session, const pelk_frame_windows& windows,
    pelk_display_target& main_target, pelk_status_panels& status, pelk_automap_controller& automap,
    pelk_fonts_themes& fonts, pelk_background_logo& background)
    : host_(host),
      session_(session),
      windows_(windows),
      main_target_(main_target),
      status_(status),
      automap_(automap),
      fonts_(fonts),
      background_(background) {}

void pelk_settings_listener::set_menu_check(int menu_id, bool checked) {
  host_.set_menu_check(menu_id, checked);
}
void pelk_settings_listener::enable_menu(int menu_id, bool enabled) {
  host_.enable_menu(menu_id, enabled);
}

// Layout comes before the refresh, so that the repaint shows the new rectangles and not the old
// ones.
void pelk_settings_listener::relayout() {
  host_.layout_windows();
  host_.refresh_frame();
}

void pelk_settings_listener::repaint() { host_.refresh_frame(); }

void pelk_settings_listener::status_report_pending() { session_.set_status_report_pending(); }

// The order matters: pelk_status_panels::apply_layout() gives the group display a rectangle only
// when its placement is the column, so the placement for the new mode has to be settled before the
// windows are laid out. The refresh comes last and paints the result.
void pelk_settings_listener::apply_layout_mode() {
  automap_.place();
  status_.place_group_display();
  background_.rebuild(false);
  host_.layout_windows();
  host_.refresh_frame();
}

void pelk_settings_listener::apply_themes(bool force_background) {
  fonts_.apply_themes(force_background);
}
void pelk_settings_listener::apply_text_font() { fonts_.apply_text_font(); }
void pelk_settings_listener::apply_button_font() { fonts_.apply_button_font(); }

void pelk_settings_listener::apply_fonts(const char* font, int font_size, const char* button_font,
                                         int button_font_size) {
  fonts_.apply_fonts(font, font_size, button_font, button_font_size);
}

bool pelk_settings_listener::is_connected() { return session_.is_connected(); }

void pelk_settings_listener::show_status_bar(bool shown) { status_.show_status_bar(shown); }
void pelk_settings_listener::show_sky_bar(bool shown) { status_.show_sky_bar(shown); }
void pelk_settings_listener::set_vitals_bars(bool hp, bool exp, bool enemy) {
  status_.set_vitals_bars(hp, exp, enemy);
}
void pelk_settings_listener::show_vitals_display(bool shown) { status_.show_vitals_display(shown); }
void pelk_settings_listener::hide_group_display() { status_.hide_group_display(); }

// Showing or hiding the scrollbar is followed by follow_output(), the same call that the status
// bar's follow handler makes.
void pelk_settings_listener::set_main_scrollbar(bool shown) {
  pelk_main_display_set_scrollbar_shown(windows_.main_display, shown);
  main_target_.follow_output();
}

void pelk_settings_listener::set_automap_size(int size) { automap_.set_automap_size(size); }

// Neither flag is read here. The automap is placed before it is shown, so it does not appear first
// at its former place.
void pelk_settings_listener::show_automap(bool, bool) {
  automap_.place();
  automap_.show();
}

// Returns 1 when the device opened and 0 when it did not; the caller needs the 0 to take the sound
// settings back.
int pelk_settings_listener::start_audio() {
  // The leading :: picks the global function. Without it the name would find this member, which
  // would call itself without end.
  if (::start_audio()) return 1;
  // Sounds switch themselves off again; without this line only the debug
  // log would say why.
  session_.start_client_message();
  // Text for the scrollback goes between start_client_message() and the refresh of the main
  // target, as in pelk_speech_controller::message().
  session_.show_text("No sound device could be opened; sounds are off.\n");
  main_target_.refresh();
  return 0;
}
// Qualified for the same reason as in start_audio().
void pelk_settings_listener::stop_audio() { ::stop_audio(); }
