// A transport-free HTTP/1.x engine. It never touches a socket: requests
// (or responses) become bytes on its outgoing queue, and the bytes that
// arrive are fed to it; it parses them into a status line, headers and a
// body and reports through five callbacks. The downloader uses it as a
// client (one GET per connection, "Connection: close"); the server role
// (it parses requests when it has sent none) exists for completeness.
//
// Everything read from the peer is bounded: a header or chunk-size line
// has a length cap, a message a cap on its header lines, numbers are
// checked for overflow, and bytes after the end of the final response fail
// the exchange instead of being taken for another message.
#pragma once

#include <cstdint>

#include "net/socket_data_queue.h"

class pelk_http_data_processor_oline {
 public:
  // Content type codes.
  enum {
    CONTENT_TEXT_PLAIN = 1,
    CONTENT_TEXT_HTML = 2,
    CONTENT_FORM_URLENCODED = 10,
    CONTENT_XML = 11,
    CONTENT_RSS_XML = 12,
    CONTENT_JSON = 13,
    CONTENT_BINARY = 99,
  };

  // The longest header line, chunk-size line and header block taken.
  static constexpr int max_header_line = 8192;
  static constexpr int max_chunk_size_line = 1024;
  static constexpr int max_header_lines = 256;

  // Each callback gets the processor and the user data; 0 means failure
  // unless said otherwise.
  // The exchange is over and the connection is to be closed (result ignored).
  typedef int (*connection_done_callback)(pelk_http_data_processor_oline* p, void* user);
  // The header block of a message is complete.
  typedef int (*message_received_callback)(pelk_http_data_processor_oline* p, void* user);
  // The body is complete (or there is none).
  typedef int (*content_complete_callback)(pelk_http_data_processor_oline* p, void* user);
  // A piece of body.
  typedef int (*content_data_callback)(pelk_http_data_processor_oline* p, void* user,
                                       const char* data, int length);
  // The next piece of an outgoing body: a count, 0 when nothing more is
  // available now, -1 at the end of the body, below -1 on failure.
  typedef int (*tx_data_callback)(pelk_http_data_processor_oline* p, void* user, char* buffer,
                                  int size);

  pelk_http_data_processor_oline();
  ~pelk_http_data_processor_oline();
  pelk_http_data_processor_oline(const pelk_http_data_processor_oline&) = delete;
  pelk_http_data_processor_oline& operator=(const pelk_http_data_processor_oline&) = delete;

  void set_user_data(void* user) { user_data_ = user; }
  void set_callback_connection_done(connection_done_callback cb) { cb_connection_done_ = cb; }
  void set_callback_message_received(message_received_callback cb) { cb_message_received_ = cb; }
  void set_callback_content_complete(content_complete_callback cb) { cb_content_complete_ = cb; }
  void set_callback_content_data_received(content_data_callback cb) { cb_content_data_ = cb; }
  void set_callback_content_body_get_tx_data(tx_data_callback cb) { cb_tx_data_ = cb; }

  void set_expect_continue(int on) { expect_continue_ = on; }
  void set_force_http10(int on) { force_http10_ = on; }
  void set_allow_chunked_sending(int on) { allow_chunked_sending_ = on; }
  void request_connection_close() { close_requested_ = 1; }

  // 1 when the request was queued.
  int start_http_GET(const char* host, const char* path);
  int start_http_HEAD(const char* host, const char* path);
  int start_http_POST(const char* host, const char* path, int content_type, int64_t body_length);

  // Server role: a response with a body of body_length bytes (negative:
  // unknown, sent chunked or closed after). 1 when queued.
  int send_response(int status, const char* reason, int content_type, int64_t body_length);
  // Canned responses: "100 Continue" and an error without a body that
  // ends the exchange.
  int send_continue();
  int send_error_response(int status, const char* reason);

  // Bytes copied from the outgoing queue, 0 when nothing is to be sent, -1
  // on failure.
  int get_outgoing_data(char* buffer, int size);
  // 1 all bytes taken, 0 the exchange has ended, -1 failure (final).
  int feed_incoming_data(const char* data, int length);
  // The peer closed the connection cleanly: a body that runs until the
  // close is complete now. 1 when the final response is complete, 0 when
  // the close came too early.
  int feed_end_of_stream();

