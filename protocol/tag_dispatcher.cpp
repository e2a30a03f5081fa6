#include "protocol/tag_dispatcher.h"

#include <climits>
#include <cstring>

#include "support/debug_log.h"

namespace {

// The text read as the C library's atoi reads it (leading white space, a
// sign, digits), but checked: true only for a number from 1 to INT_MAX, so
// a name like "b4294967297" never wraps to a button number.
bool positive_number(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) return false;
  }
  return !negative && v > 0;
}

}  // namespace

void pelk_tag_dispatcher::set_entry(std::vector<entry>& list, const char* name,
                                    pelk_tag_handler handler) {
  if (!name || !name[0]) return;
  for (entry& e : list) {
    if (e.name == name) {
      e.handler = std::move(handler);
      return;
    }
  }
  list.push_back(entry{name, std::move(handler)});
}

void pelk_tag_dispatcher::register_tag(const char* name, pelk_tag_handler handler) {
  set_entry(exact_, name, std::move(handler));
}

void pelk_tag_dispatcher::register_numbered(const char* prefix, pelk_tag_handler handler) {
  set_entry(numbered_, prefix, std::move(handler));
}

void pelk_tag_dispatcher::unregister_tag(const char* name) {
  if (!name) return;
  for (size_t i = 0; i < exact_.size(); ++i) {
    if (exact_[i].name == name) {
      exact_.erase(exact_.begin() + i);
      return;
    }
  }
}

int pelk_tag_dispatcher::has_handler(const char* name) const {
  if (!name) return 0;
  for (const entry& e : exact_)
    if (strcmp(e.name.c_str(), name) == 0) return 1;
  return 0;
}

int pelk_tag_dispatcher::dispatch(const char* name, const char* data, int length) const {
  if (!name) return 0;
  if (!data) {
    data = "";
    length = 0;
  }
  for (const entry& e : exact_) {
    if (strcmp(e.name.c_str(), name) == 0) {
      if (e.handler) e.handler(name, data, length);
      return 1;
    }
  }
  // Numbered buttons: the rest of the name must read as a number above 0
  // the way atoi reads it ("b3", "bf12"; not "b0", not "bfx").
  for (const entry& e : numbered_) {
    size_t n = e.name.size();
    if (strncmp(e.name.c_str(), name, n) == 0 && positive_number(name + n)) {
      if (e.handler) e.handler(name, data, length);
      return 1;
    }
  }
  if (debug_level >= 2)
    debug_log("Warning in pelk_mw::process_tagged_data(), no handler for tag '%s'.\n", name);
  return 0;
}
