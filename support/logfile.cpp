#include "support/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/debug_log.h"

int pelk_signal_safe_logfile::open(const char* file_name) {
  close();
  if (!file_name) return 0;
  int fd = ::open(file_name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    ::close(fd);
    return 0;
  }
  // Emptied only once the checks passed: O_TRUNC would cut a foreign
  // file before they ran.
  if (ftruncate(fd, 0) != 0) {
    ::close(fd);
    return 0;
  }
  owns_fd_ = true;
  fd_ = fd;
  return 1;
}

int pelk_signal_safe_logfile::open_stdout() {
  close();
  if (fcntl(STDOUT_FILENO, F_GETFD) < 0) return 0;
  owns_fd_ = false;
  fd_ = STDOUT_FILENO;
  return 1;
}

void pelk_signal_safe_logfile::close() {
  int fd = fd_.exchange(-1);
  if (fd >= 0 && owns_fd_) ::close(fd);
  owns_fd_ = false;
}

int pelk_signal_safe_logfile::write(const char* text) {
  if (!text) text = "(null)";
  return write(text, static_cast<int>(strlen(text)));
}

int pelk_signal_safe_logfile::write(const char* text, int length) {
  if (!text) return write("(null)");
  if (length < 0) return 0;
  int depth = depth_.fetch_add(1);
  if (depth >= max_depth) {
    depth_.fetch_sub(1);
    return 0;
  }
  int fd = fd_.load();
  if (depth == max_depth - 1) {
    // Straight to the handle: going through the debug log would come back
    // here, and the depth counter already blocks anything nested below.
    static const char report[] =
        "Error in pelk_signal_safe_logfile::write(), recursion limiter triggered.\n";
    if (fd >= 0 && library_log_would_write(LOG_USAGE)) {
      ssize_t ignored = ::write(fd, report, sizeof report - 1);
      (void)ignored;
    }
    depth_.fetch_sub(1);
    return 0;
  }
  bool ok = false;
  if (fd >= 0) {
    ssize_t done = 0;
    while (done < length) {
      ssize_t n = ::write(fd, text + done, static_cast<size_t>(length - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += n;
    }
    ok = done == length;
  }
  depth_.fetch_sub(1);
  if (ok) {
    write_failed_ = false;
    return 1;
  }
  // Report only the first failure of a run; the report itself may come
  // back here and fail, which the flag keeps quiet.
  if (!write_failed_.exchange(true)) {
    library_log("Error in pelk_signal_safe_logfile::write(), write failed.", LOG_USAGE);
  }
  return 0;
}

int pelk_signal_safe_logfile::write_int(long long number) {
  char digits[24];
  int pos = sizeof digits;
  // Work on the negative side so the smallest value needs no special case.
  long long n = number > 0 ? -number : number;
  do {
    digits[--pos] = static_cast<char>('0' - (n % 10));
    n /= 10;
  } while (n != 0);
  if (number < 0) digits[--pos] = '-';
  return write(digits + pos, static_cast<int>(sizeof digits) - pos);
}
