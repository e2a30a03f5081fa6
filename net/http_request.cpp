// The outgoing half of the HTTP processor: requests, responses, bodies and
// the drain of the outgoing queue.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "net/http_processor.h"
#include "support/debug_log.h"
#include "support/fixed_text.h"
#include "support/strings.h"

namespace {

// Largest piece of an outgoing body asked for at once.
constexpr int tx_piece = 8192;

// Bytes that would break the request line or the Host line.
inline bool is_unsafe_byte(unsigned char c) { return c <= 0x20 || c >= 0x7F; }

// Path bytes sent as they are: the unreserved ones and the "/" between
// segments. Anything else is escaped, so a "%", "?" or "#" in a file name
// reaches the server as part of the name, not as an escape, a query or a
// fragment.
inline bool is_plain_path_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// A host text that would break the Host line (blanks, controls, non-ASCII).
bool is_bad_host(const char* host) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(host); *p; ++p) {
    if (is_unsafe_byte(*p)) return true;
  }
  return false;
}

}  // namespace

// An unlisted code gets the default text, so callers need no check for null. start_http_POST()
// adds "; charset=utf-8" after the result, while send_response() sends it bare.
const char* pelk_http_data_processor_oline::content_type_text(int code) {
  switch (code) {
    case CONTENT_TEXT_PLAIN: return "text/plain";
    case CONTENT_TEXT_HTML: return "text/html";
    case CONTENT_FORM_URLENCODED: return "application/x-www-form-urlencoded";
    case CONTENT_XML: return "application/xml";
    case CONTENT_RSS_XML: return "application/rss+xml";
    case CONTENT_JSON: return "application/json";
    default: return "binary/unknown";
  }
}

// The start_http and send methods ask this before they write a byte, so that two messages cannot
// mix in outgoing_. An announced close or a failed connection refuses silently; an unfinished body
// is also logged, with name telling which call came too early. A remainder below zero, meaning a
// body of unknown length, counts as unfinished too.
int pelk_http_data_processor_oline::busy(const char* name) {
  if (connection_close_announced_ || failed_) return 1;
  if (outgoing_body_remaining_ != 0) {
    pelk_fixed_text msg;
    msg.append("Error in pelk_http_data_processor_oline, attempt to '");
    msg.append(name);
    msg.append("' without completing previous message.");
    library_log(msg.c_str(), LOG_USAGE);
    return 1;
  }
  return 0;
}

// HTTP/1.0 has no chunked coding, so forcing 1.0 rules it out, and an empty body uses
// Content-Length: 0 instead. write_common_headers() and the callers that set outgoing_chunked_
// must get the same answer for one message, or the headers would announce another framing than
// fill_content_body() writes.
int pelk_http_data_processor_oline::chunked_sending_for(int64_t body_length) const {
  return body_length != 0 && allow_chunked_sending_ && version_code_ > 10 && !force_http10_;
}

// The caller adds the blank line that ends the headers. A response of negative length without
// chunking carries no length at all; the close of the connection then marks its end, which is why
// that case forces "Connection: close" below.
void pelk_http_data_processor_oline::write_common_headers(int64_t body_length, int request) {
  char line[64];
  const int chunked = chunked_sending_for(body_length);
  if (body_length == 0) {
    outgoing_.write_text("Content-Length: 0\r\n");
  } else if (chunked) {
    outgoing_.write_text("Transfer-Encoding: chunked\r\n");
  } else if (body_length > 0) {
    snprintf(line, sizeof line, "Content-Length: %" PRId64 "\r\n", body_length);
    outgoing_.write_text(line);
  }
  const int want_close = close_requested_ || version_code_ <= 10 || force_http10_;
  if (request) {
    // One non-empty field is enough to send the line. User "a" with password "b" is joined to
    // "a:b" and goes out as "YTpi".
    if (auth_user_[0] || auth_password_[0]) {
      pelk_fixed_text credentials;
      credentials.append(auth_user_);
      credentials.append(":");
      credentials.append(auth_password_);
      pelk_fixed_text header;
      header.append("Authorization: Basic ");
      base64_append(header, credentials.c_str());
      header.append("\r\n");
      outgoing_.write_text(header.c_str());
    }
    outgoing_.write_text("Accept-Encoding: identity\r\n");
    if (expect_continue_) outgoing_.write_text("Expect: 100-continue\r\n");
    if (want_close) {
      outgoing_.write_text("Connection: close\r\n");
      // From here on busy() refuses another message. The body of the current POST still goes out,
      // because fill_content_body() does not ask busy().
      connection_close_announced_ = 1;
    }
  } else if (want_close || body_length < 0) {
    outgoing_.write_text("Connection: close\r\n");
    // Only a mark: get_outgoing_data() acts on it once the queue is empty, so the response leaves
    // first.
    close_after_message_ = 1;
  }
}

