/*
 * Runs the player's automation: typed lines are expanded through the aliases, and server lines are
 * matched against the triggers. judge_line writes gags and colours straight into the caller's
 * verdict but only queues commands, sounds, speech and messages; stage_text_done later hands that
 * queue to the host in order. Trigger actions are split and classified once and kept until the
 * triggers or the separator change. run_command edits the same separator, aliases and triggers
 * from "//" commands, while snapshot and assign copy them out and replace them as a whole.
 */
#include "input/automation/automation.h"

#include <cstring>

#include "input/automation/command_text.h"
#include "support/strings.h"

namespace {

enum action_kind {
  ACT_COMMAND,
  ACT_GAG,
  ACT_COLOUR,
  ACT_LINE_COLOUR,
  ACT_SOUND,
  ACT_SPEAK,
  ACT_BAD
};

struct parsed_action {
  action_kind kind = ACT_COMMAND;
  int bright = 0;
  int color = 0;
  std::string rest;  // the command or the sound's name
};

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Decides what one action piece does from its first word, in any letter case; what fits no keyword
// form is a command. So "gag" alone is ACT_GAG but "gag all" is sent as a command, and "Color line
// bright red" becomes ACT_LINE_COLOUR with code 0x31 and bright 1.
parsed_action classify(const std::string& piece) {
  parsed_action a;
  const std::vector<std::string> w = words_of(piece);
  const std::string first = w.empty() ? std::string() : lower(w[0]);
  if (first == "gag" && w.size() == 1) {
    a.kind = ACT_GAG;
  } else if (first == "color" || first == "colour") {
    size_t i = 1;
    a.kind = ACT_COLOUR;
    if (i < w.size() && lower(w[i]) == "line") {
      a.kind = ACT_LINE_COLOUR;
      ++i;
    }
    std::string name;
    for (; i < w.size(); ++i) name += (name.empty() ? "" : " ") + w[i];
    a.color = pelk_colour_code(name, &a.bright);
    if (!a.color) a.kind = ACT_BAD;
  } else if (first == "sound" && w.size() >= 2) {
    a.kind = ACT_SOUND;
    a.rest = trim(piece.substr(piece.find(w[0]) + w[0].size()));
  } else if (first == "speak" && w.size() >= 2) {
    a.kind = ACT_SPEAK;
    a.rest = trim(piece.substr(piece.find(w[0]) + w[0].size()));
  } else {
    a.rest = piece;
  }
  return a;
}

const char* rest_after_word(const char* text) {
  const char* rest = next_arg(text);
  return rest ? rest : "";
}

}  // namespace

// Returns 0x31 for red up to 0x37 for white, in the order of names, and 0 for anything else, so 0
// can serve as "no such colour". "Bright Blue" gives 0x34 with *bright set to 1; an empty name or
// a third word gives 0.
int pelk_colour_code(const std::string& name, int* bright) {
  static const char* const names[] = {"red", "green", "yellow", "blue", "magenta", "cyan", "white"};
  std::vector<std::string> w = words_of(lower(name));
  *bright = 0;
  if (w.size() == 2 && w[0] == "bright") {
    *bright = 1;
    w.erase(w.begin());
  }
  if (w.size() != 1) return 0;
  for (int i = 0; i < 7; ++i)
    if (w[0] == names[i]) return 0x31 + i;
  return 0;
}

pelk_automation::pelk_automation(pelk_automation_host& host) : host_(host) {}

// Empty text is accepted and turns splitting off. A "/" is refused because a separator holding it
// could cut into the "//" that marks a client command. Stored triggers are not checked again here;
// action_of splits them anew on its next call.
std::string pelk_automation::set_separator(const std::string& text) {
  if (text.size() > max_separator) return "A command separator is at most 8 characters.";
  for (unsigned char c : text)
    if (c <= 0x20 || c > 0x7e || c == '/')
      return "A command separator is printable, without blanks or \"/\".";
  separator_ = text;
  return std::string();
}

// The result depends on the separator in force, since each piece is classified by itself, so the
// separator must be set before actions are checked.
std::string pelk_automation::check_action(const std::string& action) const {
  if (trim(action).empty()) return "A trigger needs an action.";
  std::vector<std::string> pieces;
  if (!pelk_split_commands(action, separator_, max_commands + 1, &pieces))
    return "An action makes at most 100 commands.";
  for (const std::string& p : pieces)
    if (classify(p).kind == ACT_BAD)
      return "Unknown colour in \"" + trim(p) +
             "\": red, green, yellow, blue, magenta, cyan or white, \"bright\" in front.";
  return std::string();
}

std::string pelk_automation::add_trigger(const std::string& pattern, const std::string& action,
                                         bool enabled) {
  std::string why = check_action(action);
  if (!why.empty()) return why;
  return triggers_.add(pattern, action, enabled);
}

