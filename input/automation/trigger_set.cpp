#include "input/automation/trigger_set.h"

#include <re2/filtered_re2.h>
#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "input/automation/literal_filter.h"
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

// What a line must hold for the expression to match, from RE2's own
// analysis of it (FilteredRE2): strings, lower case, and clauses of them; a
// matching line holds at least one string of every clause. No clauses: the
// expression needs no string of usable length (".*", "hp", "a|bc").
void needed_strings(const std::string& pattern, std::vector<std::string>* atoms,
                    std::vector<std::vector<int>>* clauses) {
  atoms->clear();
  clauses->clear();
  re2::FilteredRE2 filter((int)pelk_literal_filter::min_length);
  int id = 0;
  if (filter.Add(pattern, pattern_options(), &id) != RE2::NoError) return;
  filter.Compile(atoms);
  std::vector<int> held;
  std::vector<int> passed;
  filter.AllPotentials(held, &passed);
  if (!passed.empty() || atoms->empty()) {
    atoms->clear();
    return;
  }
  const size_t n = atoms->size();
  std::vector<int> all((size_t)n);
  for (size_t i = 0; i < n; ++i) all[i] = (int)i;
  if (n > 64) {
    // Every string together is always a clause; finer ones cost more to
    // find than they save here.
    clauses->push_back(all);
    return;
  }
  // A set of strings is a clause when a line holding every other string
  // still cannot match. Starting from all of them, each string is dropped
  // that the clause does without; each round tries the strings of earlier
  // clauses first, so the rounds find different clauses of an "and".
  std::vector<char> used(n, 0);
  std::vector<char> in(n);
  std::vector<size_t> order;
  for (int round = 0; round < 4; ++round) {
    order.clear();
    for (size_t i = 0; i < n; ++i)
      if (used[i]) order.push_back(i);
    for (size_t i = 0; i < n; ++i)
      if (!used[i]) order.push_back(i);
    std::fill(in.begin(), in.end(), 1);
    for (size_t a : order) {
      in[a] = 0;
      held.clear();
      for (size_t i = 0; i < n; ++i)
        if (!in[i]) held.push_back((int)i);
      filter.AllPotentials(held, &passed);
      if (!passed.empty()) in[a] = 1;
    }
    std::vector<int> clause;
    for (size_t i = 0; i < n; ++i)
      if (in[i]) clause.push_back((int)i);
    if (std::find(clauses->begin(), clauses->end(), clause) != clauses->end()) break;
    for (int i : clause) used[(size_t)i] = 1;
    clauses->push_back(clause);
  }
}

// How seldom a string turns up in game text, roughly: the blank and the
// commonest letters count least, digits and signs most.
int rarity(const std::string& s) {
  int r = 0;
  for (unsigned char c : s) {
    if (c == ' ' || (c && strchr("etaoinshrdlu", c))) r += 1;
    else if (c >= 'a' && c <= 'z') r += 2;
    else r += 3;
  }
  return r;
}

// What the filter looks for in place of a needed string: the string
// without its leading blanks when enough of it is left (a line that holds
// the string holds that part too, and a blank starts every other word, so
// the filter would stop at many places for nothing).
std::string needle(const std::string& atom) {
  const size_t from = atom.find_first_not_of(' ');
  if (from == 0 || from == std::string::npos ||
      atom.size() - from < pelk_literal_filter::min_length)
    return atom;
  return atom.substr(from);
}

}  // namespace

struct pelk_trigger_set::compiled {
  explicit compiled(const std::string& pattern)
      : re(pattern, pattern_options()),
        literal(pattern.find_first_of("\\^$.|?*+()[]{}") == std::string::npos) {
    needed_strings(pattern, &atoms, &clauses);
    for (const std::vector<int>& clause : clauses) {
      int score = 1 << 30;
      for (int k : clause) score = std::min(score, rarity(atoms[(size_t)k]));
      clause_rarity.push_back(score);
    }
  }
  RE2 re;
  // Plain text (a word, say): its first place in the line is its match,
  // found without the expression.
  bool literal;
  std::vector<std::string> atoms;
  std::vector<std::vector<int>> clauses;
  std::vector<int> clause_rarity;  // of the commonest string in each clause
};

