// The player's aliases and the expansion of a typed line: the line is split
// at the command separator, and every piece whose first word names an
// alias is replaced by the alias's expansion (its own pieces, "$1".."$9"
// and "$*" filled from the piece's words), again and again down to a fixed
// depth. Lines starting with "//" are never aliased.
#pragma once

#include <string>
#include <vector>

struct pelk_alias {
  std::string name;
  std::string expansion;
  bool enabled = true;
};

class pelk_alias_table {
 public:
  static constexpr size_t max_aliases = 500;
  static constexpr size_t max_name = 64;
  static constexpr size_t max_expansion = 1000;

  // Adds name or replaces its expansion. Empty on success, else why not.
  std::string set(const std::string& name, const std::string& expansion, bool enabled = true);
  bool remove(const std::string& name);
  bool set_enabled(size_t index, bool enabled);
  void clear() { aliases_.clear(); }
  // The enabled alias whose name is exactly word, or null.
  const pelk_alias* find(const char* word, size_t length) const;
  const std::vector<pelk_alias>& list() const { return aliases_; }

 private:
  std::vector<pelk_alias> aliases_;
};

// Why an expansion was refused (then nothing is sent).
enum pelk_expand_status {
  PELK_EXPAND_OK = 0,
  PELK_EXPAND_TOO_DEEP,
  PELK_EXPAND_TOO_MANY,
  PELK_EXPAND_TOO_LONG,
};

struct pelk_expand_limits {
  int max_depth = 10;
  size_t max_commands = 100;
  size_t max_command_length = 10000;  // what the outgoing queue takes at once
};

// Expands line into the commands to run, in order (split at sep first
// unless split is false: a command made from server text is one piece
// whatever it holds). On a refusal *out is emptied and *why names the
// alias where it happened (if any).
pelk_expand_status pelk_expand_line(const pelk_alias_table& aliases, const std::string& sep,
                                    const std::string& line, const pelk_expand_limits& limits,
                                    std::vector<std::string>* out, std::string* why,
                                    bool split = true);

// The player's message for a refusal ("nothing sent" included).
std::string pelk_expand_message(pelk_expand_status status, const pelk_expand_limits& limits,
                                const std::string& why);
