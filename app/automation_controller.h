// The player's aliases, triggers and command separator in the real client:
// typed lines go through the expansion before the session's command
// processing, the "//alias"... commands come through the program's command
// chain, server text passes the trigger stage in front of the main display,
// and each character's automation file is loaded at login and saved on
// every change.
#pragma once

#include <functional>
#include <string>

#include "app/core/command_chain.h"
#include "app/display_target.h"
#include "input/automation/automation.h"
#include "input/automation/trigger_stage.h"

class pelk_automation_dialog;
class pelk_game_session;
class pelk_protocol_host;
class wxWindow;

class pelk_automation_controller : public pelk_program_command,
                                   public pelk_automation_host,
                                   public pelk_stage_sink,
                                   public pelk_text_stage {
 public:
  pelk_automation_controller(pelk_game_session& session, pelk_protocol_host& protocol,
                             pelk_display_target& main_target);

  // A line the player typed (echo as the session takes it).
  void typed_line(const char* text, int echo);
  // After each read of the connection: a line without newline (a prompt)
  // is shown now.
  void after_read();
  // The character whose file is used from now on (at login).
  void character_switched(const char* name);
  // Saves now; false (said on the scrollback) when it could not.
  bool save();
  // The file in use, empty before a login with a safe name.
  const std::string& file_path() const { return path_; }
  pelk_automation& automation() { return automation_; }
  // Shows a message on the main display as the program's own text.
  void show_message(const std::string& text);
  // Preferences > "Aliases and Triggers...": the editor, made on first use
  // (a child of parent), shown and raised; null before.
  void show_dialog(wxWindow* parent);
  pelk_automation_dialog* dialog() const { return dialog_; }

  // --- pelk_program_command ------------------------------------------------
  int run_command(const char* text) override;
  // --- pelk_automation_host --------------------------------------------------
  void automation_command(const std::string& line, bool client_command) override;
  void automation_sound(const std::string& name) override;
  void automation_message(const std::string& text) override;
  void automation_speak(const std::string& text) override;
  void automation_changed() override;
  // Where a trigger's "speak" goes (the speech controller); none: nowhere.
  void set_speaker(std::function<void(const std::string&)> speaker) {
    speaker_ = std::move(speaker);
  }
  // --- pelk_stage_sink -------------------------------------------------------
  void stage_show(const char* text, int length) override;
  void stage_hidden(const char* text, int length) override;
  // --- pelk_text_stage -------------------------------------------------------
  bool stage_active() override;
  void stage_text(const char* text, int length) override;
  void stage_flush() override;
  void stage_drop() override;

 private:
  void load_character(const char* name);

  pelk_game_session& session_;
  pelk_protocol_host& protocol_;
  pelk_display_target& main_;
  pelk_automation automation_{*this};
  pelk_trigger_stage stage_{automation_, *this};
  bool active_ = false;
  bool loading_ = false;
  std::string path_;
  pelk_automation_dialog* dialog_ = nullptr;  // a child of the frame
  std::function<void(const std::string&)> speaker_;
};
