#include "config/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/debug_log.h"

pelk_atomic_file::pelk_atomic_file(const std::string& path)
    : path_(path), temp_path_(path + ".tmp") {
  // Whatever sits under the temporary name (a crash's leftover, or a link
  // planted to make the save write elsewhere) is removed, never followed:
  // unlink takes the link itself, and the new file is made here or not at
  // all.
  unlink(temp_path_.c_str());
  int fd = open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (debug_level >= 1)
      debug_log("pelk_atomic_file - unable to create '%s': %s.\n", temp_path_.c_str(),
                strerror(errno));
    return;
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    close(fd);
    unlink(temp_path_.c_str());
  }
}

pelk_atomic_file::~pelk_atomic_file() { abandon(); }

void pelk_atomic_file::abandon() {
  if (!file_) return;
  fclose(file_);
  file_ = nullptr;
  unlink(temp_path_.c_str());
}

int pelk_atomic_file::commit() {
  if (!file_) return 0;
  bool ok = fflush(file_) == 0 && !ferror(file_);
  ok = ok && fsync(fileno(file_)) == 0;
  // fclose also reports a failed final write.
  ok = (fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (!ok || rename(temp_path_.c_str(), path_.c_str()) != 0) {
    unlink(temp_path_.c_str());
    return 0;
  }
  // Make the rename itself durable.
  std::string dir =
      path_.substr(0, path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/'));
  if (dir.empty()) dir = ".";
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return 1;
}