  // Text of >63 characters is cut, returns 0 and is reported (never quoted).
  int set_basic_authenticaion_credentials(const char* user, const char* password);

  int get_status_code() const { return status_code_; }
  int64_t get_content_length() const { return content_length_; }
  const char* get_reason() const { return reason_; }
  const char* get_version_text() const { return version_text_; }
  int get_version_code() const { return version_code_; }
  int get_content_type_code() const { return content_type_code_; }
  const char* get_content_type() const { return content_type_; }
  const char* get_transfer_encoding() const { return transfer_encoding_; }
  const char* get_method() const { return method_; }
  const char* get_host() const { return host_; }
  const char* get_first_line() const { return first_line_; }
  int is_chunked_incoming() const { return chunked_incoming_; }
  int is_failed() const { return failed_; }
  int is_done() const { return done_; }
  int is_client_role() const { return client_role_; }
  int connection_close_announced() const { return connection_close_announced_; }
  int expect_continue_received() const { return expect_continue_received_; }
  int get_header_line_count() const { return header_line_count_; }
  // Client role: the final (non-1xx) response ended as its framing says.
  int is_response_complete() const { return response_complete_; }

  // "text/plain" ... "binary/unknown".
  static const char* content_type_text(int code);
  // Code of a content type text (up to ";", blank or tab); 99 for others.
  static int content_type_code(const char* text);
  // 0 for 0.x, 10 for "HTTP/1.0", 11 for "HTTP/1.1", 20 otherwise.
  static int try_extract_http_version_number(const char* text);

 private:
  enum phase_type {
    AWAIT_FIRST_LINE,
    HEADERS,
    BODY_PLAIN,
    CHUNK_SIZE,
    CHUNK_DATA,
    CHUNK_END,
    TRAILER
  };

  // Outgoing.
  int busy(const char* name);
  int start_request(const char* method, const char* host, const char* path, int encode_path);
  void write_common_headers(int64_t body_length, int request);
  int chunked_sending_for(int64_t body_length) const;
  int fill_content_body();

  // Incoming.
  int process_incoming_data(const char* data, int length);
  int read_line_fragment(const char* data, int length, int cap);
  int handle_line();
  int header_line_parse(const char* line);
  int parse_status_line(const char* line);
  int parse_request_line(const char* line);
  int end_of_headers();
  int parse_chunk_size(const char* line);
  int message_has_body() const;
  int content_complete();
  void connection_done();
  void reset_message();
  int fail();

  // Flags and settings.
  int expect_continue_ = 0;
  int force_http10_ = 0;
  int allow_chunked_sending_ = 0;
  int failed_ = 0;
  int done_ = 0;
  int client_role_ = 0;
  int64_t outgoing_body_remaining_ = 0;
  int outgoing_chunked_ = 0;
  int close_after_message_ = 0;
  int connection_close_announced_ = 0;
  int close_requested_ = 0;

  // Incoming message.
  phase_type phase_ = AWAIT_FIRST_LINE;
  int chunked_incoming_ = 0;
  int64_t chunk_remaining_ = 0;
  int64_t body_received_ = 0;
  int response_complete_ = 0;
  int expect_continue_received_ = 0;
  int status_code_ = 0;
  int64_t content_length_ = -1;
  int header_line_count_ = 0;
  int version_code_ = 20;

  // Line assembly: the line so far, and a CR or LF seen as the last byte
  // (0 when none) that ends the line once the next byte shows whether it
  // pairs with it.
  char line_[max_header_line + 1];
  int line_length_ = 0;
  char pending_terminator_ = 0;
  int line_complete_ = 0;

  char method_[32] = {0};
  char version_text_[32] = {0};
  char transfer_encoding_[256] = {0};
  char content_type_[64] = {0};
  int content_type_code_ = 0;
  char reason_[256] = {0};
  char host_[256] = {0};
  char first_line_[256] = {0};
  char auth_user_[64] = {0};
  char auth_password_[64] = {0};

  void* user_data_ = nullptr;
  connection_done_callback cb_connection_done_ = nullptr;
  message_received_callback cb_message_received_ = nullptr;
  content_complete_callback cb_content_complete_ = nullptr;
  content_data_callback cb_content_data_ = nullptr;
  tx_data_callback cb_tx_data_ = nullptr;

  pelk_socket_data_queue outgoing_;
};
