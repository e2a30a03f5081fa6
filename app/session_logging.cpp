/*
 * Ties the session log to the frame. attach() puts log_ on the main display's line tap, from where
 * the lines go to it directly; sync() hands it the settings and the character, from tick() and
 * after a command that changes them. finish() undoes attach() and must run while the display still
 * exists. attached_ keeps sync() and tick() idle outside that span.
 */
#include "app/session_logging.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/display_target.h"
#include "app/logfile_urls.h"
#include "config/kx_config.h"
#include "protocol/game_session.h"
#include "support/config_directory.h"
#include "support/strings.h"

namespace {

// A file address for the desktop's opener: everything but the unreserved
// bytes and '/' escaped.
std::string file_url(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += (char)c;
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

}  // namespace

pelk_session_logging::pelk_session_logging(KxConfig& config, pelk_game_session& session,
                                           pelk_display_target& main_target,
                                           pelk_logfile_urls& links, int limit_mb)
    : config_(config),
      session_(session),
      main_target_(main_target),
      links_(links),
      log_(*this, clock_) {
  // Megabytes to bytes, widened before the shift because 2048 would already overflow an int. Zero
  // or less means 1024, which gives 1073741824 bytes.
  log_.set_limit((int64_t)(limit_mb > 0 ? limit_mb : 1024) << 20);
}

std::string pelk_session_logging::folder() const {
  const char* dir = get_config_directory();
  // Empty when there is no configuration directory; open_folder() tests for that.
  return dir && *dir ? std::string(dir) + "/logs" : std::string();
}

void pelk_session_logging::attach() {
  pelk_ansi_display_core* display = main_target_.display();
  if (!display || attached_) return;
  // If the tap refuses, attached_ stays false, sync() does nothing and a later attach() tries
  // again. The folder is set before sync(), so the log has it when configure() may switch logging
  // on.
  attached_ = display->line_tap().add_listener(&log_);
  log_.set_folder(folder());
  sync();
}

void pelk_session_logging::finish() {
  pelk_ansi_display_core* display = main_target_.display();
  if (!attached_ || !display) return;
  // The unfinished line has not come through the tap as a line, so it is fetched and handed over
  // before the listener goes.
  const pelk_shown_line pending = display->line_tap().pending();
  log_.finish(&pending);
  display->line_tap().remove_listener(&log_);
  attached_ = false;
}

// The character's own folder once logged in; "unknown" before.
void pelk_session_logging::sync() {
  if (!attached_) return;
  const bool playing = session_.login_state() == pelk_game_session::LOGIN_PLAYING;
  log_.configure(config_.get_log_sessions() != 0, config_.get_log_format(),
                 playing ? config_.get_name() : nullptr);
}

void pelk_session_logging::tick() {
  if (!attached_) return;
  sync();
  // Compared with the state of the last tick, so one drop asks for one write.
  const bool connected = session_.is_connected();
  if (was_connected_ && !connected) log_.send();  // never waits on the disk
  was_connected_ = connected;
  log_.tick();
}

void pelk_session_logging::log_message(const char* text) {
  // Printed through deferred_print, whereas show() writes to the session at once. A null text
  // counts as empty.
  links_.deferred_print(("\n" + std::string(text ? text : "") + "\n").c_str());
}

void pelk_session_logging::show(const char* text, const char* path) {
  session_.start_client_message();
  session_.show_text("\n");
  session_.show_text(text);
  if (path) session_.show_text(path);
  session_.show_text("\n");
  main_target_.refresh();
}

void pelk_session_logging::show_state() {
  if (!config_.get_log_sessions()) show("Session logging is off.");
  else if (log_.active()) show("Session logging is on: ", log_.path().c_str());
  else show("Session logging is on, but stopped after an error (\"//log on\" tries again).");
}

int pelk_session_logging::run_command(const char* text) {
  if (!word_equals(text, "//log")) return 0;
  const char* arg = next_arg(text);
  if (!arg) {
    show_state();
  } else if (word_equals(arg, "on")) {
    config_.set_log_sessions(1);
    // The retry comes before sync(), and the state is shown last so that it tells how this attempt
    // went.
    log_.retry();
    sync();
    show_state();
  } else if (word_equals(arg, "off")) {
    config_.set_log_sessions(0);
    sync();
    show_state();
  } else if (word_equals(arg, "html") || word_equals(arg, "text")) {
    config_.set_log_format(word_equals(arg, "html") ? 1 : 0);
    sync();
    if (config_.get_log_sessions()) show_state();
    else
      show(word_equals(arg, "html") ? "Session logs will be written as HTML."
                                    : "Session logs will be written as plain text.");
  } else {
    show("Usage: //log [on|off|html|text]");
  }
  return 1;
}

void pelk_session_logging::open_folder() {
  const std::string dir = folder();
  // A folder that exists already is fine, hence EEXIST. mkdir makes one level, so the
  // configuration directory must be there; 0700 gives access to the owner alone.
  if (dir.empty() || (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)) {
    show("The log folder cannot be made: ", dir.empty() ? "no configuration folder" : dir.c_str());
    return;
  }
  links_.launch_web_page(file_url(dir).c_str(), ("Opened the log folder " + dir + ".").c_str());
}
