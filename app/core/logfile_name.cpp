/*
 * Builds and adjusts suggested log file names and picks folders by plain string work; only the
 * start folder lookup touches the file system.
 */
#include "app/core/logfile_name.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

constexpr size_t name_limit = 40;

const char* extension_of(int filter) { return filter == PELK_LOGFILE_TEXT ? ".txt" : ".html"; }

bool ends_with_nocase(const std::string& text, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  // The strict comparison means a name that is nothing but ".txt" does not count as having an
  // extension.
  return text.size() > n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts; a path that cannot be examined does
  // not.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string pelk_logfile_name(const std::string& character, int year, int month, int day,
                              int filter) {
  std::string name = "vornhold-";
  size_t kept = 0;
  for (unsigned char c : character) {
    // Counts bytes, not characters: a two-byte UTF-8 letter uses two of the 40 and becomes "__".
    if (kept++ == name_limit) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    name += plain ? (char)c : '_';
  }
  if (kept) name += '-';
  char date[32];
  snprintf(date, sizeof(date), "%04d-%02d-%02d", year, month, day);
  return name + date + extension_of(filter);
}

std::string pelk_logfile_name_for_filter(const std::string& name, int filter) {
  // Only the last extension is replaced: "a.txt.HTML" with the text filter becomes "a.txt.txt".
  for (const char* known : {".html", ".htm", ".txt"}) {
    if (!ends_with_nocase(name, known)) continue;
    return name.substr(0, name.size() - std::char_traits<char>::length(known)) +
           extension_of(filter);
  }
  return name;
}

std::string pelk_logfile_start_folder(const std::string& last, const std::string& documents,
                                      const std::string& home) {
  for (const std::string* folder : {&last, &documents, &home})
    if (is_folder(*folder)) return *folder;
  return std::string();
}

std::string pelk_logfile_folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  // "/a/b.txt" gives "/a"; cutting "/b.txt" the same way would leave an empty string, hence the
  // root case.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