std::string pelk_automation::replace_trigger(size_t index, const std::string& pattern,
                                             const std::string& action, bool enabled) {
  std::string why = check_action(action);
  if (!why.empty()) return why;
  return triggers_.replace(index, pattern, action, enabled);
}

void pelk_automation::clear() {
  separator_.clear();
  aliases_.clear();
  triggers_.clear();
}

pelk_automation_data pelk_automation::snapshot() const {
  return {separator_, aliases_.list(), triggers_.list()};
}

// Replaces everything or, when an entry is refused, nothing. The new separator has to go in first
// because check_action splits by it, so each refusal after that puts the old one back; aliases are
// gathered in a local table and triggers are only checked until all entries have passed.
std::string pelk_automation::assign(const pelk_automation_data& data) {
  if (data.aliases.size() > pelk_alias_table::max_aliases) return "More than 500 aliases.";
  if (data.triggers.size() > pelk_trigger_set::max_triggers) return "More than 500 triggers.";
  const std::string old_separator = separator_;
  std::string why = set_separator(data.separator);
  if (!why.empty()) return why;
  pelk_alias_table aliases;
  for (const pelk_alias& a : data.aliases) {
    // set would quietly replace an earlier alias of the same name, so a repeated name has to be
    // caught before it.
    for (const pelk_alias& seen : aliases.list())
      if (seen.name == a.name) why = "Alias \"" + a.name + "\" twice.";
    if (why.empty()) why = aliases.set(a.name, a.expansion, a.enabled);
    if (!why.empty()) {
      separator_ = old_separator;
      return "Alias \"" + a.name + "\": " + why;
    }
  }
  // The triggers are checked before anything is replaced.
  for (size_t i = 0; i < data.triggers.size(); ++i) {
    const pelk_trigger& t = data.triggers[i];
    why = check_action(t.action);
    if (why.empty()) why = pelk_trigger_set::check_pattern(t.pattern);
    if (why.empty() && t.action.size() > pelk_trigger_set::max_action)
      why = "An action is at most 1000 characters.";
    for (unsigned char c : t.action)
      if (why.empty() && (c < 0x20 || c > 0x7e)) why = "An action holds printable characters only.";
    if (!why.empty()) {
      separator_ = old_separator;
      return "Trigger " + std::to_string(i + 1) + ": " + why;
    }
  }
  triggers_.clear();
  for (const pelk_trigger& t : data.triggers) {
    why = triggers_.add(t.pattern, t.action, t.enabled);
    // Checked above, so this cannot fail.
    if (!why.empty()) return why;
  }
  aliases_ = aliases;
  return std::string();
}

// Fills out with the commands to run and returns true, or returns false with out empty and message
// saying why. With ";" as separator, "//alias k kill $1;loot" has to stay one piece, or the alias
// would get only "kill $1" and "loot" would become a command of its own.
bool pelk_automation::typed_line(const std::string& line, std::vector<std::string>* out,
                                 std::string* message) {
  message->clear();
  // These hold the separator on purpose: their text is kept whole.
  const char* text = line.c_str();
  while (*text == ' ' || *text == '\t') ++text;
  const bool whole = word_equals(text, "//alias") || word_equals(text, "//trigger") ||
                     word_equals(text, "//separator");
  pelk_expand_limits limits;
  limits.max_commands = max_commands;
  std::string why;
  const pelk_expand_status s =
      pelk_expand_line(aliases_, separator_, line, limits, out, &why, !whole);
  if (s == PELK_EXPAND_OK) return true;
  *message = pelk_expand_message(s, limits, why);
  return false;
}

// --- triggers on server lines -------------------------------------------------------

const std::vector<pelk_automation::action_piece>* pelk_automation::action_of(size_t trigger) {
  // Both keys are needed: the same action text splits differently under another separator. All
  // actions are rebuilt together, so a pointer returned earlier must not be used after a change.
  if (actions_generation_ != triggers_.generation() || actions_separator_ != separator_) {
    actions_generation_ = triggers_.generation();
    actions_separator_ = separator_;
    const std::vector<pelk_trigger>& list = triggers_.list();
    actions_.assign(list.size(), {});
    actions_ok_.assign(list.size(), true);
    std::vector<std::string> pieces;
    for (size_t t = 0; t < list.size(); ++t) {
      if (!pelk_split_commands(list[t].action, separator_, max_commands + 1, &pieces)) {
        actions_ok_[t] = false;
        continue;
      }
      for (const std::string& p : pieces) {
        const parsed_action a = classify(p);
        // The client mark is taken from the action as the player wrote it, before any marker is
        // filled, so captured server text cannot set it.
        actions_[t].push_back({a.kind, a.bright, a.color, pelk_is_client_command(p),
                               a.kind == ACT_COMMAND ? p : a.rest});
      }
    }
  }
  return actions_ok_[trigger] ? &actions_[trigger] : nullptr;
}

