#include "app/core/session_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "display/ansi_palette.h"
#include "display/log_export.h"
#include "support/debug_log.h"

namespace {

const char* extension(int format) {
  return format == pelk_session_log::format_html ? "html" : "txt";
}

// The palette entry of a colour as the tap gives it (the current palette
// first: text keeps the colours it was shown in when the palette changes);
// -1 when it is none.
int entry_of(uint32_t rgb) {
  const int current = ansi_current_scheme();
  for (int k = -1; k < 4; k++) {
    if (k == current) continue;
    const int* table = ansi_palette_table(k < 0 ? current : k);
    for (int i = 0; i < ansi_palette_size; i++)
      if ((uint32_t)table[i] == rgb) return i;
  }
  return -1;
}

}  // namespace

int64_t pelk_log_clock::wall_seconds() { return (int64_t)time(nullptr); }

int64_t pelk_log_clock::steady_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

std::string pelk_log_folder_name(const char* name) {
  std::string out;
  for (const char* p = name ? name : ""; *p && (int)out.size() < pelk_log_max_name; p++) {
    const char c = *p;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    out += keep ? c : '_';
  }
  return out.empty() ? "unknown" : out;
}

pelk_session_log::pelk_session_log(pelk_session_log_host& host, pelk_log_clock& clock)
    : host_(host), clock_(clock), stage_(pelk_log_writer::stage_fill) {}

pelk_session_log::~pelk_session_log() { close_file(); }

void pelk_session_log::configure(bool on, int format, const char* name) {
  if (on && !on_) stopped_ = false;  // turned on again: try again
  on_ = on;
  format_ = format == format_html ? format_html : format_text;
  const char* character = name && *name ? name : "";
  if (raw_name_ != character) {
    raw_name_ = character;
    name_ = pelk_log_folder_name(character);
  }
  if (!on_ || stopped_) {
    close_file();
    return;
  }
  if (fd_ >= 0 && file_format_ == format_ && file_owner_ == name_ &&
      clock_.wall_seconds() < next_midnight_)
    return;
  close_file();
  open_file();
}

void pelk_session_log::tick() {
  if (fd_ < 0) return;
  if (!check_writer()) return;
  if (clock_.wall_seconds() >= next_midnight_) {
    close_file();
    open_file();
    return;
  }
  if (pending() && clock_.steady_ms() - batched_since_ >= flush_interval_ms) send_batch();
  if (fd_ >= 0) account();
}

void pelk_session_log::send() {
  if (fd_ < 0 || !check_writer()) return;
  send_batch();
}

void pelk_session_log::flush() {
  // Three rounds at most: the stage may wait for a batch, then a note of
  // lines lost while the writer was behind may follow it.
  for (int round = 0; round < 3 && fd_ >= 0 && pending(); round++) {
    send_batch();
    writer_.wait_idle();
  }
  if (fd_ >= 0 && check_writer()) account();
}

void pelk_session_log::finish(const pelk_shown_line* pending) {
  if (pending && pending->length > 0) line_shown(*pending);
  close_file();
}

// Where a line's record goes: the stage, emptied into a batch when full;
// null while the writer is behind and every batch is queued (the line is
// counted).
pelk_log_batch* pelk_session_log::stage() {
  if (stage_.full() && !move_stage()) return nullptr;
  if (fd_ < 0) return nullptr;  // the write stopped logging
  if (!pending()) batched_since_ = clock_.steady_ms();
  return &stage_;
}

// The stage's records in one copy to the batch the writer gets next (sent
// when full); false when no batch is free.
bool pelk_session_log::move_stage() {
  if (stage_.empty()) return true;
  if (batch_ && batch_->full()) send_batch_only();
  if (fd_ < 0) return false;
  if (!batch_ && !(batch_ = writer_.take())) return false;
  if (!batch_->append(stage_)) {
    debug_log("session log: a stage did not fit its batch.\n");  // never: batches have its room
    return false;
  }
  stage_.clear();
  if (missed_) {
    char text[160];
    snprintf(text, sizeof text,
             "Session log: the disk was too slow to keep up; %u lines were not logged.",
             (unsigned)missed_);
    debug_log("%s\n", text);
    host_.log_message(text);
    stage_.begin(pelk_log_batch::missed, missed_, 0);
    missed_ = 0;
  }
  return true;
}

void pelk_session_log::send_batch() {
  if (!move_stage()) return;
  send_batch_only();
}

void pelk_session_log::send_batch_only() {
  if (!batch_ || batch_->empty()) return;
  writer_.send(batch_);
  batch_ = nullptr;
  if (check_writer()) account();
}

// What the writer wrote so far counts against the folder's limit.
void pelk_session_log::account() {
  folder_bytes_ += writer_.take_written();
  if (folder_bytes_ > limit_) prune();
}

// A failure the writer met stops logging here, on the main thread.
bool pelk_session_log::check_writer() {
  const int error = writer_.error();
  if (!error) return true;
  fail("write", error);
  return false;
}

