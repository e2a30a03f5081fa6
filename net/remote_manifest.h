// The server's file list: a gzip-compressed text in the manifest format,
// downloaded in callback mode, inflated with zlib as it arrives and split
// into entries. The list must inflate to the end of its compressed stream
// and stays within caps on its inflated size, its line length and its
// number of entries, so a broken or hostile list cannot exhaust memory;
// its compressed body is cut at max_compressed_bytes and the whole request
// at a deadline, so an endless or dripping list cannot hold the caller.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "net/file_manifest.h"

class http_fetch_remote_manifest_data {
 public:
  // Largest inflated list accepted by default.
  static constexpr int64_t max_inflated_bytes = int64_t(64) << 20;
  // Largest compressed list body read.
  static constexpr int64_t max_compressed_bytes = int64_t(16) << 20;
  // Longest time for the whole list request.
  static constexpr int default_deadline_ms = 60000;
  static constexpr int inflate_area = 65536;

  // Per-file progress: (user, bytes, total) as the downloader reports it.
  typedef void (*progress_callback)(void* user, int64_t bytes, int64_t total);

  http_fetch_remote_manifest_data();
  ~http_fetch_remote_manifest_data();
  http_fetch_remote_manifest_data(const http_fetch_remote_manifest_data&) = delete;
  http_fetch_remote_manifest_data& operator=(const http_fetch_remote_manifest_data&) = delete;

  // Downloads root_path + "/" + list_name from host:port (plain HTTP) and
  // parses it. host_header goes into the Host line. The number of entries,
  // or -1 when the download or the list failed. Zero timeouts take the
  // defaults.
  int fetch(const char* host, int port, const char* host_header, const char* root_path,
            const char* list_name, progress_callback progress, void* user, int idle_timeout_ms = 0,
            int deadline_ms = 0);

  // The parsing steps, usable without a download: start() once, feed()
  // each received piece, finish() after the last. 1 fine, 0 failed.
  int start();
  // Another cap on the inflated size (0 or less: the default).
  void set_inflated_cap(int64_t bytes) { inflated_cap_ = bytes > 0 ? bytes : max_inflated_bytes; }
  int feed(const char* data, int length);
  int finish();

  // The entries, in list order (owned by this object).
  const fenu_manifest_entry* first() const { return head_; }
  int count() const { return count_; }

 private:
  int split_lines(const char* data, int length);
  int parse_line();
  int fail();
  void clear_entries();

  z_stream stream_{};
  int stream_started_ = 0;
  int stream_ended_ = 0;
  int failed_ = 0;
  int64_t inflated_ = 0;
  int64_t inflated_cap_ = max_inflated_bytes;
  std::unique_ptr<char[]> out_;
  char line_[fenu_max_manifest_line + 1];
  int line_length_ = 0;
  fenu_manifest_entry* head_ = nullptr;
  fenu_manifest_entry* tail_ = nullptr;
  int count_ = 0;
};
