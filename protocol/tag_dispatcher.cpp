#include "protocol/tag_dispatcher.h"

#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"

void pelk_tag_dispatcher::set_entry(std::vector<entry>& list, const char* name, pelk_tag_handler handler) {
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
    if (strncmp(e.name.c_str(), name, n) == 0 && atoi(name + n) > 0) {
      if (e.handler) e.handler(name, data, length);
      return 1;
    }
  }
  if (debug_level >= 2)
    debug_log("Warning in pelk_mw::process_tagged_data(), no handler for tag '%s'.\n", name);
  return 0;
}
