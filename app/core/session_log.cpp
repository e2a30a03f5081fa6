#include "app/core/session_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "display/ansi_palette.h"
#include "display/log_export.h"
#include "support/debug_log.h"

namespace {

// Room beside the buffered text for the longest line the tap hands over:
// every byte escaped, every piece in the longest tag.
constexpr size_t line_room =
    (size_t)pelk_line_assembler::max_line * 5 + (size_t)pelk_line_assembler::max_pieces * 40 + 64;
// Past the end: the page's line writer stores 32 bytes at a time.
constexpr size_t slack = 64;
constexpr size_t buffer_size =
    pelk_session_log::write_size + line_room + pelk_log_html_foot_length + slack;
const char* extension(int format) {
  return format == pelk_session_log::format_html ? "html" : "txt";
}

// The style class of a colour as the tap gives it: the palette entry it
// came from (the current palette first: text keeps the colours it was
// shown in when the palette changes), named as Save Logfile names it.
const char* class_of(uint32_t rgb) {
  static const int codes[8] = {0x37, 0x31, 0x33, 0x32, 0x36, 0x34, 0x35, 0};
  static const int forms[3] = {ANSI_ATTR_DIM, 0, ANSI_ATTR_BRIGHT};
  const int current = ansi_current_scheme();
  for (int k = -1; k < 4; k++) {
    if (k == current) continue;
    const int* table = ansi_palette_table(k < 0 ? current : k);
    for (int i = 0; i < ansi_palette_size; i++)
      if ((uint32_t)table[i] == rgb) return render_get_html_color(codes[i / 3], forms[i % 3]);
  }
  return nullptr;
}

char* put_entity(char* out, char c) {
  if (c == '<') memcpy(out, "&lt;", 4);
  else if (c == '>') memcpy(out, "&gt;", 4);
  else memcpy(out, "&amp;", 5);
  return out + (c == '&' ? 5 : 4);
}

// Whether a byte of word is '<', '>' or '&' (a zero byte after the xor).
template <typename word>
bool needs_escape(word v) {
  constexpr word ones = (word)0x0101010101010101ull, highs = (word)0x8080808080808080ull;
  const word lt = v ^ (word)(ones * '<'), gt = v ^ (word)(ones * '>'), amp = v ^ (word)(ones * '&');
  return (((lt - ones) & ~lt) | ((gt - ones) & ~gt) | ((amp - ones) & ~amp)) & highs;
}

// Copies n bytes of shown text to out, escaped for the page, in one pass;
// out may be written 16 bytes beyond what is copied.
char* copy_escaped(char* out, const char* p, size_t n) {
  const char* end = p + n;
#ifdef __SSE2__
  const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), amp = _mm_set1_epi8('&');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                                     _mm_cmpeq_epi8(v, amp));
    const unsigned mask = (unsigned)_mm_movemask_epi8(hit);
    if (!mask) {
      p += 16;
      out += 16;
      continue;
    }
    const int k = __builtin_ctz(mask);
    out = put_entity(out + k, p[k]);
    p += k + 1;
  }
#endif
  // The rest, under 16 bytes: two overlapping loads cover it in one step
  // when none of its bytes needs escaping.
  const size_t rest = (size_t)(end - p);
  if (rest >= 8) {
    uint64_t a, b;
    memcpy(&a, p, 8);
    memcpy(&b, end - 8, 8);
    if (!needs_escape(a) && !needs_escape(b)) {
      memcpy(out, &a, 8);
      memcpy(out + rest - 8, &b, 8);
      return out + rest;
    }
  } else if (rest >= 4) {
    uint32_t a, b;
    memcpy(&a, p, 4);
    memcpy(&b, end - 4, 4);
    if (!needs_escape(a) && !needs_escape(b)) {
      memcpy(out, &a, 4);
      memcpy(out + rest - 4, &b, 4);
      return out + rest;
    }
  }
  while (p < end) {
    const char c = *p++;
    if (c == '<' || c == '>' || c == '&') out = put_entity(out, c);
    else *out++ = c;
  }
  return out;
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
    : host_(host), clock_(clock), buffer_(new char[buffer_size]) {}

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
  if (clock_.wall_seconds() >= next_midnight_) {
    close_file();
    open_file();
    return;
  }
  if (used_ && clock_.steady_ms() - buffered_since_ >= flush_interval_ms) write_buffer();
}

void pelk_session_log::flush() {
  if (fd_ >= 0) write_buffer();
}

void pelk_session_log::finish(const pelk_shown_line* pending) {
  if (pending && pending->length > 0) line_shown(*pending);
  close_file();
}