// Writes the request line and the Host line and leaves the header block open for the caller. The
// host is checked before the first write, so a refusal leaves outgoing_ as it was. With
// encode_path 0 the path goes out byte for byte and must already be escaped.
int pelk_http_data_processor_oline::start_request(const char* method, const char* host,
                                                  const char* path, int encode_path) {
  if (!host || is_bad_host(host)) {
    pelk_fixed_text msg;
    msg.appendf("Error in pelk_http_data_processor_oline::start_http_%s(), %s host name.", method,
                host ? "unusable" : "NULL");
    library_log(msg.c_str(), LOG_USAGE);
    return 0;
  }
  if (!path || !*path) path = "/";
  outgoing_.write_text(method);
  outgoing_.put_char(' ');
  if (encode_path) {
    char escaped[4];
    // Read as unsigned so that byte 0xE9 prints as "%e9"; a sign-extended value would not fit the
    // four bytes of escaped. A blank becomes "%20".
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
      if (!is_plain_path_byte(*p)) {
        snprintf(escaped, sizeof escaped, "%%%02x", *p);
        outgoing_.write_bytes(escaped, 3);
      } else {
        outgoing_.put_char(static_cast<char>(*p));
      }
    }
  } else {
    outgoing_.write_text(path);
  }
  outgoing_.put_char(' ');
  outgoing_.write_text(force_http10_ ? "HTTP/1.0" : "HTTP/1.1");
  outgoing_.write_text("\r\nHost: ");
  outgoing_.write_text(host);
  outgoing_.write_text("\r\n");
  snprintf(method_, sizeof method_, "%s", method);
  client_role_ = 1;
  return 1;
}

int pelk_http_data_processor_oline::start_http_GET(const char* host, const char* path) {
  if (busy("start_http_GET")) return 0;
  if (!start_request("GET", host, path, 1)) return 0;
  write_common_headers(0, 1);
  outgoing_.write_text("\r\n");
  return 1;
}

int pelk_http_data_processor_oline::start_http_HEAD(const char* host, const char* path) {
  if (busy("start_http_HEAD")) return 0;
  // Encoded as well: a raw blank or line end in the path would let it
  // rewrite the request.
  if (!start_request("HEAD", host, path, 1)) return 0;
  write_common_headers(0, 1);
  outgoing_.write_text("\r\n");
  return 1;
}

// Queues the headers and as much of the body as the tx callback gives at once; later
// get_outgoing_data() calls fetch the rest. A negative body_length means the length is not known
// beforehand. Any length but 0 needs cb_tx_data_ to be set first.
int pelk_http_data_processor_oline::start_http_POST(const char* host, const char* path,
                                                    int content_type, int64_t body_length) {
  if (busy("start_http_POST")) return 0;
  if (!start_request("POST", host, path, 1)) return 0;
  outgoing_.write_text("Content-Type: ");
  outgoing_.write_text(content_type_text(content_type));
  outgoing_.write_text("; charset=utf-8\r\n");
  write_common_headers(body_length, 1);
  outgoing_.write_text("\r\n");
  // These two fields carry the body's state from here into fill_content_body(), now and on later
  // drains.
  outgoing_chunked_ = chunked_sending_for(body_length);
  outgoing_body_remaining_ = body_length;
  if (body_length == 0) return 1;
  return fill_content_body();
}

int pelk_http_data_processor_oline::send_response(int status, const char* reason, int content_type,
                                                  int64_t body_length) {
  if (busy("send_response")) return 0;
  char line[320];
  snprintf(line, sizeof line, "%s %d %s\r\n", force_http10_ ? "HTTP/1.0" : "HTTP/1.1", status,
           reason ? reason : "");
  outgoing_.write_text(line);
  // A content type of 0 or less leaves the line out, as does an empty body, which has nothing to
  // describe.
  if (body_length != 0 && content_type > 0) {
    outgoing_.write_text("Content-Type: ");
    outgoing_.write_text(content_type_text(content_type));
    outgoing_.write_text("\r\n");
  }
  write_common_headers(body_length, 0);
  outgoing_.write_text("\r\n");
  outgoing_chunked_ = chunked_sending_for(body_length);
  outgoing_body_remaining_ = body_length;
  if (body_length == 0) return 1;
  return fill_content_body();
}

// An interim answer: it changes no state of the connection, so the final response can follow
// through send_response().
int pelk_http_data_processor_oline::send_continue() {
  if (busy("send_continue")) return 0;
  outgoing_.write_text("HTTP/1.1 100 Continue\r\n\r\n");
  return 1;
}

