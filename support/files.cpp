/*
 * Reads text lines, opens settings files, checks relative names, creates folders and takes file
 * locks, all on top of POSIX calls. The parts stand alone, except that the writeable-folder check
 * creates its folder through pelk_recursive_mkdir(), and lock_file() and unlock_file() share
 * set_ofd_lock(). The descriptor lock_file() returns is the lock itself: the caller keeps it and
 * hands it to unlock_file(), which closes it. No state is kept here between calls.
 */
#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/debug_log.h"
#include "support/fixed_text.h"

namespace {

inline bool is_path_separator(char c) { return c == '/' || c == '\\'; }

// Length of the bytes lock_file() locks; the rest of the file is free.
constexpr off_t lock_length = 256;

// The lock belongs to the open file description, not to the process, so a second open() of the
// same file conflicts even within one process. F_OFD_SETLK does not wait: a conflict fails at
// once. It requires l_pid to be 0, which the memset provides.
int set_ofd_lock(int fd, short type) {
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = lock_length;
  return fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace

// Returns the text length plus one, so an empty line gives 1 and 0 is left for end of file or a
// bad argument. LF, NUL or end of file ends a line and CRs are dropped: "ab\r\n" gives "ab" and 3.
int fget_line(FILE* file, char* buffer, int size) {
  if (!file || !buffer || size <= 0) {
    library_log("Error in fget_line(), bad argument.", LOG_ERROR);
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  int c = fgetc(file);
  if (c == EOF) {
    buffer[0] = 0;
    return 0;
  }
  int n = 0;
  for (;; c = fgetc(file)) {
    if (c == EOF || c == '\n' || c == 0) break;
    if (c == '\r') continue;
    if (n >= size - 1) {
      // The line is longer than the buffer. A line end right here means it
      // fitted exactly; anything else goes back for the next call.
      while (c == '\r') c = fgetc(file);
      if (c == EOF || c == '\n' || c == 0) break;
      // The unread rest comes back as the next line: with size 4, "abcdef\n" gives "abc" and then
      // "def", each returning 4.
      ungetc(c, file);
      buffer[n] = 0;
      library_log("Warning in fget_line(), string overflow.  String was:", LOG_USAGE);
      library_log(buffer, LOG_USAGE);
      return n + 1;
    }
    buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = 0;
  return n + 1;
}

FILE* pelk_open_settings_file(const char* path) {
  if (!path) return nullptr;
  // Non-blocking, so that opening a FIFO with no writer returns at once.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Checked on the descriptor rather than the path, so the file tested is the one that will be
  // read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    pelk_fixed_text msg;
    msg.appendf("Warning in pelk_open_settings_file(), '%s' is not a regular file, not read.",
                path);
    library_log(msg.c_str(), LOG_WARNING);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  // fdopen() takes the descriptor over only when it succeeds.
  if (!f) close(fd);
  return f;
}

bool pelk_is_safe_relative_path(const char* name, size_t length) {
  if (!name || length == 0) return false;
  size_t start = 0;
  for (size_t i = 0; i <= length; i++) {
    // A "/" is imagined one past the end, so the last component meets the same test as the others:
    // "a/.." fails at i = 4 with start 2 and n 2, while "..." passes.
    const unsigned char c = i < length ? static_cast<unsigned char>(name[i]) : '/';
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
    if (c != '/') continue;
    const size_t n = i - start;
    if (n == 0) return false;  // leading, trailing or doubled "/"
    if (name[start] == '.' && (n == 1 || (n == 2 && name[start + 1] == '.'))) return false;
    start = i + 1;
  }
  return true;
}

// Creates only components followed by a separator: "a/b/c" makes "a" and "a/b", "a/b/c/" makes all
// three. It stops at the first failure and leaves the folders made so far.
int pelk_recursive_mkdir(const char* path, int mode, std::string* failed_path) {
  if (!path) {
    library_log("Error in pelk_recursive_mkdir(), NULL path.", LOG_ERROR);
    return 0;
  }
  std::string built;
  const char* p = path;
  if (is_path_separator(p[0]) && is_path_separator(p[1])) {
    // Network path: "//server/" is taken as it is and never created.
    const char* server = p + 2;
    const char* end = server;
    while (*end && !is_path_separator(*end)) end++;
    built = "//";
    built.append(server, static_cast<size_t>(end - server));
    if (!*end) {
      if (failed_path) *failed_path = built;
      return 0;
    }
    built += "/";
    p = end + 1;
  } else if (is_path_separator(p[0])) {
    built = "/";
    p++;
  } else {
    const char* colon = strchr(p, ':');
    const char* sep = strpbrk(p, "/\\");
    // A colon before the first separator marks a drive prefix, kept but not created: "c:/x/"
    // starts built at "c:/".
    if (colon && (!sep || colon < sep)) {
      built.assign(p, static_cast<size_t>(colon - p + 1));
      p = colon + 1;
      if (is_path_separator(*p)) {
        built += "/";
        p++;
      }
    }
  }
  while (*p) {
    const char* end = p;
    while (*end && !is_path_separator(*end)) end++;
    if (!*end) break;  // the last component is a file name
    if (end > p) {
      built.append(p, static_cast<size_t>(end - p));
      if (mkdir(built.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
        if (failed_path) *failed_path = built;
        return 0;
      }
      built += "/";
    }
    p = end + 1;
  }
  return 1;
}

int pelk_create_and_check_writeable_directory(const char* path, int mode,
                                              std::string* failed_path) {
  if (!path) {
    library_log("Error in pelk_create_and_check_writeable_directory(), NULL path.", LOG_ERROR);
    return 0;
  }
  std::string test_file;
  if (*path) {
    std::string dir(path);
    // The added "/" makes the last component of path count as a folder to create. An empty path
    // skips this and tests the current directory.
    dir += "/";
    if (!pelk_recursive_mkdir(dir.c_str(), mode, failed_path)) return 0;
    test_file = path;
    test_file += "/";
  }
  test_file += "xx-rw-test.qqq";
  int fd = open(test_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (failed_path) *failed_path = test_file;
    return 0;
  }
  close(fd);
  unlink(test_file.c_str());
  return 1;
}

int lock_file(const char* path) {
  if (!path) {
    library_log("Error in lock_file(), NULL path.", LOG_ERROR);
    return -1;
  }
  // Not O_TRUNC: the truncation waits until the lock is ours, so a loser
  // never empties the winner's file.
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (set_ofd_lock(fd, F_WRLCK) != 0) {
    close(fd);
    return -1;
  }
  // A failed truncation only warns, because the lock is already held and does not depend on the
  // contents.
  if (ftruncate(fd, 0) != 0) {
    pelk_fixed_text msg;
    msg.appendf("Warning in lock_file(), unable to truncate '%s': %s.", path, strerror(errno));
    library_log(msg.c_str(), LOG_WARNING);
  }
  return fd;
}

// Accepts the -1 of a failed lock_file(). The descriptor is closed even when unlocking fails, so
// the handle is spent either way; the file stays on disk.
int unlock_file(int handle) {
  if (handle < 0) return 0;
  int ok = set_ofd_lock(handle, F_UNLCK) == 0;
  close(handle);
  return ok;
}