void pelk_session_log::line_shown(const pelk_shown_line& line) {
  if (fd_ < 0) return;
  if (clock_.wall_seconds() >= next_midnight_) {
    close_file();
    if (!open_file()) return;
  }
  if (used_ >= write_size && !write_buffer()) return;
  if (!used_) buffered_since_ = clock_.steady_ms();
  if (file_format_ == format_text) {
    put(line.text, (size_t)line.length);
  } else {
    // The hot path of a page: the line fits in the room kept beside the
    // buffered text, so it is written without a check per piece.
    char* out = buffer_.get() + used_;
    const int scheme = ansi_current_scheme();
    for (int i = 0; i < line.piece_count; i++) {
      const pelk_shown_piece& piece = line.pieces[i];
      const span_tag& tag = tag_for(piece.rgb, scheme);
      memcpy(out, tag.text, 32);
      out += tag.length;
      out = copy_escaped(out, line.text + piece.offset, piece.length);
      memcpy(out, "</span>", 8);
      out += 7;
    }
    used_ = (size_t)(out - buffer_.get());
  }
  put("\n", 1);
}

// The opening tag of a colour: a line has several and a session few
// colours, so the tags made are kept (by colour, one per slot).
const pelk_session_log::span_tag& pelk_session_log::tag_for(uint32_t rgb, int scheme) {
  span_tag& t = tags_[((rgb * 2654435761u) >> 24) % tag_cache];
  if (t.length && t.rgb == rgb && t.scheme == scheme) return t;
  const char* name = class_of(rgb);
  memset(t.text, 0, sizeof t.text);
  const int n = name ? snprintf(t.text, sizeof t.text, "<span class=\"%s\">", name)
                     : snprintf(t.text, sizeof t.text, "<span style=\"color:#%06x\">",
                                (unsigned)(rgb & 0xffffff));
  t.length = n > 0 && n <= 32 ? n : 0;
  t.rgb = rgb;
  t.scheme = scheme;
  return t;
}

void pelk_session_log::line_hidden(const char* text, int length) {
  if (fd_ < 0 || !text || length < 0) return;
  if (length > pelk_line_assembler::max_line) length = pelk_line_assembler::max_line;
  // The display never saw it: control bytes and the high half become '.'
  // as it would have shown them, so a gag cannot break the file's lines.
  char line[pelk_line_assembler::max_line];
  int n = 0;
  for (int i = 0; i < length; i++) {
    const unsigned char c = (unsigned char)text[i];
    if (c == '\n' || c == '\r') continue;
    line[n++] = (c >= 28 && c <= 126) || c == '\t' ? (char)c : '.';
  }
  if (used_ >= write_size && !write_buffer()) return;
  if (!used_) buffered_since_ = clock_.steady_ms();
  if (file_format_ == format_text) {
    put("[gagged] ", 9);
    put(line, (size_t)n);
  } else {
    put("<span class=\"gagged\">", 21);
    used_ = (size_t)(copy_escaped(buffer_.get() + used_, line, (size_t)n) - buffer_.get());
    put("</span>", 7);
  }
  put("\n", 1);
}

void pelk_session_log::put(const char* bytes, size_t length) {
  // The buffer keeps room for a whole line beyond write_size.
  if (length > buffer_size - slack - pelk_log_html_foot_length - used_) return;
  memcpy(buffer_.get() + used_, bytes, length);
  used_ += length;
}

bool pelk_session_log::write_buffer() {
  if (fd_ < 0) return false;
  if (!used_) return true;
  size_t n = used_;
  if (file_format_ == format_html) {
    memcpy(buffer_.get() + used_, pelk_log_html_foot, pelk_log_html_foot_length);
    n += pelk_log_html_foot_length;
  }
  if (!write_at(buffer_.get(), n, end_)) {
    const int error = errno;
    // A full disk may have taken part of the write: the file goes back to
    // its last whole state (cutting it frees the room its foot needs).
    if (ftruncate(fd_, (off_t)end_) != 0 ||
        (file_format_ == format_html &&
         !write_at(pelk_log_html_foot, pelk_log_html_foot_length, end_)))
      debug_log("session log: cannot restore the end of '%s' (%s).\n", path_.c_str(),
                strerror(errno));
    fail("write", error);
    return false;
  }
  end_ += (int64_t)used_;
  folder_bytes_ += (int64_t)used_;
  used_ = 0;
  if (folder_bytes_ > limit_) prune();
  return fd_ >= 0;
}

// The one way bytes reach a log file.
bool pelk_session_log::write_at(const char* bytes, size_t length, int64_t offset) {
  while (length > 0) {
    const ssize_t n = pwrite(fd_, bytes, length, (off_t)offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += n;
    length -= (size_t)n;
    offset += n;
  }
  return true;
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
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  used_ = 0;
  path_.clear();
  stopped_ = true;
}

bool pelk_session_log::open_file() {
  used_ = 0;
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
    if (!write_at(page, (size_t)n + pelk_log_html_foot_length, 0)) {
      fail("write", errno);
      return false;
    }
    end_ = n;
  } else {
    end_ = 0;
  }
  if (debug_level >= 2) debug_log("session log: writing '%s'.\n", path_.c_str());
  count_folder();
  if (folder_bytes_ > limit_) prune();
  return fd_ >= 0;
}

void pelk_session_log::close_file() {
  if (fd_ < 0) return;
  write_buffer();
  if (fd_ >= 0 && close(fd_) != 0) {
    const int error = errno;
    fd_ = -1;
    fail("close", error);
  }
  fd_ = -1;
  path_.clear();
}
