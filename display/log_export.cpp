/*
 * Turns coloured runs of text into an HTML page or a plain text file that replaces its target in
 * one step. open creates a temporary file and queues the page head, the run methods pass their
 * bytes through put into one buffer, and commit adds the foot, syncs and renames. The run methods
 * return nothing: the first write error sets failed_, later output is dropped, and commit answers
 * 0. fd_ is -1 while no file is open, which turns the run methods, commit and abandon into no-ops.
 */
#include "display/log_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"

namespace {

// The style block always lists the default palette, whatever scheme is
// current, so a saved page looks the same everywhere.
struct style_class {
  // A printf format with exactly one %06x, filled from color; 0x000088 comes out as 000088.
  const char* line;
  int color;
};
// The class names must match those render_get_html_color returns, or a run would find no rule for
// its colour.
const style_class style_classes[] = {
    {".dwhite  {color:%06x}\n", 0x606060}, {".white   {color:%06x}\n", 0xa0a0a0},
    {".bwhite  {color:%06x}\n", 0xffffff}, {".dred    {color:%06x}\n", 0x550000},
    {".red     {color:%06x}\n", 0xaa0000}, {".bred    {color:%06x}\n", 0xff5555},
    {".dyellow {color:%06x}\n", 0x774000}, {".yellow  {color:%06x}\n", 0xaa8800},
    {".byellow {color:%06x}\n", 0xffff55}, {".dgreen  {color:%06x}\n", 0x005500},
    {".green   {color:%06x}\n", 0x00aa00}, {".bgreen  {color:%06x}\n", 0x55ff55},
    {".dcyan   {color:%06x}\n", 0x008060}, {".cyan    {color:%06x}\n", 0x0080aa},
    {".bcyan   {color:%06x}\n", 0x40ffff}, {".dblue   {color:%06x}\n", 0x000088},
    {".blue    {color:%06x}\n", 0x0000cc}, {".bblue   {color:%06x}\n", 0x5050ff},
    {".dpurple {color:%06x}\n", 0x550088}, {".purple  {color:%06x}\n", 0xaa00cc},
    {".bpurple {color:%06x}\n", 0xff40ff},
};

bool write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    // A short write just advances the loop; a write of zero bytes counts as failure, so the loop
    // cannot spin.
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

const char pelk_log_html_foot[] = "\n</tt></pre></body>\n</html>\n";
// sizeof counts the terminating zero, hence the extra 1.
static_assert(sizeof pelk_log_html_foot == pelk_log_html_foot_length + 1, "foot length");

int pelk_log_html_head(char* out, int room, const char* date_line) {
  if (!out || room <= 0) return -1;
  int used = snprintf(out, (size_t)room,
                      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                      "<html>\n<head>\n<title>Vornhold Logfile - %s</title>\n"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n"
                      "<style type=\"text/css\">\n"
                      "body     {background-color:#000000}\n",
                      date_line ? date_line : "");
  for (const style_class& c : style_classes) {
    // snprintf returns the length it wanted, not what fitted, so used can pass room. Checking
    // before each step keeps out + used inside the array and room - used positive.
    if (used < 0 || used >= room) return -1;
    used += snprintf(out + used, (size_t)(room - used), c.line, c.color);
  }
  if (used < 0 || used >= room) return -1;
  used += snprintf(out + used, (size_t)(room - used), "</style>\n</head>\n<body><pre><tt>\n");
  return used < room ? used : -1;
}

const char* render_get_html_color(int code, int flags) {
  // Names by code, each with its bright and dim form.
  static const char* const names[8][3] = {
      {"white", "bwhite", "dwhite"}, {"red", "bred", "dred"},
      {"green", "bgreen", "dgreen"}, {"yellow", "byellow", "dyellow"},
      {"blue", "bblue", "dblue"},    {"purple", "bpurple", "dpurple"},
      {"cyan", "bcyan", "dcyan"},    {"white", "bwhite", "dwhite"},
  };
  int row;
  if (code == 0) row = 0;
  else if (code >= 0x31 && code <= 0x37) row = code - 0x30;
  else {
    if (debug_level >= 2) debug_log("error in render_get_html_color() - bad color '%d'?\n", code);
    return "bogus";
  }
  // Flag 4 wins when 8 is set too. Code 0x32 with flags 4 picks row 2, form 1: "bgreen".
  const int form = (flags & 4) ? 1 : (flags & 8) ? 2 : 0;
  return names[row][form];
}

int pelk_log_export::open(const char* path, int format, const char* date_line) {
  // Must run before temp_ is overwritten, since it unlinks an unfinished earlier file by that
  // name.
  abandon();
  failed_ = false;
  used_ = 0;
  format_ = format == format_text ? format_text : format_html;
  if (!path || !*path || strlen(path) >= sizeof target_) return 0;
  snprintf(target_, sizeof target_, "%s", path);
  // A name in the target's own folder keeps the rename within one filesystem, which rename
  // requires.
  snprintf(temp_, sizeof temp_, "%s.XXXXXX", path);
  fd_ = mkostemp(temp_, O_CLOEXEC);
  if (fd_ < 0) return 0;
  // mkstemp makes the file private; a saved log is an ordinary document,
  // and one that replaces another keeps that file's permissions.
  struct stat st;
  // fchmod is not subject to the umask, so a new file gets exactly 0644.
  fchmod(fd_, stat(target_, &st) == 0 ? (st.st_mode & 07777) : 0644);

  if (format_ == format_html) {
    char head[2048];
    const int n = pelk_log_html_head(head, (int)sizeof head, date_line);
    if (n < 0) {
      abandon();
      return 0;
    }
    put(head, (size_t)n);
  }
  return 1;
}

void pelk_log_export::write_run(const char* text, size_t length, int code, int attributes) {
  if (fd_ < 0 || !text) return;
  begin_run(code, attributes);
  write_text(text, length);
  end_run();
}

// No record is kept of an open span, so the caller must pair each begin_run with one end_run.
void pelk_log_export::begin_run(int code, int attributes) {
  if (fd_ < 0 || format_ == format_text) return;
  put("<span class=\"");
  put(render_get_html_color(code, attributes));
  put("\">");
}

void pelk_log_export::write_text(const char* text, size_t length) {
  if (fd_ < 0 || !text) return;
  if (format_ == format_text) put(text, length);
  else put_escaped(text, length);
}

void pelk_log_export::end_run() {
  if (fd_ < 0 || format_ == format_text) return;
  put("</span>");
}

int pelk_log_export::commit() {
  if (fd_ < 0) return 0;
  if (format_ == format_html) put(pelk_log_html_foot);
  bool ok = flush() && !failed_;
  // Synced before the rename, so that after a crash the target's name does not lead to data that
  // never reached the disk.
  ok = ok && fsync(fd_) == 0;
  // close stands first in the expression so that it runs even when an earlier step failed.
  ok = (close(fd_) == 0) && ok;
  fd_ = -1;
  if (!ok || rename(temp_, target_) != 0) {
    unlink(temp_);
    return 0;
  }
  // The rename itself made durable.
  char folder[sizeof target_];
  // "/a.html" gives "/", "logs/a.html" gives "logs" and a bare "a.html" gives ".". The new file is
  // already in place here, so trouble with the folder does not change the result.
  snprintf(folder, sizeof folder, "%s", target_);
  char* slash = strrchr(folder, '/');
  if (slash == folder) slash[1] = 0;
  else if (slash) *slash = 0;
  else snprintf(folder, sizeof folder, ".");
  const int dfd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return 1;
}

void pelk_log_export::abandon() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temp_);
}

