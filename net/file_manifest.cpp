/*
 * Reads and writes the updater's manifest lines and keeps the entries in memory. Entries sit in a
 * singly linked list, which owns them and fixes the order in which they are saved, and in a hash
 * index by name that points at the same objects. Every change must therefore touch both, and the
 * index lets go of an entry before it is deleted. Saving writes the list in the form that
 * parse_manifest_line reads back, through a temporary file that replaces the old one only after
 * all writes succeeded.
 */
#include "net/file_manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/debug_log.h"
#include "support/files.h"
#include "support/fixed_text.h"

namespace {

// Log class of the manifest's short-hash complaint.
constexpr int log_manifest_detail = 32;
// Hashes shorter than this are written with a complaint.
constexpr size_t expected_hash_length = 20;

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Upper-case digits do not count, so a hash that begins with "AB" is a syntax error.
inline bool is_hash_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Stops at the terminator by itself, since a zero byte is not a blank.
const char* skip_blanks(const char* p) {
  while (is_blank(*p)) p++;
  return p;
}

const char* skip_word(const char* p) {
  while (*p && !is_blank(*p)) p++;
  return p;
}

void syntax_error(const char* source, const char* what, const char* line) {
  pelk_fixed_text msg;
  msg.append("Syntax error in ");
  msg.append(source);
  msg.append(" - ");
  msg.append(what);
  msg.append(" for line:");
  library_log(msg.c_str(), LOG_WARNING);
  library_log(line, LOG_WARNING);
}

// Must give the same value as key_hash for the same name, or find() would look in the wrong place.
// This one takes an entry, the other a std::string.
uint32_t entry_hash(const void* item) {
  const fenu_manifest_entry* e = static_cast<const fenu_manifest_entry*>(item);
  return pelk_one_at_a_time_hash(e->name.data(), e->name.size());
}

uint32_t key_hash(const void* key) {
  const std::string* k = static_cast<const std::string*>(key);
  return pelk_one_at_a_time_hash(k->data(), k->size());
}

int entry_matches(const void* item, const void* key) {
  return static_cast<const fenu_manifest_entry*>(item)->name ==
         *static_cast<const std::string*>(key);
}

// Each line starts with "#" or is empty, so parse_manifest_line skips the header as comments.
const char manifest_header[] =
    "# This is an automatically generated file - do not modify\n"
    "# It contains a list of the files currently managed by the\n"
    "# updater.  Changing or deleting it may cause your next\n"
    "# update to download far more things than it needs.\n"
    "\n";

}  // namespace

// For example, "0123456789abcdef  42 a b.wav" gives that hash, size 42 and the name "a b.wav". The
// outputs are written only after all three fields passed, so a comment or an error leaves them
// unchanged.
int parse_manifest_line(const char* source, const char* line, std::string* hash, int* size,
                        std::string* name) {
  const char* p = skip_blanks(line);
  if (!*p || *p == '#') return MANIFEST_LINE_COMMENT;
  for (int i = 0; i < 10; i++) {
    // The terminator is no hash digit, so a line shorter than ten characters fails here and is not
    // read past its end. Characters of the word after the tenth are taken unchecked.
    if (!is_hash_digit(p[i])) {
      syntax_error(source, "bad or missing hash field", line);
      return MANIFEST_LINE_ERROR;
    }
  }
  const char* hash_end = skip_word(p);
  const char* s = skip_blanks(hash_end);
  const char* digits = s;
  bool negative = false;
  if (*digits == '+' || *digits == '-') negative = *digits++ == '-';
  int64_t value = 0;
  const char* d = digits;
  for (; *d >= '0' && *d <= '9'; ++d) {
    value = value * 10 + (*d - '0');
    // Stopping at the first value above INT32_MAX keeps the 64-bit sum from overflowing, however
    // many digits follow.
    if (value > INT32_MAX) break;
  }
  // Rejects a missing number, one that is too large, such as 2147483648, and one with other
  // characters attached, such as "12x".
  if (d == digits || value > INT32_MAX || (*d && !is_blank(*d))) {
    syntax_error(source, "bad or missing file size", line);
    return MANIFEST_LINE_ERROR;
  }
  const char* n = skip_blanks(d);
  if (!*n) {
    syntax_error(source, "missing file name", line);
    return MANIFEST_LINE_ERROR;
  }
  hash->assign(p, (size_t)(hash_end - p));
  *size = (int)(negative ? -value : value);
  name->assign(n);
  return MANIFEST_LINE_ENTRY;
}

bool is_safe_relative_name(const std::string& name) {
  return name.size() <= (size_t)fenu_max_manifest_line &&
         pelk_is_safe_relative_path(name.data(), name.size());
}

