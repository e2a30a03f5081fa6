/*
 * Keeps the player's aliases in a plain vector and turns one line into the commands it stands for.
 * pelk_expand_line splits the line and gives each piece to expander, which looks up the first
 * word, fills the alias's pieces and calls itself on them, so commands reach the output depth
 * first, in reading order. The first refusal stops the expansion and empties the output;
 * pelk_expand_message words it for the player.
 */
#include "input/automation/alias_table.h"

#include "input/automation/command_text.h"

namespace {

bool is_printable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

struct expander {
  const pelk_alias_table& aliases;
  const std::string& sep;
  const pelk_expand_limits& limits;
  std::vector<std::string>* out;
  std::string* why;

  pelk_expand_status piece(const std::string& text, int depth) {
    const pelk_alias* alias = nullptr;
    if (!pelk_is_client_command(text)) {
      const pelk_marker_values words = pelk_words_of(text);
      if (words.begin[0]) alias = aliases.find(words.begin[0], words.length[0]);
      if (alias) {
        // An alias that names itself ends here: with a limit of 10, "a" expanding to "a" is
        // replaced at depths 0 to 9 and refused at depth 10.
        if (depth >= limits.max_depth) {
          *why = alias->name;
          return PELK_EXPAND_TOO_DEEP;
        }
        std::vector<std::string> pieces;
        // The expansion is split before its markers are filled, so a separator inside the words
        // that fill them stays text and cannot start another command.
        if (!pelk_split_commands(alias->expansion, sep, limits.max_commands + 1, &pieces))
          return PELK_EXPAND_TOO_MANY;
        for (const std::string& p : pieces) {
          std::string filled;
          if (!pelk_fill_markers(p, words, limits.max_command_length, &filled)) {
            *why = alias->name;
            return PELK_EXPAND_TOO_LONG;
          }
          const pelk_expand_status s = piece(filled, depth + 1);
          if (s != PELK_EXPAND_OK) return s;
        }
        return PELK_EXPAND_OK;
      }
    }
    // The limit counts finished commands over the whole line, whichever alias made them: with 100
    // allowed, the 101st is refused. No alias name is noted here, so a typed piece that is too
    // long gets a message without one.
    if (out->size() >= limits.max_commands) return PELK_EXPAND_TOO_MANY;
    if (text.size() > limits.max_command_length) return PELK_EXPAND_TOO_LONG;
    out->push_back(text);
    return PELK_EXPAND_OK;
  }
};

}  // namespace

std::string pelk_alias_table::set(const std::string& name, const std::string& expansion,
                                  bool enabled) {
  if (name.empty() || name.size() > max_name || !is_printable(name) ||
      name.find(' ') != std::string::npos)
    return "An alias name is one word of at most 64 printable characters.";
  // expander passes client commands through before any lookup, so such an alias would never be
  // used.
  if (name.compare(0, 2, "//") == 0) return "\"//\" commands cannot be aliased.";
  if (expansion.size() > max_expansion) return "An expansion is at most 1000 characters.";
  if (!is_printable(expansion)) return "An expansion holds printable characters only.";
  // The search comes before the size check, so an existing alias can still be changed when the
  // table is full.
  for (pelk_alias& a : aliases_)
    if (a.name == name) {
      a.expansion = expansion;
      a.enabled = enabled;
      return std::string();
    }
  if (aliases_.size() >= max_aliases) return "There are 500 aliases already.";
  aliases_.push_back({name, expansion, enabled});
  return std::string();
}

bool pelk_alias_table::remove(const std::string& name) {
  for (size_t i = 0; i < aliases_.size(); ++i)
    if (aliases_[i].name == name) {
      aliases_.erase(aliases_.begin() + (long)i);
      return true;
    }
  return false;
}

bool pelk_alias_table::set_enabled(size_t index, bool enabled) {
  if (index >= aliases_.size()) return false;
  aliases_[index].enabled = enabled;
  return true;
}

// The lengths must agree, so "no" does not match an alias "north", and word needs no terminator.
// The pointer goes into the vector: do not keep it across a change to the table.
const pelk_alias* pelk_alias_table::find(const char* word, size_t length) const {
  for (const pelk_alias& a : aliases_)
    if (a.enabled && a.name.size() == length && a.name.compare(0, length, word, length) == 0)
      return &a;
  return nullptr;
}

pelk_expand_status pelk_expand_line(const pelk_alias_table& aliases, const std::string& sep,
                                    const std::string& line, const pelk_expand_limits& limits,
                                    std::vector<std::string>* out, std::string* why, bool split) {
  out->clear();
  why->clear();
  std::vector<std::string> pieces;
  pelk_expand_status status = PELK_EXPAND_OK;
  // split only governs the line itself; alias expansions are still cut at sep by expander.
  if (!pelk_split_commands(line, split ? sep : std::string(), limits.max_commands + 1, &pieces)) {
    status = PELK_EXPAND_TOO_MANY;
  } else {
    expander e{aliases, sep, limits, out, why};
    for (const std::string& p : pieces) {
      status = e.piece(p, 0);
      if (status != PELK_EXPAND_OK) break;
    }
  }
  if (status != PELK_EXPAND_OK) out->clear();
  return status;
}

std::string pelk_expand_message(pelk_expand_status status, const pelk_expand_limits& limits,
                                const std::string& why) {
  const std::string at = why.empty() ? std::string() : " (alias \"" + why + "\")";
  switch (status) {
    case PELK_EXPAND_OK: return std::string();
    case PELK_EXPAND_TOO_DEEP:
      return "Aliases nested deeper than " + std::to_string(limits.max_depth) + " levels" + at +
             "; nothing sent.";
    case PELK_EXPAND_TOO_MANY:
      return "One line made more than " + std::to_string(limits.max_commands) +
             " commands; nothing sent.";
    case PELK_EXPAND_TOO_LONG:
      return "An alias made a command longer than " + std::to_string(limits.max_command_length) +
             " characters" + at + "; nothing sent.";
  }
  return std::string();
}
