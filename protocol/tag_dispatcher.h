// Tagged records are handed to whoever registered the tag's exact name.
// Names of numbered buttons ("b3", "bf3") go to a prefix handler when the
// text after the prefix reads as a number above 0.
#pragma once

#include <functional>
#include <string>
#include <vector>

using pelk_tag_handler = std::function<void(const char* name, const char* data, int length)>;

class pelk_tag_dispatcher {
 public:
  // Registers (or replaces) the handler of one exact, case-sensitive name.
  void register_tag(const char* name, pelk_tag_handler handler);
  // Numbered names: prefixes are tried in registration order, so register
  // "bf" before "b".
  void register_numbered(const char* prefix, pelk_tag_handler handler);
  void unregister_tag(const char* name);

  // Runs the handler; 1 when one ran, 0 after logging "no handler".
  int dispatch(const char* name, const char* data, int length) const;
  int has_handler(const char* name) const;

 private:
  struct entry {
    std::string name;
    pelk_tag_handler handler;
  };
  // Replaces the handler of an entry with this name or appends one; empty
  // names are ignored.
  static void set_entry(std::vector<entry>& list, const char* name, pelk_tag_handler handler);

  std::vector<entry> exact_;
  std::vector<entry> numbered_;
};