void pelk_log_export::put(const char* text) { put(text, strlen(text)); }

void pelk_log_export::put(const char* bytes, size_t length) {
  if (failed_) return;
  // With 65000 bytes waiting, 536 are free: a run of 1000 flushes first and then starts at offset
  // 0. Flushing before a direct write also keeps the output in order.
  if (length > buffer_size - used_) {
    if (!flush()) return;
    if (length >= buffer_size) {
      // A run bigger than the buffer goes straight to the file.
      if (!write_all(fd_, bytes, length)) failed_ = true;
      return;
    }
  }
  memcpy(buffer_ + used_, bytes, length);
  used_ += length;
}

void pelk_log_export::put_escaped(const char* text, size_t length) {
  size_t plain = 0;  // start of the bytes not yet written
  for (size_t i = 0; i < length; i++) {
    const char c = text[i];
    // Plain stretches are copied whole: "a<b" becomes the three puts "a", "&lt;" and "b".
    if (c != '<' && c != '>' && c != '&') continue;
    put(text + plain, i - plain);
    put(c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;");
    plain = i + 1;
  }
  put(text + plain, length - plain);
}

bool pelk_log_export::flush() {
  if (failed_) return false;
  if (used_ > 0 && !write_all(fd_, buffer_, used_)) failed_ = true;
  // Emptied after a failure too; the lost bytes are not retried, as failed_ already dooms the
  // file.
  used_ = 0;
  return !failed_;
}
