// The main frame's button bars (direction pad, hint buttons, function
// keys): their creation and tags, their rectangles, and what they do when a
// connection starts, logs in and ends.
#include "app/button_panels.h"

#include <wx/wx.h>

#include "app/core/layout_input.h"
#include "audio/mixer.h"
#include "panels/bar_host.h"
#include "panels/button_bars.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"

pelk_button_panels::pelk_button_panels(wxWindow& frame, pelk_game_session& session,
                                       pelk_panel_host& panel_host)
    : frame_(frame), session_(session), panel_host_(panel_host) {}

void pelk_button_panels::create() {
  // The construction order of the frame: direction buttons, hint buttons,
  // function keys (then the popups and the channel window).
  direction_buttons_ = new pelk_direction_buttons(&frame_);
  hint_buttons_ = new pelk_hint_buttons(&frame_);
  fkey_manager_ = new pelk_fkey_manager(&frame_, panel_host_);
  hint_buttons_->set_offline_hints();

  // Command buttons carry the server's hint commands: a server must not
  // run the client's own "//" commands (a debug log to a path of its
  // choosing, quitting).
  const pelk_command_handler run_command = [this](const char* command) {
    if (pelk_is_client_command(command)) {
      if (debug_level >= 1)
        debug_log(
            "Warning in pelk_command_button::on_click(), refusing client command '%s' from the server.\n",
            command);
    } else {
      session_.process_command_line(command, 1);
    }
    panel_host_.panel_return_focus();
  };
  direction_buttons_->set_command_handler(run_command);
  hint_buttons_->set_command_handler(run_command);
  hint_buttons_->set_tooltip_setting([this] { return panel_host_.panel_button_tooltips(); });
  // Every panel button clicks.
  direction_buttons_->set_click_sound(pelk_play_noise_tick);
  hint_buttons_->set_click_sound(pelk_play_noise_tick);
  fkey_manager_->set_click_sound(pelk_play_noise_tick);

  pelk_tag_dispatcher& d = session_.dispatcher();
  d.register_numbered("bf", [this](const char* name, const char* data, int) {
    fkey_manager_->setup_button(name, data);
  });
  d.register_numbered("b", [this](const char* name, const char* data, int) {
    hint_buttons_->setup_button(name, data);
  });
  d.register_tag("bclear", [this](const char*, const char*, int) { hint_buttons_->clear_hints(); });
}

void pelk_button_panels::destroy() {
  delete direction_buttons_;
  delete hint_buttons_;
  delete fkey_manager_;
  direction_buttons_ = nullptr;
  hint_buttons_ = nullptr;
  fkey_manager_ = nullptr;
}

void pelk_button_panels::fill_layout_panels(pelk_layout_panels* p) const {
  p->direction_buttons = direction_buttons_ != nullptr;
  p->hint_buttons = hint_buttons_ != nullptr;
  p->fkey_buttons = fkey_manager_ != nullptr;
}

void pelk_button_panels::apply_layout(const pelk_layout& l) {
  if (direction_buttons_) {
    direction_buttons_->set_visible(l.direction_visible);
    if (l.direction_visible)
      direction_buttons_->set_area(l.direction.x, l.direction.y, l.direction.width,
                                   l.direction.height);
  }
  if (hint_buttons_) {
    hint_buttons_->set_visible(l.hint_visible);
    if (l.hint_visible) hint_buttons_->set_area(l.hint.x, l.hint.y, l.hint.width, l.hint.height);
  }
  if (fkey_manager_) {
    fkey_manager_->set_visible(l.fkey_visible);
    if (l.fkey_visible) fkey_manager_->set_area(l.fkey.x, l.fkey.y, l.fkey.width, l.fkey.height);
  }
}

void pelk_button_panels::rebuild_buttons() {
  if (hint_buttons_) hint_buttons_->rebuild_buttons();
  if (direction_buttons_) direction_buttons_->rebuild_buttons();
  if (fkey_manager_) fkey_manager_->rebuild_buttons();
}

// --- the connection ---------------------------------------------------------------

void pelk_button_panels::connect_started() {
  if (hint_buttons_) hint_buttons_->clear_hints();
}

void pelk_button_panels::login() {
  if (fkey_manager_) fkey_manager_->set_active(true);
}

void pelk_button_panels::connection_ended() {
  if (fkey_manager_) fkey_manager_->set_active(false);
}

void pelk_button_panels::disconnected() {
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
}

void pelk_button_panels::set_direction_buttons_enabled(int on) {
  if (!direction_buttons_) return;
  if (on) direction_buttons_->enable_all();
  else direction_buttons_->disable_all();
}

void pelk_button_panels::set_exits(int exits) {
  if (direction_buttons_) direction_buttons_->set_exits(exits);
}

void pelk_button_panels::flash_hints() {
  if (hint_buttons_) hint_buttons_->flash_all();
}
