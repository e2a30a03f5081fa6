/*
 * Routes the player's input and the server's text through one pelk_automation object and keeps
 * that object in step with a file per character. Typed lines are expanded and handed to the
 * session, while server text enters the trigger stage and returns through stage_show or
 * stage_hidden. stage_active() must be asked before text is passed in, since it updates the
 * active_ flag that the flush and drop calls rely on. Changes return through automation_changed(),
 * which saves them and refreshes the editor.
 */
#include "app/automation_controller.h"

#include <sys/stat.h>
#include <wx/window.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/automation_dialog.h"
#include "config/char_config.h"
#include "input/automation/automation_file.h"
#include "protocol/game_session.h"
#include "support/config_directory.h"
#include "support/debug_log.h"

pelk_automation_controller::pelk_automation_controller(pelk_game_session& session,
                                                       pelk_protocol_host& protocol,
                                                       pelk_display_target& main_target)
    : session_(session), protocol_(protocol), main_(main_target) {}

void pelk_automation_controller::show_message(const std::string& text) {
  session_.start_client_message();
  session_.show_text(text.c_str());
  main_.refresh();
}

// When the expansion fails, nothing is sent and the reason is shown instead. Otherwise the
// resulting commands go to the session one by one, in order, each with the caller's echo.
void pelk_automation_controller::typed_line(const char* text, int echo) {
  // A password is never split or aliased; without automation the line goes
  // on exactly as before.
  if (!text || protocol_.is_password_mode() || !automation_.shapes_typing()) {
    session_.process_command_line(text, echo);
    return;
  }
  std::vector<std::string> commands;
  std::string message;
  if (!automation_.typed_line(text, &commands, &message)) {
    show_message(message);
    return;
  }
  for (const std::string& c : commands) session_.process_command_line(c.c_str(), echo);
}

void pelk_automation_controller::after_read() {
  // Refreshes only when the flush reports that it put something out.
  if (active_ && stage_.flush()) main_.refresh();
}

// Returns 0 for text that is not an automation command, leaving it to others in the chain, and 1
// once the reply has been shown.
int pelk_automation_controller::run_command(const char* text) {
  std::string reply;
  if (!automation_.run_command(text, &reply)) return 0;
  show_message(reply);
  return 1;
}

// --- what triggers do ---------------------------------------------------------------

void pelk_automation_controller::automation_command(const std::string& line, bool client_command) {
  // Lines a trigger sends while the connection is down would be read as the
  // disconnected commands ("quit"...): only "//" commands run then.
  if (!client_command && !session_.is_connected()) return;
  session_.process_command_line(line.c_str(), 1);
}

void pelk_automation_controller::automation_sound(const std::string& name) {
  // The same path as the server's "sound" records (the setting decides).
  session_.process_tagged_data("sound", name.c_str(), (int)name.size());
}

void pelk_automation_controller::automation_message(const std::string& text) { show_message(text); }

void pelk_automation_controller::automation_speak(const std::string& text) {
  if (speaker_) speaker_(text);
}

// loading_ holds back the save while a refused file's contents are being cleared; the editor is
// refreshed either way.
void pelk_automation_controller::automation_changed() {
  if (!loading_) save();
  if (dialog_) dialog_->refresh_lists();
}

void pelk_automation_controller::show_dialog(wxWindow* parent) {
  // The parent counts only on the first call; later calls reuse the same dialog, which its Close
  // button merely hides.
  if (!dialog_) dialog_ = new pelk_automation_dialog(parent, *this);
  dialog_->refresh_lists();
  dialog_->Show();
  dialog_->Raise();
  dialog_->focus_alias_name();
}

// --- the stage in front of the main display ------------------------------------------

void pelk_automation_controller::stage_show(const char* text, int length) {
  main_.show_stream_text(text, length);
}

void pelk_automation_controller::stage_hidden(const char* text, int length) {
  // Without a display there is no line tap to tell, and the hidden text is simply dropped.
  if (pelk_ansi_display_core* d = main_.display()) d->line_tap().report_hidden(text, length);
}

bool pelk_automation_controller::stage_active() {
  const bool active = automation_.judges_lines();
  // active_ still holds the previous answer, so the work below happens only on a switch. Turning
  // off flushes, so that text the stage was holding still reaches the display.
  if (active != active_) {
    // Text went by unjudged (or will): the stage starts or ends cleanly.
    if (active) stage_.resync();
    else stage_.flush();
    active_ = active;
  }
  return active;
}

void pelk_automation_controller::stage_text(const char* text, int length) {
  stage_.text(text, length);
}

void pelk_automation_controller::stage_flush() {
  if (active_) stage_.flush();
}

void pelk_automation_controller::stage_drop() {
  if (active_) stage_.drop();
}

// --- the file -------------------------------------------------------------------------

void pelk_automation_controller::character_switched(const char* name) {
  load_character(name);
  if (dialog_) dialog_->refresh_lists();
}

void pelk_automation_controller::load_character(const char* name) {
  const char* dir = get_config_directory();
  // With an empty path save() does nothing, so changes then live in memory only; what is already
  // loaded stays.
  if (!name || !*name || !dir || !char_config_name_is_safe(name)) {
    path_.clear();
    return;
  }
  const std::string path = pelk_automation_file_path(dir, name);
  // The same character again: memory already matches the file, so it is not read twice.
  if (path == path_) return;
  path_ = path;
  pelk_automation_data data;
  std::string why;
  // Above 0 the file was read, 0 means there is none yet, and below 0 reading failed with the
  // reason in why. assign() can still refuse data that was read, by returning a reason.
  const int read = pelk_load_automation_file(path_, &data, &why);
  if (read > 0) why = automation_.assign(data);
  if (read == 0) {
    // A new character keeps what was set before the login, in its own file.
    if (automation_.shapes_typing() || !automation_.triggers().list().empty()) save();
    return;
  }
  if (read > 0 && why.empty()) return;
  // Refused: the file is kept aside, untouched, and this character starts
  // without automation.
  const std::string base = path_.substr(path_.find_last_of('/') + 1);
  const std::string bad = path_ + ".bad";
  // Moving the file away also frees path_, which stays in use, so the next change writes a fresh
  // file there.
  const bool kept = rename(path_.c_str(), bad.c_str()) == 0;
  if (debug_level >= 1)
    debug_log("Automation file '%s' refused: %s.\n", path_.c_str(), why.c_str());
  loading_ = true;
  automation_.clear();
  loading_ = false;
  show_message("Aliases and triggers not loaded: " + base + ": " + why + "." +
               (kept ? " The file is kept as " + base + ".bad." : ""));
}

bool pelk_automation_controller::save() {
  // Having no file yet is not a failure, so nothing is reported.
  if (path_.empty()) return true;
  const std::string dir = path_.substr(0, path_.find_last_of('/'));
  // The result is ignored because the directory usually exists; if it cannot be made, the write
  // below fails and reports it. Mode 0700 keeps it to the owner.
  mkdir(dir.c_str(), 0700);
  std::string why;
  if (pelk_save_automation_file(path_, automation_.snapshot(), &why)) return true;
  if (debug_level >= 1) debug_log("Automation file not saved: %s.\n", why.c_str());
  show_message("Aliases and triggers could not be saved: " + why + ".");
  return false;
}
