// The updater's file lists: the local manifest of what the sound pack
// folder holds, the line format it shares with the server's list, and the
// rule for file names that may be written into the folder.
//
// Format (text, one entry per line, at most fenu_max_manifest_line
// characters): hash (first word; at least its first 10 characters
// lower-case hexadecimal), size (second word, optional sign and digits),
// file name (the rest of the line, blanks included). Leading
// blanks and tabs are skipped; empty lines and lines starting with "#" are
// comments.
#pragma once

#include <cstdint>
#include <string>

#include "support/pointer_hash.h"

struct fenu_manifest_entry {
  std::string name;  // relative to the destination folder, "/" separated
  std::string hash;
  int size = 0;
  fenu_manifest_entry* next = nullptr;
};

// Longest line read from a manifest or list (characters, line end excluded).
constexpr int fenu_max_manifest_line = 1023;
// Most entries a manifest or a server list may hold.
constexpr int fenu_max_manifest_entries = 500000;

// Result of parse_manifest_line.
enum { MANIFEST_LINE_ERROR = -1, MANIFEST_LINE_COMMENT = 0, MANIFEST_LINE_ENTRY = 1 };

// Parses one line; on a syntax error logs "Syntax error in " + source + ...
// and the line (two lines) and returns MANIFEST_LINE_ERROR. For an entry
// fills hash, size and name.
int parse_manifest_line(const char* source, const char* line, std::string* hash, int* size,
                        std::string* name);

// True when name may be written below the destination folder: relative,
// "/" separated, no empty, "." or ".." component, no backslash, no control
// byte (below 0x20 or 0x7F), at most fenu_max_manifest_line characters.
bool is_safe_relative_name(const std::string& name);

// A copy of text fit for a log line: control bytes become '?'.
std::string printable_name(const std::string& text);

class fenu_file_manifest {
 public:
  fenu_file_manifest();
  ~fenu_file_manifest();
  fenu_file_manifest(const fenu_file_manifest&) = delete;
  fenu_file_manifest& operator=(const fenu_file_manifest&) = delete;

  // Appends at the end (file order); an existing name takes the new values.
  // 0 when the entry cap is reached.
  int append(const std::string& name, const std::string& hash, int size);
  // Sets the entry of name, pushing a new one at the head.
  int set_entry(const std::string& name, const std::string& hash, int size);
  fenu_manifest_entry* find(const std::string& name) const;
  // Unlinks and deletes entry.
  void remove(fenu_manifest_entry* entry);
  void clear();

  // Writes the header and every entry to a temporary file beside
  // file_name and renames it into place, so a failed save never leaves a
  // half-written manifest. Every line stays within fenu_max_manifest_line:
  // the size is padded to ten columns only where that fits, and an entry
  // that does not fit even so is left out (logged). 1 saved, 0 failed
  // (logged).
  int save_file(const char* file_name) const;

  fenu_manifest_entry* first() const { return head_; }
  int count() const { return count_; }

 private:
  fenu_manifest_entry* head_ = nullptr;
  fenu_manifest_entry* tail_ = nullptr;
  int count_ = 0;
  VoidPointerHashTable index_;
};
