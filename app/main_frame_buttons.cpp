// The main frame's button bars (direction pad, hint buttons, function
// keys) and channel window: their creation and tags, their rectangles, and
// what they do when a connection starts, logs in and ends.
#include <wx/wx.h>

#include "app/core/layout.h"
#include "app/main_display.h"
#include "app/main_frame.h"
#include "audio/mixer.h"
#include "config/kx_config.h"
#include "input/input_window.h"
#include "panels/automap_renderer.h"
#include "panels/button_bars.h"
#include "panels/channel_window.h"
#include "panels/font.h"
#include "panels/popup_window.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"

void pelk_mw::create_button_panels() {
  // The construction order of the frame: direction buttons, hint buttons,
  // function keys, popups, channel window.
  direction_buttons_ = new pelk_direction_buttons(this);
  hint_buttons_ = new pelk_hint_buttons(this);
  fkey_manager_ = new pelk_fkey_manager(this, *this);
  popup_manager_ = new pelk_popup_manager(this, *this, pelk_main_display_host(main_window_));
  channel_window_ = new pelk_channel_window(this, pelk_main_display_host(main_window_));
  channel_window_->set_visible(false);
  hint_buttons_->set_offline_hints();

  // Command buttons carry the server's hint commands: a server must not
  // run the client's own "//" commands (a debug log to a path of its
  // choosing, quitting).
  const pelk_command_handler run_command = [this](const char* command) {
    if (pelk_is_client_command(command)) {
      if (debug_level >= 1)
        debug_log("Warning in pelk_command_button::on_click(), refusing client command '%s' from the server.\n",
                  command);
    } else {
      process_command_line(command, 1);
    }
    panel_return_focus();
  };
  direction_buttons_->set_command_handler(run_command);
  hint_buttons_->set_command_handler(run_command);
  // Every panel button clicks.
  direction_buttons_->set_click_sound(pelk_play_noise_tick);
  hint_buttons_->set_click_sound(pelk_play_noise_tick);
  fkey_manager_->set_click_sound(pelk_play_noise_tick);
  popup_manager_->set_click_sound(pelk_play_noise_tick);

  pelk_tag_dispatcher& d = session_->dispatcher();
  d.register_numbered("bf", [this](const char* name, const char* data, int) {
    fkey_manager_->setup_button(name, data);
  });
  d.register_numbered("b", [this](const char* name, const char* data, int) {
    hint_buttons_->setup_button(name, data);
  });
  d.register_tag("bclear", [this](const char*, const char*, int) { hint_buttons_->clear_hints(); });
  d.register_tag("window_create", [this](const char*, const char* data, int) {
    popup_manager_->create_window(data);
  });
}

void pelk_mw::apply_button_layout(const pelk_layout& l) {
  if (direction_buttons_) {
    direction_buttons_->set_visible(l.direction_visible);
    if (l.direction_visible)
      direction_buttons_->set_area(l.direction.x, l.direction.y, l.direction.width, l.direction.height);
  }
  if (hint_buttons_) {
    hint_buttons_->set_visible(l.hint_visible);
    if (l.hint_visible) hint_buttons_->set_area(l.hint.x, l.hint.y, l.hint.width, l.hint.height);
  }
  if (fkey_manager_) {
    fkey_manager_->set_visible(l.fkey_visible);
    if (l.fkey_visible) fkey_manager_->set_area(l.fkey.x, l.fkey.y, l.fkey.width, l.fkey.height);
  }
  if (popup_manager_) {
    popup_manager_->set_visible(l.popup_visible);
    if (l.popup_visible) popup_manager_->set_area(l.popup.x, l.popup.y, l.popup.width, l.popup.height);
  }
  if (channel_window_) {
    if (l.channel_visible)
      channel_window_->set_area(l.channel.x, l.channel.y, l.channel.width, l.channel.height);
    channel_window_->set_visible(l.channel_visible);
  }
}

void pelk_mw::apply_panel_text_font() {
  if (!pelk_main_font) return;
  if (channel_window_) channel_window_->set_font(*pelk_main_font);
  if (popup_manager_) popup_manager_->set_font(*pelk_main_font);
}

void pelk_mw::rebuild_panel_buttons() {
  if (hint_buttons_) hint_buttons_->rebuild_buttons();
  if (direction_buttons_) direction_buttons_->rebuild_buttons();
  if (fkey_manager_) fkey_manager_->rebuild_buttons();
  if (popup_manager_) popup_manager_->rebuild_buttons();
  if (channel_window_) channel_window_->rebuild_buttons();
}

void pelk_mw::panel_return_focus() {
  if (input_) input_->line_edit().SetFocus();
  main_follow_output();
}

// --- the connection ---------------------------------------------------------------

void pelk_mw::on_connect_started() {
  if (hint_buttons_) hint_buttons_->clear_hints();
}

void pelk_mw::buttons_login() {
  if (fkey_manager_) fkey_manager_->set_active(true);
}

void pelk_mw::buttons_connection_ended() {
  if (fkey_manager_) fkey_manager_->set_active(false);
}

void pelk_mw::buttons_disconnected() {
  // Disabled and dark, so a click at the next name prompt cannot send a
  // direction as the character's name.
  if (direction_buttons_) {
    direction_buttons_->disable_all();
    direction_buttons_->set_exits(0);
  }
  if (hint_buttons_) {
    hint_buttons_->clear_hints();
    hint_buttons_->set_offline_hints();
  }
  if (popup_manager_) popup_manager_->destroy_all();
  if (channel_window_) channel_window_->clear_channel_text();
}

void pelk_mw::set_direction_buttons_enabled(int on) {
  if (!direction_buttons_) return;
  if (on) direction_buttons_->enable_all();
  else direction_buttons_->disable_all();
}

// The room's exits light the direction pad and the map's hover arrows.
void pelk_mw::set_exits(int exits) {
  if (direction_buttons_) direction_buttons_->set_exits(exits);
  if (automap_display_) automap_display_->set_exits(exits);
}

// --- the channel window -------------------------------------------------------------

void pelk_mw::channel_divert(const char* name) {
  if (channel_window_) channel_window_->divert_channel(name);
}

void pelk_mw::channel_clear_divert() {
  if (channel_window_) channel_window_->clear_divert_channel();
}

void pelk_mw::channel_display_socket_data(const char* text, int length) {
  if (channel_window_ && channel_window_->display_socket_data(text, length)) return;
  // No channel took it (cleared meanwhile): when the main display would not
  // show it anyway, it does now rather than the text vanishing.
  const KxConfig& c = kx_config();
  if (c.get_channel_window_enable() && !c.get_channel_window_dupe()) main_target_.display_ansi_text(text, length);
}

void pelk_mw::channel_flush_displays() {
  if (channel_window_) channel_window_->flush_displays();
}

void pelk_mw::channel_clear_channels() {
  if (channel_window_) channel_window_->clear_channels();
}

bool pelk_mw::channel_following() { return !channel_window_ || channel_window_->is_following(); }

void pelk_mw::channel_follow_output() {
  if (channel_window_) channel_window_->set_following(true);
}

void pelk_mw::channel_clear_selection() {
  if (channel_window_) channel_window_->clear_selection();
}
