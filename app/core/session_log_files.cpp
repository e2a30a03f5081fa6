// The session log's day files as files: mending the torn end of one an
// earlier run left, and keeping the folder within its limit.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/session_log.h"
#include "display/log_export.h"
#include "support/debug_log.h"

namespace {

// How far back from its end a torn file is read to mend it: more than one
// write and one line.
constexpr size_t mend_window = 256 * 1024;

const char body_start[] = "<body><pre><tt>\n";

// "YYYY-MM-DD.txt" / ".html".
bool is_day_file(const char* name) {
  static const char pattern[] = "dddd-dd-dd.";
  // A short name stops the loop at its closing zero byte, which is neither a digit nor the
  // expected mark, so nothing past it is read: "2024-05" is refused at index 7, where '-' is due.
  for (int i = 0; i < 11; i++) {
    const char c = name[i];
    if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return false;
  }
  // The ending must match to its last byte, so "2024-05-01.txt.bak" is not a day file and is
  // neither counted nor deleted.
  return !strcmp(name + 11, "txt") || !strcmp(name + 11, "html");
}

bool starts(const char* p, const char* end, const char* word) {
  const size_t n = strlen(word);
  // The length is compared first because the data has no closing zero byte: a word cut off by the
  // end of the line is simply no match.
  return (size_t)(end - p) >= n && !memcmp(p, word, n);
}

// One line of the page's text (without its newline): spans that are not
// nested and closed, text without a bare '<' or '>'.
bool whole_html_line(const char* p, const char* end) {
  bool open = false;
  while (p < end) {
    if (*p == '>') return false;
    if (*p != '<') {
      p++;
      continue;
    }
    if (open && starts(p, end, "</span>")) {
      open = false;
      p += 7;
      continue;
    }
    if (open) return false;
    if (starts(p, end, "<span class=\"")) {
      p += 13;
      const char* name = p;
      while (p < end && *p >= 'a' && *p <= 'z') p++;
      // An empty class name, or one with anything but lowercase letters, makes the whole line
      // count as torn.
      if (p == name || !starts(p, end, "\">")) return false;
      p += 2;
    } else if (starts(p, end, "<span style=\"color:#")) {
      p += 20;
      for (int i = 0; i < 6; i++, p++)
        if (p >= end || !((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
      if (!starts(p, end, "\">")) return false;
      p += 2;
    } else {
      return false;
    }
    open = true;
  }
  // A line that ends inside a span is torn too, even when its text looks complete.
  return !open;
}

}  // namespace

int64_t pelk_log_whole_html(const char* data, size_t length, bool at_start) {
  const char* p = data;
  const char* end = data + length;
  if (at_start) {
    const char* body = (const char*)memmem(data, length, body_start, sizeof body_start - 1);
    if (!body) return -1;
    p = body + sizeof body_start - 1;
  }
  // Starting at p rather than at data means a page with a head and no lines yet keeps its head.
  const char* whole = p;
  while (p < end) {
    const char* newline = (const char*)memchr(p, '\n', (size_t)(end - p));
    // The scan stops at the first line that is unfinished or malformed, and what follows is given
    // up even if later lines are whole. With "ab\ncd" after the head, the result is the head's
    // length plus 3.
    if (!newline || !whole_html_line(p, newline)) break;
    p = whole = newline + 1;
  }
  return whole - data;
}

// A file of an earlier run of the day: appended to where its whole text
// ends, after a torn last write was cut back.
bool pelk_session_log::mend(int64_t size) {
  // A file of 300000 bytes is read from 37856 on, its last 262144 bytes; one no larger than the
  // window is read whole, and from is then 0.
  const int64_t from = size > (int64_t)mend_window ? size - (int64_t)mend_window : 0;
  std::vector<char> tail((size_t)(size - from));
  size_t got = 0;
  // pread may return less than was asked for, so the loop goes on until the tail is full. End of
  // file before that means the file is shorter than size says, and is reported as EIO.
  while (got < tail.size()) {
    const ssize_t n =
        pread(fd_, tail.data() + got, tail.size() - got, (off_t)(from + (int64_t)got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("read", n < 0 ? errno : EIO);
      return false;
    }
    got += (size_t)n;
  }
  const char* data = tail.data();
  const size_t length = tail.size();
  if (file_format_ == format_html) {
    const size_t foot = pelk_log_html_foot_length;
    if (length >= foot && !memcmp(data + length - foot, pelk_log_html_foot, foot)) {
      // The text ends before the closing lines, so the next write starts on top of them and puts
      // them back after the new text.
      end_ = size - (int64_t)foot;
      return true;
    }
    // Lines start after the window's first newline (or after the head).
    size_t skip = 0;
    if (from > 0) {
      const char* newline = (const char*)memchr(data, '\n', length);
      skip = newline ? (size_t)(newline - data) + 1 : length;
    }
    const int64_t whole = pelk_log_whole_html(data + skip, length - skip, from == 0);
    // Only a file read from its start can give -1. It has no head to append after, so logging
    // fails here, before anything in the file is cut.
    if (whole < 0) {
      fail("append to", EINVAL);
      return false;
    }
    // The three parts add up to a file offset: from 37856, skip 100 and whole 262000 give 299956,
    // so a file of 300000 bytes loses its last 44.
    end_ = from + (int64_t)skip + whole;
  } else {
    if (length && data[length - 1] == '\n') {
      end_ = size;
      return true;
    }
    const char* last = (const char*)memrchr(data, '\n', length);
    // The newline itself is kept: "ab\ncd" is cut to 3 bytes.
    end_ = last ? from + (last - data) + 1 : from;
  }
  if (debug_level >= 1)
    debug_log("session log: '%s' was cut at %lld of %lld bytes; mended.\n", path_.c_str(),
              (long long)end_, (long long)size);
  // The cut comes before the closing lines are written, or the rest of a longer torn tail would
  // stay behind them. end_ is not moved past them, as the next write has to replace them.
  if (ftruncate(fd_, (off_t)end_) != 0) {
    fail("mend", errno);
    return false;
  }
  if (file_format_ == format_html &&
      !pelk_log_write_at(fd_, pelk_log_html_foot, pelk_log_html_foot_length, end_)) {
    fail("write", errno);
    return false;
  }
  return true;
}

namespace {

struct day_file {
  std::string day;  // "YYYY-MM-DD"
  std::string path;
  int64_t size;
};

std::vector<day_file> list_day_files(const std::string& folder) {
  std::vector<day_file> files;
  DIR* top = opendir(folder.c_str());
  if (!top) return files;
  while (const dirent* character = readdir(top)) {
    // This passes over "." and ".." as well as hidden folders.
    if (character->d_name[0] == '.') continue;
    const std::string dir = folder + "/" + character->d_name;
    DIR* days = opendir(dir.c_str());
    if (!days) continue;
    while (const dirent* entry = readdir(days)) {
      if (!is_day_file(entry->d_name)) continue;
      const std::string path = dir + "/" + entry->d_name;
      struct stat st;
      // lstat does not follow links, so a symbolic link named like a day file is left out of the
      // total and never deleted.
      if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      files.push_back(day_file{std::string(entry->d_name, 10), path, (int64_t)st.st_size});
    }
    if (closedir(days) != 0)
      debug_log("session log: closedir '%s': %s\n", dir.c_str(), strerror(errno));
  }
  if (closedir(top) != 0)
    debug_log("session log: closedir '%s': %s\n", folder.c_str(), strerror(errno));
  return files;
}

}  // namespace

void pelk_session_log::count_folder() {
  folder_bytes_ = 0;
  for (const day_file& f : list_day_files(folder_)) folder_bytes_ += f.size;
}

// Over the limit: the oldest day files go first, the one being written never.
void pelk_session_log::prune() {
  std::vector<day_file> files = list_day_files(folder_);
  // Dates of fixed width sort as text in calendar order. Files of the same day go by path, which
  // keeps the order the same from run to run.
  std::sort(files.begin(), files.end(), [](const day_file& a, const day_file& b) {
    return a.day != b.day ? a.day < b.day : a.path < b.path;
  });
  int64_t total = 0;
  for (const day_file& f : files) total += f.size;
  int deleted = 0;
  for (const day_file& f : files) {
    // With files of 400, 300 and 500 bytes, oldest first, and a limit of 900, deleting the first
    // brings 1200 down to 800 and the rest stay.
    if (total <= limit_) break;
    // The paths are compared as text, so path_ has to be built as list_day_files() builds its own:
    // folder, character folder and file name joined by single slashes. The open file still counts
    // in total.
    if (f.path == path_) continue;
    if (unlink(f.path.c_str()) != 0) {
      debug_log("session log: cannot delete '%s' (%s).\n", f.path.c_str(), strerror(errno));
      // A file that cannot be deleted keeps its size in total, and the next oldest is tried
      // instead.
      continue;
    }
    total -= f.size;
    deleted++;
  }
  folder_bytes_ = total;
  if (deleted) {
    // The limit is rounded up to whole megabytes for the message: 1500000 bytes are shown as 2 MB.
    char text[160];
    if (deleted == 1)
      snprintf(text, sizeof text,
               "The session log folder is over its limit of %lld MB: deleted the oldest day file.",
               (long long)((limit_ + (1 << 20) - 1) >> 20));
    else
      snprintf(text, sizeof text,
               "The session log folder is over its limit of %lld MB: deleted the %d oldest day "
               "files.",
               (long long)((limit_ + (1 << 20) - 1) >> 20), deleted);
    host_.log_message(text);
  }
  // Still being over here means the loop went through the whole list without reaching the limit.
  if (total > limit_) {
    char text[160];
    snprintf(text, sizeof text,
             "Session logging stopped: today's file alone is over the log folder's limit of "
             "%lld MB.",
             (long long)((limit_ + (1 << 20) - 1) >> 20));
    stop(text);
  }
}