int pelk_http_data_processor_oline::send_error_response(int status, const char* reason) {
  if (busy("send_error_response")) return 0;
  char line[320];
  snprintf(line, sizeof line, "HTTP/1.1 %d %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
           status, reason ? reason : "");
  outgoing_.write_text(line);
  // Both marks are needed to end the connection: get_outgoing_data() looks at them after the text
  // has drained.
  close_after_message_ = 1;
  done_ = 1;
  return 1;
}

// Moves body bytes from the tx callback into outgoing_. The callback returns 1 to want for bytes
// given, 0 for nothing ready yet and -1 for the end of the body; other values fail. A chunked body
// of known length 10000 is asked for as 8192 and then 1808 bytes, which gives chunks headed "2000"
// and "710" and then the closing "0".
int pelk_http_data_processor_oline::fill_content_body() {
  if (!cb_tx_data_) {
    library_log(
        "Error in pelk_http_data_processor_oline::fill_content_body(), tx callback function was NULL.",
        LOG_USAGE);
    return 0;
  }
  char piece[tx_piece];
  while (outgoing_body_remaining_ != 0) {
    int want = tx_piece;
    // A known length caps the request, so the callback cannot run past the announced size; an
    // unknown one asks for full pieces.
    if (outgoing_body_remaining_ > 0 && outgoing_body_remaining_ < want)
      want = (int)outgoing_body_remaining_;
    int n = cb_tx_data_(this, user_data_, piece, want);
    if (n < -1 || n > want) return 0;
    if (n == 0) return 1;
    if (n == -1) {
      const int64_t left = outgoing_body_remaining_;
      outgoing_body_remaining_ = 0;
      // A chunked body may stop short even of a known length, since that length was not sent and
      // the zero chunk ends it properly.
      if (outgoing_chunked_) {
        outgoing_.write_text("0\r\n\r\n");
        return 1;
      }
      // A body of known length that ends early breaks the framing.
      return left <= 0;
    }
    if (outgoing_chunked_) {
      char size_line[24];
      snprintf(size_line, sizeof size_line, "%x\r\n", n);
      outgoing_.write_text(size_line);
    }
    outgoing_.write_bytes(piece, n);
    if (outgoing_chunked_) outgoing_.write_text("\r\n");
    // An unknown length stays negative, so only -1 from the callback ends it. A known length
    // writes its closing chunk here, without another callback call.
    if (outgoing_body_remaining_ > 0) {
      outgoing_body_remaining_ -= n;
      if (outgoing_body_remaining_ == 0 && outgoing_chunked_) outgoing_.write_text("0\r\n\r\n");
    }
  }
  return 1;
}

// Returns the bytes copied, 0 when there is nothing to send now, or -1 on a bad argument, a failed
// connection or a failed body. An unfinished body is topped up before the drain, so a callback
// that had nothing ready is asked again on this call.
int pelk_http_data_processor_oline::get_outgoing_data(char* buffer, int size) {
  if (!buffer || size <= 0 || failed_) return -1;
  if (outgoing_body_remaining_ != 0 && !fill_content_body()) return -1;
  // While phase_ has one of these values, an empty queue simply yields 0 and the closing steps
  // below wait.
  if (phase_ == BODY_PLAIN || phase_ == CHUNK_SIZE || phase_ == CHUNK_DATA || phase_ == CHUNK_END ||
      !outgoing_.is_empty()) {
    return outgoing_.read_block(buffer, size);
  }
  if (close_after_message_) connection_done();
  // This call still returns 0; the test of failed_ at the top turns the next one into -1, and
  // busy() refuses further messages.
  if (done_) failed_ = 1;
  return 0;
}

// Null counts as empty, and two empty texts switch the Authorization line off. A text that is too
// long is cut to fit and kept, with 0 returned.
int pelk_http_data_processor_oline::set_basic_authenticaion_credentials(const char* user,
                                                                        const char* password) {
  int ok = 1;
  const char* texts[2] = {user ? user : "", password ? password : ""};
  char* fields[2] = {auth_user_, auth_password_};
  for (int i = 0; i < 2; i++) {
    size_t n = strlen(texts[i]);
    // The limit comes from auth_user_ for both texts, so auth_password_ must not be smaller.
    if (n > sizeof auth_user_ - 1) {
      n = sizeof auth_user_ - 1;
      ok = 0;
    }
    memcpy(fields[i], texts[i], n);
    fields[i][n] = 0;
  }
  if (!ok) {
    library_log(
        "Error in pelk_http_data_processor_oline::set_basic_authenticaion_credentials(), incoming string too long.",
        LOG_USAGE);
  }
  return ok;
}
