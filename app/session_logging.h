// The session log in the frame: feeds the main display's lines to the log
// (app/core/session_log), follows the settings and the login, writes at
// disconnect and exit, answers "//log" and opens the log folder.
#pragma once

#include <string>

#include "app/core/command_chain.h"
#include "app/core/session_log.h"

class KxConfig;
class pelk_display_target;
class pelk_game_session;
class pelk_logfile_urls;

class pelk_session_logging : public pelk_program_command, public pelk_session_log_host {
 public:
  pelk_session_logging(KxConfig& config, pelk_game_session& session,
                       pelk_display_target& main_target, pelk_logfile_urls& links, int limit_mb);

  // Listens to the main display (once it exists) and starts as the
  // settings say.
  void attach();
  // The last lines, the file closed, the listener gone (before the display
  // goes; also at exit).
  void finish();
  // Main tick: the settings and the character, a due write, and a write
  // when the connection has dropped.
  void tick();
  // File > Open Log Folder, through the desktop's opener.
  void open_folder();

  int run_command(const char* text) override;
  void log_message(const char* text) override;

  pelk_session_log& log() { return log_; }
  std::string folder() const;

 private:
  void sync();
  void show(const char* text, const char* path = nullptr);
  void show_state();

  KxConfig& config_;
  pelk_game_session& session_;
  pelk_display_target& main_target_;
  pelk_logfile_urls& links_;
  pelk_log_clock clock_;
  pelk_session_log log_;
  bool attached_ = false;
  bool was_connected_ = false;
};
