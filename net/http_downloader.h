// Fetches one URL path from one web server with a blocking GET over a
// pelk_tcp_socket, driving a pelk_http_data_processor_oline. The body goes
// to a file (file mode) or to a data callback (callback mode); an optional
// progress callback sees the byte count. It blocks the calling thread.
//
// A download succeeds only with status 200 and a body that ended as its
// framing says: Content-Length reached, the last chunk seen, or a body
// without length closed cleanly by the server. In file mode the file is
// opened only on status 200, closed on every path, and removed again when
// the download fails, so a partial file never passes for a whole one. The
// file is created afresh (O_EXCL, never through a link planted in its
// place).
//
// Limits a hostile server cannot stretch: a body past set_max_body() fails
// the download as soon as it passes, set_deadline() bounds the whole
// request, and set_min_progress() fails a server that drips its bytes.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "net/tcp_socket.h"

class pelk_http_data_processor_oline;

class pelk_http_downloader {
 public:
  // Nonzero to go on.
  typedef int (*data_callback)(void* user, const char* data, int length);
  // expected is -1 while the server gave no length.
  typedef void (*progress_callback)(void* user, int64_t received, int64_t expected);

  static constexpr int connect_timeout_ms = 5000;
  static constexpr int io_timeout_ms = 5000;
  static constexpr int piece = 8192;
  // A server that sends nothing for this long is given up.
  static constexpr int default_idle_timeout_ms = 60000;

  pelk_http_downloader();
  ~pelk_http_downloader();
  pelk_http_downloader(const pelk_http_downloader&) = delete;
  pelk_http_downloader& operator=(const pelk_http_downloader&) = delete;

  // 1 when the host was resolved (IPv4).
  int set_connection(const char* host, int port, int use_tls);
  // Both callbacks share one user data pointer: the last one given.
  void set_progress_callback(progress_callback callback, void* user);
  void set_data_callback(data_callback callback, void* user);
  void set_idle_timeout(int ms) { idle_timeout_ms_ = ms > 0 ? ms : default_idle_timeout_ms; }
  // Largest body accepted (negative: no cap).
  void set_max_body(int64_t bytes) { max_body_ = bytes; }
  // Longest time for the whole request from the connect on (0: none).
  void set_deadline(int ms) { deadline_ms_ = ms > 0 ? ms : 0; }
  // At least bytes must arrive in every window_ms until the response ends
  // (0: no minimum).
  void set_min_progress(int bytes, int window_ms) {
    min_progress_bytes_ = bytes > 0 && window_ms > 0 ? bytes : 0;
    progress_window_ms_ = window_ms;
  }

  // File mode: the body goes to destination (created or truncated on
  // status 200). host is sent in the Host line. 1 for success.
  int download(const char* host, const char* path, const char* destination);
  // Callback mode (a data callback must be set). 1 for success.
  int download(const char* host, const char* path);

  int64_t get_expected() const { return expected_; }
  int64_t get_received() const { return received_; }
  int get_status_code() const { return status_code_; }

 private:
  int run_download(const char* host, const char* path);
  int send_request(pelk_http_data_processor_oline& processor);
  int receive_response(pelk_http_data_processor_oline& processor);
  void close_output();
  void discard_output();

  static int on_connection_done(pelk_http_data_processor_oline* p, void* user);
  static int on_message_received(pelk_http_data_processor_oline* p, void* user);
  static int on_content_complete(pelk_http_data_processor_oline* p, void* user);
  static int on_content_data(pelk_http_data_processor_oline* p, void* user, const char* data,
                             int length);
  static int on_tx_data(pelk_http_data_processor_oline* p, void* user, char* buffer, int size);

  int use_tls_ = 0;
  int port_ = 0;
  sockaddr_in address_{};
  int address_resolved_ = 0;
  std::string tls_host_;
  std::string destination_;
  pelk_tcp_socket socket_;
  FILE* output_ = nullptr;
  int output_opened_ = 0;
  int64_t expected_ = -1;
  int64_t received_ = 0;
  int status_code_ = 0;
  data_callback data_callback_ = nullptr;
  progress_callback progress_callback_ = nullptr;
  void* user_ = nullptr;
  int idle_timeout_ms_ = default_idle_timeout_ms;
  int64_t max_body_ = -1;
  int deadline_ms_ = 0;
  int min_progress_bytes_ = 0;
  int progress_window_ms_ = 0;
  int64_t request_end_ms_ = 0;
};
