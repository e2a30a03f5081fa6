#include "input/automation/trigger_set.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>

#include "support/debug_log.h"

namespace {

RE2::Options pattern_options() {
  RE2::Options o;
  o.set_log_errors(false);
  // Server text reaches the triggers as single bytes: no UTF-8 decoding.
  o.set_encoding(RE2::Options::EncodingLatin1);
  return o;
}

RE2::Options set_options() {
  RE2::Options o = pattern_options();
  // Room for the set's automaton over a few hundred patterns; past it the
  // triggers are tried one by one (still linear time).
  o.set_max_mem(64 << 20);
  return o;
}

bool printable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace

struct pelk_trigger_set::compiled {
  explicit compiled(const std::string& pattern) : re(pattern, pattern_options()) {}
  RE2 re;
};

struct pelk_trigger_set::set_state {
  set_state() : set(set_options(), RE2::UNANCHORED) {}
  RE2::Set set;
  bool usable = false;
  std::vector<int> to_trigger;  // set index -> trigger index
  std::vector<int> hits;        // reused by every scan
};

pelk_trigger_set::pelk_trigger_set() = default;
pelk_trigger_set::~pelk_trigger_set() = default;

std::string pelk_trigger_set::check_pattern(const std::string& pattern) {
  if (pattern.empty()) return "A pattern cannot be empty.";
  if (pattern.size() > max_pattern) return "A pattern is at most 1000 characters.";
  if (!printable(pattern)) return "A pattern holds printable characters only.";
  RE2 re(pattern, pattern_options());
  if (!re.ok()) return "Invalid pattern: " + re.error();
  return std::string();
}

std::string pelk_trigger_set::describe_match(const std::string& pattern,
                                             const std::string& sample) {
  std::string why = check_pattern(pattern);
  if (!why.empty()) return why;
  const RE2 re(pattern, pattern_options());
  re2::StringPiece groups[10];
  const int want = std::min(re.NumberOfCapturingGroups() + 1, 10);
  if (!re.Match(sample, 0, sample.size(), RE2::UNANCHORED, groups, want)) return "No match.";
  std::string text = "Matches:";
  for (int g = 0; g < want; ++g) {
    text += " $" + std::to_string(g) + "=";
    text +=
        groups[g].data() ? "\"" + std::string(groups[g].data(), groups[g].size()) + "\"" : "(none)";
  }
  return text;
}

std::string pelk_trigger_set::add(const std::string& pattern, const std::string& action,
                                  bool enabled) {
  if (triggers_.size() >= max_triggers) return "There are 500 triggers already.";
  std::string why = check_pattern(pattern);
  if (!why.empty()) return why;
  if (action.size() > max_action) return "An action is at most 1000 characters.";
  if (!printable(action)) return "An action holds printable characters only.";
  triggers_.push_back({pattern, action, enabled});
  compiled_.push_back(std::make_unique<compiled>(pattern));
  if (enabled) ++enabled_;
  dirty_ = true;
  ++generation_;
  return std::string();
}

std::string pelk_trigger_set::replace(size_t index, const std::string& pattern,
                                      const std::string& action, bool enabled) {
  if (index >= triggers_.size()) return "No such trigger.";
  std::string why = check_pattern(pattern);
  if (!why.empty()) return why;
  if (action.size() > max_action) return "An action is at most 1000 characters.";
  if (!printable(action)) return "An action holds printable characters only.";
  if (triggers_[index].enabled) --enabled_;
  triggers_[index] = {pattern, action, enabled};
  compiled_[index] = std::make_unique<compiled>(pattern);
  if (enabled) ++enabled_;
  dirty_ = true;
  ++generation_;
  return std::string();
}

bool pelk_trigger_set::remove(size_t index) {
  if (index >= triggers_.size()) return false;
  if (triggers_[index].enabled) --enabled_;
  triggers_.erase(triggers_.begin() + (long)index);
  compiled_.erase(compiled_.begin() + (long)index);
  dirty_ = true;
  ++generation_;
  return true;
}

bool pelk_trigger_set::set_enabled(size_t index, bool enabled) {
  if (index >= triggers_.size()) return false;
  if (triggers_[index].enabled == enabled) return true;
  triggers_[index].enabled = enabled;
  enabled_ += enabled ? 1 : -1;
  dirty_ = true;
  ++generation_;
  return true;
}

void pelk_trigger_set::clear() {
  triggers_.clear();
  compiled_.clear();
  enabled_ = 0;
  dirty_ = true;
  ++generation_;
}

void pelk_trigger_set::rebuild() {
  dirty_ = false;
  set_ = std::make_unique<set_state>();
  for (size_t i = 0; i < triggers_.size(); ++i) {
    if (!triggers_[i].enabled) continue;
    std::string error;
    if (set_->set.Add(triggers_[i].pattern, &error) < 0) {
      // Each pattern compiled alone already; the set's own refusal is rare.
      if (debug_level >= 1) debug_log("Trigger set refused a pattern: %s\n", error.c_str());
      set_->to_trigger.clear();
      return;
    }
    set_->to_trigger.push_back((int)i);
  }
  set_->usable = set_->set.Compile();
  set_->hits.reserve(triggers_.size());
  if (!set_->usable && debug_level >= 1)
    debug_log("Trigger set could not be compiled; trying triggers one by one.\n");
}

int pelk_trigger_set::scan(const char* text, size_t length, pelk_trigger_match* matches,
                           int max_matches) {
  if (enabled_ == 0 || max_matches <= 0) return 0;
  if (dirty_) rebuild();
  const re2::StringPiece line(text, length);
  std::vector<int>& hits = set_->hits;
  hits.clear();
  bool by_set = false;
  if (set_->usable) {
    RE2::Set::ErrorInfo info;
    by_set = set_->set.Match(line, &hits, &info) || info.kind == RE2::Set::kNoError;
    if (!by_set) hits.clear();
  }
  if (by_set) {
    for (int& h : hits) h = set_->to_trigger[(size_t)h];
    std::sort(hits.begin(), hits.end());
  } else {
    // The set's automaton ran out of room on this line: each trigger's own
    // expression falls back to its linear-time simulation.
    for (size_t i = 0; i < triggers_.size(); ++i)
      if (triggers_[i].enabled && RE2::PartialMatch(line, compiled_[i]->re)) hits.push_back((int)i);
  }
  int n = 0;
  re2::StringPiece groups[10];
  for (int t : hits) {
    if (n == max_matches) break;
    const RE2& re = compiled_[(size_t)t]->re;
    const int want = std::min(re.NumberOfCapturingGroups() + 1, 10);
    if (!re.Match(line, 0, length, RE2::UNANCHORED, groups, want)) continue;
    pelk_trigger_match& m = matches[n++];
    m.trigger = t;
    for (int g = 0; g < 10; ++g) {
      if (g < want && groups[g].data()) {
        m.begin[g] = (int)(groups[g].data() - text);
        m.end[g] = m.begin[g] + (int)groups[g].size();
      } else {
        m.begin[g] = m.end[g] = -1;
      }
    }
  }
  return n;
}
