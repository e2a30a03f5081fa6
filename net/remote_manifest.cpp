/*
 * Turns a compressed file list into a linked list of entries while it is still arriving. fetch()
 * runs the download, whose data callback passes pieces to feed(); feed() inflates them into a
 * reused area, split_lines() joins the text into lines across pieces, and parse_line() appends an
 * entry. start() must come first and finish() last, because only finish() detects a cut-off
 * stream. An error on the way goes through fail(), which drops the entries and blocks further
 * feeding until the next start().
 */
#include "net/remote_manifest.h"

#include <cstring>
#include <new>
#include <string>

#include "net/http_downloader.h"
#include "support/debug_log.h"
#include "support/fixed_text.h"

namespace {

// zlib: 15 window bits plus 32 detects a gzip or zlib header by itself.
constexpr int window_bits = 47;
const char source_name[] = "downloaded data";

// Lives on the stack of fetch() and serves both callbacks, so it is valid only while that download
// runs.
struct fetch_context {
  http_fetch_remote_manifest_data* list;
  http_fetch_remote_manifest_data::progress_callback progress;
  void* user;
};

int on_data(void* user, const char* data, int length) {
  return static_cast<fetch_context*>(user)->list->feed(data, length);
}

void on_progress(void* user, int64_t bytes, int64_t total) {
  fetch_context* c = static_cast<fetch_context*>(user);
  // The caller of fetch() may pass no progress callback.
  if (c->progress) c->progress(c->user, bytes, total);
}

}  // namespace

http_fetch_remote_manifest_data::http_fetch_remote_manifest_data() { line_[0] = 0; }

http_fetch_remote_manifest_data::~http_fetch_remote_manifest_data() {
  if (stream_started_) inflateEnd(&stream_);
  clear_entries();
}

void http_fetch_remote_manifest_data::clear_entries() {
  while (head_) {
    fenu_manifest_entry* next = head_->next;
    delete head_;
    head_ = next;
  }
  tail_ = nullptr;
  count_ = 0;
}

// Returns 0 so that callers can write "return fail()". A caller that gets 0 from split_lines()
// need not call it again.
int http_fetch_remote_manifest_data::fail() {
  failed_ = 1;
  clear_entries();
  return 0;
}

int http_fetch_remote_manifest_data::start() {
  // A restart must release the previous zlib state, or its memory would leak. The output area and
  // the inflated cap are kept.
  if (stream_started_) inflateEnd(&stream_);
  stream_started_ = 0;
  stream_ended_ = 0;
  failed_ = 0;
  inflated_ = 0;
  line_length_ = 0;
  clear_entries();
  // Zeroed allocator fields make zlib use its default allocator; inflateInit2() reads them.
  memset(&stream_, 0, sizeof stream_);
  if (!out_) out_.reset(new (std::nothrow) char[inflate_area]);
  if (!out_ || inflateInit2(&stream_, window_bits) != Z_OK) {
    library_log("Error in http_fetch_remote_manifest_data(), unable to start inflating.",
                LOG_USAGE);
    failed_ = 1;
    return 0;
  }
  stream_started_ = 1;
  return 1;
}

int http_fetch_remote_manifest_data::feed(const char* data, int length) {
  if (failed_ || !stream_started_) return 0;
  if (stream_ended_ || length <= 0) return 1;  // bytes after the end are not part of the list
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream_.avail_in = (uInt)length;
  for (;;) {
    stream_.next_out = reinterpret_cast<Bytef*>(out_.get());
    stream_.avail_out = inflate_area;
    int rc = inflate(&stream_, Z_NO_FLUSH);
    // Z_BUF_ERROR only means that no progress was possible with the input and room at hand, so it
    // is not a failure.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      library_log(
          "Error in http_fetch_remote_manifest_data::download_data_callback(), ZLip inflate failed?",
          LOG_USAGE);
      return fail();
    }
    const int produced = inflate_area - (int)stream_.avail_out;
    inflated_ += produced;
    // Checked before the text is split, so a block that passes the cap adds no entries. A total
    // equal to the cap is still accepted.
    if (inflated_ > inflated_cap_) {
      library_log(
          "Error in http_fetch_remote_manifest_data::download_data_callback(), file list too large.",
          LOG_USAGE);
      return fail();
    }
    if (produced > 0 && !split_lines(out_.get(), produced)) return 0;
    if (rc == Z_STREAM_END) {
      stream_ended_ = 1;
      return 1;
    }
    // A completely filled output area may leave more text inside zlib even when the input is used
    // up, so the loop goes round again. A piece that inflates to 100000 bytes gives 65536, then
    // 34464, and stops there.
    if (rc == Z_BUF_ERROR || (stream_.avail_in == 0 && stream_.avail_out != 0)) return 1;
  }
}

