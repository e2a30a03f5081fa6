// The player's automation for one character: the command separator, the
// aliases and the triggers, their "//" commands, and the judge of the
// stage in front of the main display (trigger_stage.h). No toolkit: the
// program answers pelk_automation_host.
#pragma once

#include <string>
#include <vector>

#include "input/automation/alias_table.h"
#include "input/automation/trigger_set.h"
#include "input/automation/trigger_stage.h"

class pelk_automation_host {
 public:
  virtual ~pelk_automation_host() = default;
  // A command line a trigger sends. client_command: a "//" command the
  // player wrote into the trigger's action (no other reaches the host).
  virtual void automation_command(const std::string& line, bool client_command) = 0;
  // A sound of the sound pack, by name.
  virtual void automation_sound(const std::string& name) = 0;
  // A message for the player.
  virtual void automation_message(const std::string& text) = 0;
  // Words to say through the speech service ("speak TEXT").
  virtual void automation_speak(const std::string& text) { (void)text; }
  // The separator, an alias or a trigger changed.
  virtual void automation_changed() {}
};

// Everything the player set, as the file holds it.
struct pelk_automation_data {
  std::string separator;
  std::vector<pelk_alias> aliases;
  std::vector<pelk_trigger> triggers;
};

class pelk_automation : public pelk_line_judge {
 public:
  static constexpr size_t max_commands = 100;  // per typed line or per server line
  static constexpr size_t max_separator = 8;
  static constexpr size_t max_spoken = 1024;  // bytes of one "speak" action, filled

  explicit pelk_automation(pelk_automation_host& host);

  const std::string& separator() const { return separator_; }
  // Empty on success, else why not. An empty text turns stacking off.
  std::string set_separator(const std::string& text);
  pelk_alias_table& aliases() { return aliases_; }
  pelk_trigger_set& triggers() { return triggers_; }
  // Empty when every piece of action is usable (known colours...).
  std::string check_action(const std::string& action) const;
  // A trigger added through check_action and the set; empty on success.
  std::string add_trigger(const std::string& pattern, const std::string& action,
                          bool enabled = true);
  std::string replace_trigger(size_t index, const std::string& pattern, const std::string& action,
                              bool enabled);
  void clear();
  pelk_automation_data snapshot() const;
  // Replaces everything with data when all of it is valid (empty result);
  // otherwise keeps what there was and says what was wrong.
  std::string assign(const pelk_automation_data& data);
  // Changes made outside the commands (the editor) tell the host.
  void changed() { host_.automation_changed(); }

  // Whether the stage must see the stream / typed lines need this object.
  bool judges_lines() const { return triggers_.enabled_count() > 0; }
  bool shapes_typing() const { return !separator_.empty() || !aliases_.list().empty(); }

  // The commands a typed line stands for, in order. False (with the
  // player's message) when a limit was passed: nothing is to be sent.
  bool typed_line(const std::string& line, std::vector<std::string>* out, std::string* message);
  // The automation's "//" commands; 1 when text was one (reply then holds
  // what to show).
  int run_command(const char* text, std::string* reply);

  // --- pelk_line_judge ---------------------------------------------------------
  void judge_line(const char* text, int length, bool can_change,
                  pelk_line_verdict* verdict) override;
  void stage_text_done() override;

 private:
  struct pending {
    int kind;  // 0 command, 1 client command, 2 sound, 3 message, 4 words to speak
    std::string text;
  };
  // One piece of a trigger's action, read once per separator and list.
  struct action_piece {
    int kind;
    int bright;
    int color;
    bool client;       // a "//" command the player wrote
    std::string text;  // the command or sound name, with its markers
  };
  const std::vector<action_piece>* action_of(size_t trigger);
  bool run_action(const std::vector<action_piece>& action, const char* line, int length,
                  const pelk_trigger_match& m, bool can_change, pelk_line_verdict* verdict,
                  size_t* commands);
  std::string list_aliases() const;
  std::string list_triggers() const;

  pelk_automation_host& host_;
  std::string separator_;
  pelk_alias_table aliases_;
  pelk_trigger_set triggers_;
  std::vector<pending> pending_;
  size_t first_pending_ = 0;
  pelk_trigger_match matches_[64];
  std::vector<std::vector<action_piece>> actions_;  // per trigger; empty: too many pieces
  std::vector<bool> actions_ok_;
  unsigned long actions_generation_ = ~0ul;
  std::string actions_separator_;
};

// "red", "bright green"...: the colour code (0x31..0x37) and brightness; 0
// when name is no colour.
int pelk_colour_code(const std::string& name, int* bright);