void pelk_automation::judge_line(const char* text, int length, bool can_change,
                                 pelk_line_verdict* verdict) {
  const int n = triggers_.scan(text, (size_t)length, matches_, 64);
  if (n == 0) return;
  const size_t first = pending_.size();
  // Shared by all triggers that match, so the limit holds for the line and not for each trigger.
  size_t commands = 0;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    const std::vector<action_piece>* action = action_of((size_t)matches_[i].trigger);
    ok = action && run_action(*action, text, length, matches_[i], can_change, verdict, &commands);
  }
  if (!ok) {
    // Drops only what this line queued, sounds and speech included; entries of earlier lines stay.
    // What was already written into the verdict also stays.
    pending_.resize(first);
    pending_.push_back({3, "Triggers made more than 100 commands for one line; nothing sent."});
  }
}

// Runs one trigger's action for one match and returns false when the line's command limit is
// passed, which makes judge_line drop the line's queue entries. With can_change false, gags and
// colours are skipped but sounds, speech and commands are still queued. Nothing here calls the
// host, so no nested line can replace the match or the action while they are in use.
bool pelk_automation::run_action(const std::vector<action_piece>& action, const char* line,
                                 int length, const pelk_trigger_match& m, bool can_change,
                                 pelk_line_verdict* verdict, size_t* commands) {
  pelk_marker_values values;
  for (int g = 0; g < 10; ++g) {
    if (m.begin[g] < 0) continue;
    values.begin[g] = line + m.begin[g];
    values.length[g] = (size_t)(m.end[g] - m.begin[g]);
  }
  values.rest = line;
  values.rest_length = (size_t)length;
  pelk_expand_limits limits;
  limits.max_commands = max_commands;
  for (const action_piece& a : action) {
    switch (a.kind) {
      case ACT_GAG:
        if (can_change) verdict->gag = true;
        break;
      case ACT_COLOUR:
        if (can_change) verdict->add_span(m.begin[0], m.end[0], a.bright, a.color);
        break;
      case ACT_LINE_COLOUR:
        if (can_change) verdict->add_span(0, length, a.bright, a.color);
        break;
      case ACT_SOUND: {
        std::string name;
        pelk_fill_markers(a.text, values, 256, &name);
        pending_.push_back({2, name});
        break;
      }
      case ACT_SPEAK: {
        std::string words;
        pelk_fill_markers(a.text, values, max_spoken, &words);
        pending_.push_back({4, words});
        break;
      }
      // Can still come up after a separator change: "color red;gag" is two pieces under ";", but
      // without a separator it is one piece asking for the colour "red;gag".
      case ACT_BAD: break;
      case ACT_COMMAND: {
        std::string filled;
        // Excess length costs only this command and the rest of the action goes on, unlike the
        // count limit, which refuses the whole line.
        if (!pelk_fill_markers(a.text, values, limits.max_command_length, &filled)) {
          pending_.push_back(
              {3, "A trigger made a command longer than 10000 characters; not sent."});
          break;
        }
        if (a.client) {
          // The player wrote this "//" command into the trigger.
          if (++*commands > max_commands) return false;
          pending_.push_back({1, filled});
          break;
        }
        std::vector<std::string> out;
        std::string why;
        // Splitting is off so that captured text stays in one command: with ";" as separator, "say
        // $1" and a capture of "hi;quit" give the single command "say hi;quit".
        const pelk_expand_status s =
            pelk_expand_line(aliases_, separator_, filled, limits, &out, &why, false);
        if (s == PELK_EXPAND_TOO_MANY) return false;
        if (s != PELK_EXPAND_OK) {
          pending_.push_back({3, pelk_expand_message(s, limits, why)});
          break;
        }
        for (const std::string& c : out) {
          // Reached when a filled marker puts "//" at the start, and also by an alias whose
          // expansion holds a "//" command. A skipped command does not count towards the limit.
          if (pelk_is_client_command(c)) {
            // Server text never runs a client command.
            pending_.push_back({3, "A trigger's command would start with \"//\"; not run."});
            continue;
          }
          if (++*commands > max_commands) return false;
          pending_.push_back({0, c});
        }
        break;
      }
    }
  }
  return true;
}