std::string printable_name(const std::string& text) {
  std::string out(text);
  for (char& c : out) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
    // into '?' as well, which would spoil UTF-8 names.
    if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

fenu_file_manifest::fenu_file_manifest() : index_(entry_hash, key_hash, entry_matches) {}

fenu_file_manifest::~fenu_file_manifest() { clear(); }

void fenu_file_manifest::clear() {
  // Emptied while the entries still exist, since it holds pointers to them.
  index_.clear();
  while (head_) {
    fenu_manifest_entry* next = head_->next;
    delete head_;
    head_ = next;
  }
  tail_ = nullptr;
  count_ = 0;
}

fenu_manifest_entry* fenu_file_manifest::find(const std::string& name) const {
  // The index hands this pointer to key_hash and entry_matches, which both expect a std::string.
  return static_cast<fenu_manifest_entry*>(index_.find(&name));
}

int fenu_file_manifest::append(const std::string& name, const std::string& hash, int size) {
  if (fenu_manifest_entry* e = find(name)) {
    e->hash = hash;
    e->size = size;
    return 1;
  }
  // Tested after the lookup, so a full manifest can still update the entries it has.
  if (count_ >= fenu_max_manifest_entries) return 0;
  fenu_manifest_entry* e = new fenu_manifest_entry{name, hash, size, nullptr};
  // The index comes before the list: if it refuses the entry, the list has not been touched and
  // only the new object has to go.
  if (!index_.add(e)) {
    delete e;
    return 0;
  }
  if (tail_) tail_->next = e;
  else head_ = e;
  tail_ = e;
  count_++;
  return 1;
}

int fenu_file_manifest::set_entry(const std::string& name, const std::string& hash, int size) {
  if (fenu_manifest_entry* e = find(name)) {
    e->hash = hash;
    e->size = size;
    return 1;
  }
  if (count_ >= fenu_max_manifest_entries) return 0;
  // The new entry already points at the old head, so nothing is linked until head_ changes below.
  // When the list was empty it becomes the tail too, which append() relies on.
  fenu_manifest_entry* e = new fenu_manifest_entry{name, hash, size, head_};
  if (!index_.add(e)) {
    delete e;
    return 0;
  }
  head_ = e;
  if (!tail_) tail_ = e;
  count_++;
  return 1;
}

// Walks from the head to learn the predecessor, so the cost grows with the list. An entry that is
// not in the list changes nothing.
void fenu_file_manifest::remove(fenu_manifest_entry* entry) {
  fenu_manifest_entry* previous = nullptr;
  for (fenu_manifest_entry* e = head_; e; previous = e, e = e->next) {
    if (e != entry) continue;
    if (previous) previous->next = e->next;
    else head_ = e->next;
    // Removing the only entry leaves previous null, so head_ and tail_ both end up null.
    if (tail_ == e) tail_ = previous;
    index_.remove(e);
    delete e;
    count_--;
    return;
  }
}

int fenu_file_manifest::save_file(const char* file_name) const {
  std::string temporary = std::string(file_name ? file_name : "") + ".tmp";
  bool ok = file_name && *file_name;
  FILE* f = nullptr;
  if (ok) {
    // O_NOFOLLOW makes the open fail when the temporary name is a symbolic link. A leftover from
    // an earlier save is cut to zero length and reused.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !f) close(fd);
    ok = f != nullptr;
  }
  if (ok) {
    ok = fputs(manifest_header, f) >= 0;
    for (const fenu_manifest_entry* e = head_; ok && e; e = e->next) {
      if (e->hash.size() < expected_hash_length) {
        pelk_fixed_text msg;
        msg.append("Error in fenu_file_manifest::save_file(), file '");
        msg.append(printable_name(e->name).c_str());
        msg.appendf("' had short hash len of %d.", (int)e->hash.size());
        library_log(msg.c_str(), log_manifest_detail);
      }
      // The size goes in ten columns where the line still fits the reader's
      // limit and unpadded where it would not, so every entry that came from
      // a line the reader took fits again.
      char size_text[16];
      // The 2 counts the separating spaces. A hash of 40 and a name of 971 give 1013, and ten
      // columns of size make exactly 1023; with one more character in the name the size is written
      // unpadded.
      const size_t fixed = e->hash.size() + e->name.size() + 2;
      size_t width = (size_t)snprintf(size_text, sizeof size_text, "%10d", e->size);
      if (fixed + width > (size_t)fenu_max_manifest_line)
        width = (size_t)snprintf(size_text, sizeof size_text, "%d", e->size);
      if (fixed + width > (size_t)fenu_max_manifest_line) {
        pelk_fixed_text msg;
        msg.append("Error in fenu_file_manifest::save_file(), the line of file '");
        msg.append(printable_name(e->name).c_str());
        msg.appendf("' would be longer than %d characters, not saved.", fenu_max_manifest_line);
        library_log(msg.c_str(), LOG_WARNING);
        continue;
      }
      ok = fprintf(f, "%s %s %s\n", e->hash.c_str(), size_text, e->name.c_str()) > 0;
    }
    // The call stands before "&& ok" so that it runs even after an earlier failure; the same goes
    // for fsync.
    ok = fflush(f) == 0 && ok;
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = fsync(fileno(f)) == 0 && ok;
  }
  if (f && fclose(f) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), file_name) == 0;
  if (!ok) {
    // Removed only if this call opened it.
    if (f) unlink(temporary.c_str());
    pelk_fixed_text msg;
    msg.append("Error in fenu_file_manifest::save_file() - unable to save file '");
    msg.append(file_name);
    msg.append("'.");
    library_log(msg.c_str(), LOG_WARNING);
    return 0;
  }
  return 1;
}