void pelk_session_log::line_shown(const pelk_shown_line& line) {
  if (fd_ < 0) return;
  if (clock_.wall_seconds() >= next_midnight_) {
    close_file();
    if (!open_file()) return;
  }
  if (line.length > pelk_line_assembler::max_line ||
      line.piece_count > pelk_line_assembler::max_pieces)
    return;  // more than the tap hands over: never
  pelk_log_batch* b = stage();
  if (!b) {
    if (fd_ >= 0) missed_++;
    return;
  }
  const uint32_t length = line.length > 0 ? (uint32_t)line.length : 0;
  if (file_format_ == format_text) {
    memcpy(pelk_log_batch::text_of(b->begin(pelk_log_batch::shown, length, 0)), line.text, length);
    return;
  }
  // The page needs each piece's colour; the class is looked up here, where
  // the palette lives, and the writer makes the tags.
  const uint32_t count = line.piece_count > 0 ? (uint32_t)line.piece_count : 0;
  pelk_log_batch::head* h = b->begin(pelk_log_batch::shown, length, count);
  pelk_log_batch::piece* pieces = pelk_log_batch::pieces_of(h);
  const int scheme = ansi_current_scheme();
  for (uint32_t i = 0; i < count; i++) {
    const pelk_shown_piece& piece = line.pieces[i];
    pieces[i] = {piece.length, colour_of(piece.rgb, scheme)};
  }
  memcpy(pelk_log_batch::text_of(h), line.text, length);
}

// A colour with its palette entry: a line has several and a session few
// colours, so the lookups made are kept (by colour, one per slot).
uint32_t pelk_session_log::colour_of(uint32_t rgb, int scheme) {
  colour_slot& s = colours_[((rgb * 2654435761u) >> 24) % colour_cache];
  if (s.scheme == scheme && s.rgb == rgb) return s.colour;
  s.rgb = rgb;
  s.scheme = scheme;
  s.colour = pelk_log_colour(rgb, entry_of(rgb));
  return s.colour;
}

void pelk_session_log::line_hidden(const char* text, int length) {
  if (fd_ < 0 || !text || length < 0) return;
  if (length > pelk_line_assembler::max_line) length = pelk_line_assembler::max_line;
  pelk_log_batch* b = stage();
  if (!b) {
    if (fd_ >= 0) missed_++;
    return;
  }
  // The display never saw it: control bytes and the high half become '.'
  // as it would have shown them, so a gag cannot break the file's lines.
  pelk_log_batch::head* h = b->begin(pelk_log_batch::hidden, 0, 0);
  char* line = pelk_log_batch::text_of(h);
  uint32_t n = 0;
  for (int i = 0; i < length; i++) {
    const unsigned char c = (unsigned char)text[i];
    if (c == '\n' || c == '\r') continue;
    line[n++] = (c >= 28 && c <= 126) || c == '\t' ? (char)c : '.';
  }
  b->set_length(h, n);
}

void pelk_session_log::fail(const char* what, int error) {
  char text[640];
  snprintf(text, sizeof text, "Session logging stopped: cannot %s '%s' (%s).", what,
           path_.empty() ? folder_.c_str() : path_.c_str(), strerror(error));
  stop(text);
}

void pelk_session_log::stop(const char* text) {
  debug_log("%s\n", text);
  host_.log_message(text);
  writer_.give_back(batch_);
  batch_ = nullptr;
  stage_.clear();
  missed_ = 0;
  writer_.attach(-1, format_text, 0);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  path_.clear();
  stopped_ = true;
}

bool pelk_session_log::open_file() {
  path_.clear();
  if (folder_.empty()) {
    fail("find the folder for", ENOENT);
    return false;
  }
  const time_t now = (time_t)clock_.wall_seconds();
  struct tm day;
  if (!localtime_r(&now, &day)) {
    fail("date", errno ? errno : EINVAL);
    return false;
  }
  char name[32];
  snprintf(name, sizeof name, "%04d-%02d-%02d.%s", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday,
           extension(format_));
  struct tm midnight = day;
  midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
  midnight.tm_mday += 1;
  midnight.tm_isdst = -1;
  next_midnight_ = (int64_t)mktime(&midnight);
  if (next_midnight_ <= now) next_midnight_ = now + 86400;

  const std::string dir = folder_ + "/" + name_;
  path_ = dir + "/" + name;
  if ((mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) ||
      (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)) {
    fail("create the folder of", errno);
    return false;
  }
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    fail("open", errno);
    return false;
  }
  file_format_ = format_;
  file_owner_ = name_;
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    fail("read", errno);
    return false;
  }
  if (st.st_size > 0) {
    if (!mend((int64_t)st.st_size)) return false;
  } else if (file_format_ == format_html) {
    char date[64] = "";
    if (!asctime_r(&day, date)) date[0] = 0;
    char page[4096];
    const int n = pelk_log_html_head(page, (int)sizeof page - pelk_log_html_foot_length, date);
    if (n < 0) {
      fail("write", EINVAL);
      return false;
    }
    memcpy(page + n, pelk_log_html_foot, pelk_log_html_foot_length);
    if (!pelk_log_write_at(fd_, page, (size_t)n + pelk_log_html_foot_length, 0)) {
      fail("write", errno);
      return false;
    }
    end_ = n;
  } else {
    end_ = 0;
  }
  writer_.attach(fd_, file_format_, end_);
  if (!check_writer()) return false;
  if (debug_level >= 2) debug_log("session log: writing '%s'.\n", path_.c_str());
  count_folder();
  if (folder_bytes_ > limit_) prune();
  return fd_ >= 0;
}

void pelk_session_log::close_file() {
  if (fd_ < 0) return;
  flush();
  if (fd_ < 0) return;  // the last write failed: stopped
  writer_.attach(-1, format_text, 0);
  if (close(fd_) != 0) {
    const int error = errno;
    fd_ = -1;
    fail("close", error);
  }
  fd_ = -1;
  path_.clear();
}
