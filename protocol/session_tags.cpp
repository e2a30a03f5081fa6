// The tags the protocol handles itself: login, directions, events, text
// redirection into popup displays and the channel divert flags. Panels add
// theirs through dispatcher().
#include <cstring>

#include "protocol/game_session.h"
#include "support/debug_log.h"
#include "support/fixed_text.h"
#include "support/strings.h"

void pelk_game_session::register_builtin_tags() {
  // In the order of the tag table; tags of panels owned elsewhere ("map",
  // "walkfail", "areaname", "sound", "bclear", "window_create", the
  // numbered buttons) are registered by those panels.
  dispatcher_.register_tag("login",
                           [this](const char*, const char* data, int) { tag_login(data); });
  dispatcher_.register_tag("dirs", [this](const char*, const char* data, int) { tag_dirs(data); });
  dispatcher_.register_tag("combat",
                           [this](const char*, const char*, int) { host_.set_automap_combat(1); });
  dispatcher_.register_tag("ncombat", [this](const char*, const char*, int) {
    host_.set_automap_combat(0);
    host_.update_enemy("");
  });
  dispatcher_.register_tag(
      "enemyhp", [this](const char*, const char* data, int) { host_.update_enemy(data); });
  dispatcher_.register_tag(
      "group", [this](const char*, const char* data, int) { host_.update_group(data); });
  dispatcher_.register_tag(
      "xpp", [this](const char*, const char* data, int) { host_.update_experience(data); });
  dispatcher_.register_tag("event",
                           [this](const char*, const char* data, int) { tag_event(data); });
  dispatcher_.register_tag(
      "hp", [this](const char*, const char* data, int) { host_.update_vitals(data); });
  auto redirect = [this](const char* name, const char* data, int) { tag_redirect(name, data); };
  dispatcher_.register_tag("append", redirect);
  dispatcher_.register_tag("unappend", redirect);
  dispatcher_.register_tag("chdiv", [this](const char*, const char* data, int) {
    host_.channel_divert(data);
    channel_divert_ = 1;
  });
  dispatcher_.register_tag("chudiv", [this](const char*, const char*, int) {
    host_.channel_clear_divert();
    channel_divert_ = 0;
  });
  dispatcher_.register_tag("divert", redirect);
  dispatcher_.register_tag("undivert", redirect);
  dispatcher_.register_tag(
      "config", [this](const char*, const char* data, int) { config_cmd_process(data); });
  dispatcher_.register_tag("skystate",
                           [this](const char*, const char* data, int) { host_.update_sky(data); });
  dispatcher_.register_tag("icons",
                           [this](const char*, const char* data, int) { host_.set_icons(data); });
}

void pelk_game_session::process_tagged_data(const char* name, const char* data, int length) {
  dispatcher_.dispatch(name, data, length);
}

void pelk_game_session::tag_login(const char* data) {
  if (data[0]) {
    // The player name is the first line of the data.
    char name[pelk_fixed_text::capacity];
    size_t n = strcspn(data, "\n");
    if (n > sizeof(name) - 1) n = sizeof(name) - 1;
    memcpy(name, data, n);
    name[n] = 0;
    pelk_fixed_text title;
    title.append("Vornhold - Player ");
    title.append(name);
    host_.set_title(title.c_str());
    host_.on_login_character(name);
  }
  login_state_ = LOGIN_PLAYING;
  host_.select_history_set(2);
  host_.on_login_panels();
  host_.set_password_mode(0);
  host_.relayout();
  status_report_pending_ = 1;
}

void pelk_game_session::tag_dirs(const char* data) {
  if (word_equals(data, "on")) {
    dirs_.buttons_enabled = 1;
    host_.set_direction_buttons_enabled(1);
  } else if (word_equals(data, "off")) {
    dirs_.buttons_enabled = 0;
    host_.set_direction_buttons_enabled(0);
  } else if (debug_level >= 2) {
    debug_log("Warning in pelk_mw::process_tagged_data(), bad dirs string '%s'.\n", data);
  }

  const char* exits = next_arg(data);
  if (!exits || !exits[0] || !exits[1]) return;
  int c1 = static_cast<unsigned char>(exits[0]);
  int c2 = static_cast<unsigned char>(exits[1]);
  // Each character carries five bits, 'A' (65) to '`' (96) for 0 to 31.
  if (c1 < 'A' || c1 > '`' || c2 < 'A' || c2 > '`') {
    if (debug_level >= 2)
      debug_log("Warning in pelk_mw::process_tagged_data(), bad dirs string '%s'.\n", data);
    return;
  }
  dirs_.exits = (c1 - 'A') * 32 + (c2 - 'A');
  host_.set_exits(dirs_.exits);
}

void pelk_game_session::tag_event(const char* data) {
  if (word_equals(data, "colorflash")) {
    if (host_.get_setting(KX_SET_COLORFLASH_ENABLE)) {
      const char* arguments = next_arg(data);
      current_text_target().parse_colorflash(arguments ? arguments : "");
    }
    return;
  }
  if (strcmp(data, "kxpong") == 0) {
    // Only the answer to the ping in flight counts: a reply before the
    // first ping, a second reply, or one from an earlier connection would
    // show a made-up round trip.
    if (!ping_outstanding_) return;
    ping_outstanding_ = 0;
    int64_t ms = (clock_us_() - ping_sent_time_) / 1000;
    host_.show_ping(ms);
  } else if (strcmp(data, "newcreate") == 0) {
    login_state_ = LOGIN_CREATING;
  } else if (strcmp(data, "logoff") == 0) {
    login_state_ = LOGIN_LOGGING_OFF;
  } else if (debug_level >= 2) {
    debug_log("Warning in pelk_mw::process_tagged_data(), got unhandled event '%s'.\n", data);
  }
}

void pelk_game_session::show_no_popup_message() {
  pelk_text_target& main = host_.main_display();
  main.reset_colors();
  main.add_text("\n");
  main.add_text("Sorry, no popup window by that name has been defined.\n");
  main.add_text("\n");
  main.refresh();
}

void pelk_game_session::leave_target() {
  // A display diverted into is suspended; it must not stay so once the
  // text goes elsewhere.
  if (target_ && target_suspended_) target_->resume_updates();
  target_ = nullptr;
  target_suspended_ = 0;
}

void pelk_game_session::tag_redirect(const char* name, const char* data) {
  if (strcmp(name, "append") == 0 || strcmp(name, "divert") == 0) {
    pelk_text_target* popup = host_.find_popup_display(data);
    if (!popup) {
      leave_target();
      show_no_popup_message();
      return;
    }
    const bool divert = name[0] == 'd';
    if (popup != target_) leave_target();
    if (divert) {
      // A divert replaces what the popup showed.
      popup->suspend_updates();
      popup->clear();
    }
    target_ = popup;
    target_suspended_ |= divert ? 1 : 0;
    return;
  }

  // Nothing redirected: nothing to end.
  if (!target_) return;
  pelk_text_target& target = *target_;
  target.refresh();
  if (strcmp(name, "unappend") == 0) {
    target.scroll_to_end();
    leave_target();
  } else {
    saved_scroll_position_ = target.get_thumb_position();
    target.resume_updates();
    target.restore_position(saved_scroll_position_);
    target_suspended_ = 0;
    target_ = nullptr;
  }
}
