// The player's triggers: regular expressions (RE2, linear in the line's
// length whatever the pattern) matched against each line of server text.
// A line is scanned once whatever their number: one pass finds which of the
// strings the expressions need it holds, and only the triggers whose strings
// are there (and those that need none, in one small set) run their own
// expression; a line with many such triggers goes through the set of every
// pattern instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct pelk_trigger {
  std::string pattern;
  std::string action;
  bool enabled = true;
};

// One trigger that matched a line: byte offsets of $0..$9 in the line (-1
// for a group that took no part).
struct pelk_trigger_match {
  int trigger = -1;
  int begin[10];
  int end[10];
};

class pelk_trigger_set {
 public:
  static constexpr size_t max_triggers = 500;
  static constexpr size_t max_pattern = 1000;
  static constexpr size_t max_action = 1000;

  pelk_trigger_set();
  ~pelk_trigger_set();
  pelk_trigger_set(const pelk_trigger_set&) = delete;
  pelk_trigger_set& operator=(const pelk_trigger_set&) = delete;

  // Empty when pattern compiles (and fits the limits), else why not: RE2's
  // own message for a bad expression.
  static std::string check_pattern(const std::string& pattern);

  // What pattern makes of sample, for the player's test: the match and its
  // groups, "No match.", or why the pattern is refused.
  static std::string describe_match(const std::string& pattern, const std::string& sample);

  // Empty on success, else why not.
  std::string add(const std::string& pattern, const std::string& action, bool enabled = true);
  std::string replace(size_t index, const std::string& pattern, const std::string& action,
                      bool enabled);
  bool remove(size_t index);
  bool set_enabled(size_t index, bool enabled);
  void clear();
  const std::vector<pelk_trigger>& list() const { return triggers_; }
  size_t enabled_count() const { return enabled_; }
  // Grows with every change, so what is made from the list can be kept.
  unsigned long generation() const { return generation_; }

  // Matches one line against every enabled trigger; fills at most
  // max_matches entries, in the triggers' order, and returns their number.
  // Allocates nothing once warm (the set's result list is kept).
  int scan(const char* text, size_t length, pelk_trigger_match* matches, int max_matches);

 private:
  struct compiled;
  void rebuild();
  // Fills the set's hit list with the triggers that may match the line.
  void candidates(const char* text, size_t length);

  std::vector<pelk_trigger> triggers_;
  std::vector<std::unique_ptr<compiled>> compiled_;
  size_t enabled_ = 0;
  struct set_state;
  std::unique_ptr<set_state> set_;
  bool dirty_ = true;
  unsigned long generation_ = 0;
};
