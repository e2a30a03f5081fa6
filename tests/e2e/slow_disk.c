/* A slow disk for the crash-safety test, preloaded into the real client
 * (LD_PRELOAD): every write() to a regular file whose path contains
 * $VH_SLOW_DISK_UNDER goes out 16 bytes at a time with a millisecond's
 * pause before each piece. The write still completes (callers see no short
 * write); only the time a half-written file exists grows from microseconds
 * to the better part of each save, so a kill lands inside a save.
 * The C library's buffered streams write through its own internal call,
 * which no preload can reach, so fsync() of such a file is slow as well
 * (a fifth of a second, like a busy disk flushing): a save written with
 * stdio still spends most of its time with its temporary file present. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static ssize_t (*real_write)(int, const void*, size_t);
static int (*real_fsync)(int);

static int slow_file(int fd) {
  const char* under = getenv("VH_SLOW_DISK_UNDER");
  struct stat st;
  char link[64], path[4096];
  ssize_t n;
  if (!under || !*under || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  return strstr(path, under) != NULL;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  const char* p = (const char*)buffer;
  size_t done = 0;
  if (!real_write) real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (count == 0 || !slow_file(fd)) return real_write(fd, buffer, count);
  while (done < count) {
    struct timespec pause = {0, 1000000};
    size_t piece = count - done < 16 ? count - done : 16;
    ssize_t n;
    nanosleep(&pause, NULL);
    n = real_write(fd, p + done, piece);
    if (n < 0) return done > 0 ? (ssize_t)done : n;
    done += (size_t)n;
  }
  return (ssize_t)done;
}

int fsync(int fd) {
  if (!real_fsync) real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (slow_file(fd)) {
    struct timespec pause = {0, 200000000};
    nanosleep(&pause, NULL);
  }
  return real_fsync(fd);
}