// A line goes through the string filter first; the triggers whose every
// clause it satisfies are the candidates, each tried with its own
// expression. The triggers without clauses share a small set scanned on
// every line. A line with many candidates is scanned by the set of every
// trigger instead, so a line costs one scan whatever the number of triggers.
struct pelk_trigger_set::set_state {
  static constexpr size_t max_candidates = 8;
  static constexpr size_t few = 4;

  set_state() : all(set_options(), RE2::UNANCHORED), rest(set_options(), RE2::UNANCHORED) {}
  RE2::Set all;
  bool all_usable = false;
  std::vector<int> all_to_trigger;  // set index -> trigger index
  RE2::Set rest;
  bool rest_usable = false;
  std::vector<int> rest_to_trigger;
  std::vector<int> always;  // refused by the small set: tried on every line

  pelk_literal_filter filter;
  // By string id: the triggers that need it, in first_of.
  std::vector<int> first_start;
  std::vector<int> first_of;

  // Reused by every scan.
  std::vector<int> found;
  std::vector<uint32_t> trigger_seen;
  uint32_t stamp = 0;
  std::vector<int> scratch;
  std::vector<int> hits;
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
  set_state& st = *set_;
  std::map<std::string, int> shared;  // by string: the triggers that need it
  bool all_refused = false;
  for (size_t i = 0; i < triggers_.size(); ++i) {
    if (!triggers_[i].enabled) continue;
    std::string error;
    if (all_refused) {
    } else if (st.all.Add(triggers_[i].pattern, &error) < 0) {
      // Each pattern compiled alone already; the set's own refusal is rare.
      if (debug_level >= 1) debug_log("Trigger set refused a pattern: %s\n", error.c_str());
      all_refused = true;
    } else {
      st.all_to_trigger.push_back((int)i);
    }
    const compiled& c = *compiled_[i];
    if (c.clauses.empty()) {
      if (st.rest.Add(triggers_[i].pattern, &error) >= 0) st.rest_to_trigger.push_back((int)i);
      else st.always.push_back((int)i);
      continue;
    }
    for (const std::string& atom : c.atoms) ++shared[atom];
  }
  // One clause of each trigger is looked for: the one whose strings the
  // fewest triggers need too (a string many of them need is likely a
  // common word, found in many lines), else the one whose commonest string
  // is the least common. The trigger's expression settles the rest.
  std::vector<std::pair<int, int>> firsts;  // (string id, trigger)
  for (size_t i = 0; i < triggers_.size(); ++i) {
    const compiled& c = *compiled_[i];
    if (!triggers_[i].enabled || c.clauses.empty()) continue;
    size_t best = 0;
    std::pair<int, int> best_cost(1 << 30, 0);
    for (size_t k = 0; k < c.clauses.size(); ++k) {
      int most = 0;
      for (int a : c.clauses[k]) most = std::max(most, shared[c.atoms[(size_t)a]]);
      const std::pair<int, int> cost(most, -c.clause_rarity[k]);
      if (cost < best_cost) {
        best_cost = cost;
        best = k;
      }
    }
    for (int a : c.clauses[best])
      firsts.push_back({st.filter.add(needle(c.atoms[(size_t)a])), (int)i});
  }
  std::sort(firsts.begin(), firsts.end());
  firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
  st.first_start.assign((size_t)st.filter.size() + 1, 0);
  for (const auto& f : firsts) ++st.first_start[(size_t)f.first + 1];
  for (size_t k = 1; k < st.first_start.size(); ++k) st.first_start[k] += st.first_start[k - 1];
  for (const auto& f : firsts) st.first_of.push_back(f.second);