// Drains the queue into the host. The kinds are the numbers that judge_line and run_action push;
// 3, a message, is handled by the default case.
void pelk_automation::stage_text_done() {
  // The host may show text (echoes, messages), which can bring more lines
  // here: run from a position, not a copy.
  while (first_pending_ < pending_.size()) {
    // The entry is moved out and the position advanced before the host is called, since a nested
    // judge_line may grow the vector and move its entries. A nested stage_text_done drains the
    // rest and resets both, and this loop then ends.
    pending p = std::move(pending_[first_pending_++]);
    switch (p.kind) {
      case 0: host_.automation_command(p.text, false); break;
      case 1: host_.automation_command(p.text, true); break;
      case 2: host_.automation_sound(p.text); break;
      case 4: host_.automation_speak(p.text); break;
      default: host_.automation_message(p.text); break;
    }
  }
  pending_.clear();
  first_pending_ = 0;
}

// --- commands -----------------------------------------------------------------

std::string pelk_automation::list_aliases() const {
  if (aliases_.list().empty()) return "No aliases.";
  std::string s = "Aliases:";
  for (const pelk_alias& a : aliases_.list())
    s += "\n  " + a.name + " = " + a.expansion + (a.enabled ? "" : " (off)");
  return s;
}

std::string pelk_automation::list_triggers() const {
  if (triggers_.list().empty()) return "No triggers.";
  std::string s = "Triggers:";
  int i = 1;
  for (const pelk_trigger& t : triggers_.list())
    s += "\n  " + std::to_string(i++) + ": " + t.pattern + " => " + t.action +
         (t.enabled ? "" : " (off)");
  return s;
}

// Returns 1 when the command is one of these, even if it was refused, and 0 when it is not. The
// host hears automation_changed only after a change that succeeded, not for listings or errors.
int pelk_automation::run_command(const char* text, std::string* reply) {
  reply->clear();
  while (*text == ' ' || *text == '\t') ++text;
  if (word_equals(text, "//aliases")) {
    *reply = list_aliases();
  } else if (word_equals(text, "//alias")) {
    const std::vector<std::string> w = words_of(rest_after_word(text));
    if (w.empty()) {
      *reply = "Usage: //alias NAME EXPANSION";
    } else {
      const char* after_name = next_arg(rest_after_word(text));
      const pelk_alias* a = aliases_.find(w[0].c_str(), w[0].size());
      if (!after_name) {
        *reply = a ? w[0] + " = " + a->expansion : "No alias \"" + w[0] + "\".";
        // find sees enabled aliases only, so a disabled one is looked up by name here and shown as
        // off.
        for (const pelk_alias& any : aliases_.list())
          if (!a && any.name == w[0]) *reply = any.name + " = " + any.expansion + " (off)";
      } else {
        // set enables the alias by default, so redefining a disabled alias also turns it on.
        const std::string why = aliases_.set(w[0], trim(after_name));
        *reply = why.empty() ? "Alias \"" + w[0] + "\" set." : why;
        if (why.empty()) host_.automation_changed();
      }
    }
  } else if (word_equals(text, "//unalias")) {
    const std::string name = trim(rest_after_word(text));
    if (aliases_.remove(name)) {
      *reply = "Alias \"" + name + "\" removed.";
      host_.automation_changed();
    } else {
      *reply = "No alias \"" + name + "\".";
    }
  } else if (word_equals(text, "//triggers")) {
    *reply = list_triggers();
  } else if (word_equals(text, "//trigger")) {
    const std::string rest = rest_after_word(text);
    // The first arrow splits, so an action may hold another but a pattern may not: "a => b => c"
    // is pattern "a" with action "b => c".
    const size_t arrow = rest.find(" => ");
    if (arrow == std::string::npos) {
      *reply = "Usage: //trigger PATTERN => ACTION";
    } else {
      const std::string why =
          add_trigger(trim(rest.substr(0, arrow)), trim(rest.substr(arrow + 4)));
      if (why.empty()) {
        *reply = "Trigger " + std::to_string(triggers_.list().size()) + " added.";
        host_.automation_changed();
      } else {
        *reply = why;
      }
    }
  } else if (word_equals(text, "//untrigger")) {
    int n = 0;
    // n is tested before the cast: 0 would otherwise wrap round to the largest index.
    if (!parse_int(trim(rest_after_word(text)).c_str(), &n) || n < 1 ||
        !triggers_.remove((size_t)(n - 1))) {
      *reply = "No trigger \"" + trim(rest_after_word(text)) + "\".";
    } else {
      *reply = "Trigger " + std::to_string(n) + " removed.";
      host_.automation_changed();
    }
  } else if (word_equals(text, "//separator")) {
    const std::string sep = trim(rest_after_word(text));
    const std::string why = set_separator(sep);
    if (!why.empty()) {
      *reply = why;
    } else {
      *reply = sep.empty() ? "Command separator off." : "Command separator: " + sep;
      host_.automation_changed();
    }
  } else {
    return 0;
  }
  return 1;
}