int http_fetch_remote_manifest_data::finish() {
  if (failed_ || !stream_started_) return 0;
  if (!stream_ended_) {
    library_log(
        "Error in http_fetch_remote_manifest_data(), the file list ends before its compressed stream does.",
        LOG_USAGE);
    return fail();
  }
  // A last line without its line end still counts.
  return line_length_ > 0 ? split_lines("\n", 1) : 1;
}

// An unfinished line stays in line_ until the next call: "ab" followed by "c\n" gives the one line
// "abc". Carriage returns are dropped wherever they stand.
int http_fetch_remote_manifest_data::split_lines(const char* data, int length) {
  const char* p = data;
  const char* end = data + length;
  while (p < end) {
    const char* lf = static_cast<const char*>(memchr(p, '\n', (size_t)(end - p)));
    const char* stop = lf ? lf : end;
    for (const char* c = p; c < stop; ++c) {
      if (*c == '\r') continue;
      // line_ is handed on as a zero-terminated text, so a zero inside it would hide the rest of
      // the line.
      if (*c == 0) {
        library_log("Syntax error in downloaded data - zero byte in the file list.", LOG_WARNING);
        return fail();
      }
      // line_ has one byte more than the limit, so the closing zero still fits when the line is
      // exactly full.
      if (line_length_ >= fenu_max_manifest_line) {
        line_[line_length_] = 0;
        pelk_fixed_text msg;
        msg.appendf("Syntax error in downloaded data - line longer than %d characters:",
                    fenu_max_manifest_line);
        library_log(msg.c_str(), LOG_WARNING);
        library_log(line_, LOG_WARNING);
        return fail();
      }
      line_[line_length_++] = *c;
    }
    if (!lf) break;
    line_[line_length_] = 0;
    line_length_ = 0;
    if (!parse_line()) return 0;
    p = lf + 1;
  }
  return 1;
}

int http_fetch_remote_manifest_data::parse_line() {
  std::string hash, name;
  int size = 0;
  int r = parse_manifest_line(source_name, line_, &hash, &size, &name);
  if (r == MANIFEST_LINE_ERROR) return fail();
  if (r == MANIFEST_LINE_COMMENT) return 1;
  // Only real entries count towards the cap; comment lines have already returned.
  if (count_ >= fenu_max_manifest_entries) {
    library_log("Syntax error in downloaded data - too many entries in the file list.",
                LOG_WARNING);
    return fail();
  }
  fenu_manifest_entry* e =
      new (std::nothrow) fenu_manifest_entry{std::move(name), std::move(hash), size, nullptr};
  if (!e) return fail();
  // Appending at the tail keeps the order of the list.
  if (tail_) tail_->next = e;
  else head_ = e;
  tail_ = e;
  count_++;
  return 1;
}

int http_fetch_remote_manifest_data::fetch(const char* host, int port, const char* host_header,
                                           const char* root_path, const char* list_name,
                                           progress_callback progress, void* user,
                                           int idle_timeout_ms, int deadline_ms) {
  if (!start()) return -1;
  // Root "/pack" and list "files" give "/pack/files"; a null root gives "/files".
  std::string path = std::string(root_path ? root_path : "") + "/" + (list_name ? list_name : "");
  fetch_context context{this, progress, user};
  pelk_http_downloader downloader;
  downloader.set_progress_callback(on_progress, &context);
  downloader.set_data_callback(on_data, &context);
  if (idle_timeout_ms > 0) downloader.set_idle_timeout(idle_timeout_ms);
  downloader.set_max_body(max_compressed_bytes);
  downloader.set_deadline(deadline_ms > 0 ? deadline_ms : default_deadline_ms);
  int ok =
      downloader.set_connection(host, port, 0) && downloader.download(host_header, path.c_str());
  if (ok) ok = finish();
  // The entries no longer need zlib, so its state is freed now. Clearing the flag keeps the
  // destructor from freeing it twice.
  if (stream_started_) {
    inflateEnd(&stream_);
    stream_started_ = 0;
  }
  if (!ok) {
    // A download can break off after many lines were parsed, so a partial list is dropped here as
    // well.
    clear_entries();
    return -1;
  }
  return count_;
}