  st.all_usable = !all_refused && !st.all_to_trigger.empty() && st.all.Compile();
  st.rest_usable = st.rest_to_trigger.size() > set_state::few && st.rest.Compile();
  if (!st.all_usable && debug_level >= 1)
    debug_log("Trigger set could not be compiled; trying triggers one by one.\n");
  st.found.reserve((size_t)st.filter.size());
  st.trigger_seen.assign(triggers_.size(), 0);
  st.hits.reserve(2 * triggers_.size());
  st.scratch.reserve(triggers_.size());
}

// Appends the triggers set matches on line to hits; false when its
// automaton ran out of room on this line (hits then as they were).
static bool set_hits(RE2::Set& set, const std::vector<int>& to_trigger,
                     const re2::StringPiece& line, std::vector<int>* scratch,
                     std::vector<int>* hits) {
  RE2::Set::ErrorInfo info;
  if (!set.Match(line, scratch, &info) && info.kind != RE2::Set::kNoError) return false;
  for (int h : *scratch) hits->push_back(to_trigger[(size_t)h]);
  return true;
}

void pelk_trigger_set::candidates(const char* text, size_t length) {
  set_state& st = *set_;
  std::vector<int>& hits = st.hits;
  hits.clear();
  st.found.clear();
  st.filter.scan(text, length, &st.found);
  if (++st.stamp == 0) {
    std::fill(st.trigger_seen.begin(), st.trigger_seen.end(), 0);
    st.stamp = 1;
  }
  for (int id : st.found) {
    for (int k = st.first_start[(size_t)id]; k < st.first_start[(size_t)id + 1]; ++k) {
      const size_t t = (size_t)st.first_of[(size_t)k];
      if (st.trigger_seen[t] == st.stamp) continue;
      st.trigger_seen[t] = st.stamp;
      hits.push_back((int)t);
    }
  }
  const re2::StringPiece line(text, length);
  if (hits.size() > set_state::max_candidates && st.all_usable) {
    const size_t before = hits.size();
    if (set_hits(st.all, st.all_to_trigger, line, &st.scratch, &hits)) {
      hits.erase(hits.begin(), hits.begin() + (long)before);
      return;
    }
  }
  hits.insert(hits.end(), st.always.begin(), st.always.end());
  if (st.rest_to_trigger.empty()) return;
  // A few such triggers cost less each with its own expression than through
  // a set (an anchored one gives up at once).
  if (st.rest_to_trigger.size() <= set_state::few || !st.rest_usable ||
      !set_hits(st.rest, st.rest_to_trigger, line, &st.scratch, &hits)) {
    // Few of them, or the small set's automaton ran out of room: each is a
    // candidate, tried with its own expression.
    hits.insert(hits.end(), st.rest_to_trigger.begin(), st.rest_to_trigger.end());
  }
}

int pelk_trigger_set::scan(const char* text, size_t length, pelk_trigger_match* matches,
                           int max_matches) {
  if (enabled_ == 0 || max_matches <= 0) return 0;
  if (dirty_) rebuild();
  candidates(text, length);
  std::vector<int>& hits = set_->hits;
  if (hits.empty()) return 0;  // most lines
  std::sort(hits.begin(), hits.end());
  const re2::StringPiece line(text, length);
  int n = 0;
  re2::StringPiece groups[10];
  for (int t : hits) {
    if (n == max_matches) break;
    const compiled& c = *compiled_[(size_t)t];
    int want = 1;
    if (c.literal) {
      const std::string& word = triggers_[(size_t)t].pattern;
      const void* at = memmem(text, length, word.data(), word.size());
      if (!at) continue;
      groups[0] = re2::StringPiece((const char*)at, word.size());
    } else {
      want = std::min(c.re.NumberOfCapturingGroups() + 1, 10);
      if (!c.re.Match(line, 0, length, RE2::UNANCHORED, groups, want)) continue;
    }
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
