// The incoming half of the HTTP processor: line assembly, the status or
// request line, headers, and bodies framed by length, by chunks or by the
// close of the connection.
#include "net/http_processor.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"
#include "support/fixed_text.h"
#include "support/strings.h"

namespace {

// Log class of complaints about what the peer sent.
constexpr int peer_warning = 64;
constexpr int peer_notice = 128;

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Stops at the terminating zero too, since that is not a blank, so a text of nothing but blanks
// yields a pointer to an empty string, not null. Callers test for that with *p.
const char* skip_blanks(const char* p) {
  while (is_blank(*p)) p++;
  return p;
}

// Copies the word at p (up to a blank, tab or the end) into out, cut to
// size - 1 characters; returns the length of the whole word.
int copy_word(const char* p, char* out, int size) {
  int n = 0;
  while (p[n] && !is_blank(p[n]) && p[n] != '\n') n++;
  // One byte is kept back for the zero. The return value stays the uncut length, so a caller can
  // step past the whole word in the source or notice that it was cut, as parse_request_line does
  // with the method.
  int kept = n < size - 1 ? n : size - 1;
  memcpy(out, p, (size_t)kept);
  out[kept] = 0;
  return n;
}

// A decimal number making up the whole word at p: optional sign, digits.
// False on anything else or when it does not fit in 62 bits.
bool parse_decimal_word(const char* p, int64_t* out) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Tested before the multiplication: v is at most 2^62 / 10 here, so v * 10 + 9 stays near 2^62
    // and cannot overflow an int64_t.
    if (v > (INT64_C(1) << 62) / 10) return false;
    v = v * 10 + (*p - '0');
  }
  // The digits must reach the end of the word: "12" and "12 x" give 12, while "12abc" and "12,"
  // are refused and leave *out untouched.
  if (*p && !is_blank(*p)) return false;
  *out = negative ? -v : v;
  return true;
}

void log_with_line(const char* prefix, const char* line, const char* suffix, int log_class) {
  pelk_fixed_text msg;
  msg.append(prefix);
  msg.append(line);
  msg.append(suffix);
  library_log(msg.c_str(), log_class);
}

// Commas and semicolons count as blanks in list-valued headers.
void copy_list_value(const char* value, char* out, int size) {
  int n = 0;
  for (; value[n] && n < size - 1; n++)
    out[n] = (value[n] == ',' || value[n] == ';') ? ' ' : value[n];
  out[n] = 0;
}

}  // namespace

pelk_http_data_processor_oline::pelk_http_data_processor_oline() {
  line_[0] = 0;
  reset_message();
}

pelk_http_data_processor_oline::~pelk_http_data_processor_oline() = default;

// Clears what belongs to one message. The line buffer, the phase, response_complete_ and the
// connection flags live longer and are left alone, because this runs in the middle of parsing,
// when a new first line arrives.
void pelk_http_data_processor_oline::reset_message() {
  status_code_ = 0;
  version_text_[0] = 0;
  // 20 stands for a version that is not known yet. It compares as newer than 10, so a first
  // request may use chunked sending before the peer has been heard.
  version_code_ = 20;
  // -1 means that no length was given, which must stay distinct from 0, a body known to be empty.
  content_length_ = -1;
  chunked_incoming_ = 0;
  chunk_remaining_ = 0;
  body_received_ = 0;
  transfer_encoding_[0] = 0;
  content_type_[0] = 0;
  content_type_code_ = 0;
  reason_[0] = 0;
  host_[0] = 0;
  header_line_count_ = 0;
  expect_continue_received_ = 0;
  // A client keeps the method of its own request: message_has_body needs it when the response
  // arrives, since a response to HEAD carries no body whatever its headers say.
  if (!client_role_) method_[0] = 0;
}

// Failure is final: nothing here clears failed_, and feeding and draining both refuse to go on
// once it is set. The -1 lets parsing code write "return fail()".
int pelk_http_data_processor_oline::fail() {
  failed_ = 1;
  return -1;
}

int pelk_http_data_processor_oline::content_type_code(const char* text) {
  if (!text) return CONTENT_BINARY;
  size_t n = 0;
  while (text[n] && text[n] != ';' && !is_blank(text[n])) n++;
  static const int codes[] = {CONTENT_TEXT_PLAIN, CONTENT_TEXT_HTML, CONTENT_FORM_URLENCODED,
                              CONTENT_XML,        CONTENT_RSS_XML,   CONTENT_JSON};
  for (int code : codes) {
    const char* name = content_type_text(code);
    // Both length and text must match. For "text/html;charset=utf-8" n is 9, so it matches
    // "text/html", while "text/htmlx" has n = 10 and does not.
    if (strlen(name) == n && strncasecmp(name, text, n) == 0) return code;
  }
  return CONTENT_BINARY;
}

int pelk_http_data_processor_oline::try_extract_http_version_number(const char* text) {
  if (!text || !is_prefix("HTTP/", text)) {
    log_with_line(
        "Warning in pelk_http_data_processor_oline::try_extract_http_version_number(), got bad http version '",
        text, "'.", peer_warning);
    return 20;
  }
  const char* number = text + 5;
  if (strcmp(number, "1.0") == 0) return 10;
  if (strcmp(number, "1.1") == 0) return 11;
  double v = strtod(number, nullptr);
  return (v > 0 && v < 1 - 0.000001) ? 0 : 20;
}

// ---------------------------------------------------------------------------
// Feeding

int pelk_http_data_processor_oline::feed_incoming_data(const char* data, int length) {
  if (!data || length <= 0 || failed_) return -1;
  int offset = 0;
  while (offset < length) {
    int n = process_incoming_data(data + offset, length - offset);
    if (n < 0) return -1;
    if (n == 0) {
      if (done_) return 0;
      library_log(
          "Error in pelk_http_data_processor_oline::feed_incoming_data(), no progress on incoming data.",
          LOG_USAGE);
      return fail();
    }
    offset += n;
  }
  return done_ ? 0 : 1;
}

int pelk_http_data_processor_oline::process_incoming_data(const char* data, int length) {
  if (failed_ || length <= 0) return -1;
  if (done_) return length;
  for (;;) {
    if (phase_ == BODY_PLAIN) {
      int64_t take = length;
      if (content_length_ >= 0 && content_length_ - body_received_ < take)
        take = content_length_ - body_received_;
      if (take > 0) {
        if (cb_content_data_ && !cb_content_data_(this, user_data_, data, (int)take)) return fail();
        body_received_ += take;
      }
      if (content_length_ >= 0 && body_received_ >= content_length_) {
        phase_ = AWAIT_FIRST_LINE;
        if (!content_complete()) return -1;
      }
      return (int)take;
    }
    if (phase_ == CHUNK_DATA) {
      int take = chunk_remaining_ < length ? (int)chunk_remaining_ : length;
      if (cb_content_data_ && !cb_content_data_(this, user_data_, data, take)) return fail();
      body_received_ += take;
      chunk_remaining_ -= take;
      if (chunk_remaining_ == 0) phase_ = CHUNK_END;
      return take;
    }
    if (phase_ == AWAIT_FIRST_LINE && response_complete_ && !pending_terminator_ &&
        line_length_ == 0 && !is_line_end(data[0])) {
      library_log(
          "Error in pelk_http_data_processor_oline::process_incoming_data(), data after the end of the response.",
          peer_warning);
      return fail();
    }
    const int cap =
        (phase_ == CHUNK_SIZE || phase_ == CHUNK_END) ? max_chunk_size_line : max_header_line;
    int n = read_line_fragment(data, length, cap);
    if (n < 0) return fail();
    if (line_complete_) {
      if (handle_line() < 0) return -1;
      // A line ended by a byte that belongs to the next line consumed
      // nothing; go on with that byte.
      if (n == 0 && !done_) continue;
    }
    return n;
  }
}

int pelk_http_data_processor_oline::read_line_fragment(const char* data, int length, int cap) {
  int consumed = 0;
  line_complete_ = 0;
  while (consumed < length) {
    const char c = data[consumed];
    if (pending_terminator_) {
      // CR LF and LF CR end a line together; a lone one ends it before c.
      if (is_line_end(c) && c != pending_terminator_) consumed++;
      pending_terminator_ = 0;
      line_complete_ = 1;
      line_[line_length_] = 0;
      return consumed;
    }
    if (is_line_end(c)) {
      pending_terminator_ = c;
      consumed++;
      continue;
    }
    int end = consumed;
    while (end < length && !is_line_end(data[end])) end++;
    const int run = end - consumed;
    if (line_length_ + run > cap) {
      pelk_fixed_text msg;
      msg.appendf(
          "Error in pelk_http_data_processor_oline::read_line_fragment(), line longer than %d bytes.",
          cap);
      library_log(msg.c_str(), peer_warning);
      return -1;
    }
    memcpy(line_ + line_length_, data + consumed, (size_t)run);
    line_length_ += run;
    consumed = end;
  }
  return consumed;
}

int pelk_http_data_processor_oline::feed_end_of_stream() {
  if (failed_) return 0;
  // A last line ended by a lone CR or LF is still waiting for the byte that would follow it. No
  // such byte can come now, so the line is handled here. This may be the empty line that ends the
  // headers and starts a body that runs to the close.
  if (pending_terminator_) {
    pending_terminator_ = 0;
    line_[line_length_] = 0;
    line_complete_ = 1;
    if (handle_line() < 0) return 0;
  }
  // Without a length the close itself is the end of the body. A body cut short of its
  // Content-Length does not come in here, so response_complete_ stays 0 and the caller learns of
  // the early close.
  if (phase_ == BODY_PLAIN && content_length_ < 0) {
    phase_ = AWAIT_FIRST_LINE;
    if (!content_complete()) return 0;
  }
  return response_complete_;
}

// ---------------------------------------------------------------------------
// Lines

int pelk_http_data_processor_oline::handle_line() {
  line_complete_ = 0;
  const int length = line_length_;
  line_length_ = 0;
  const char* line = line_;
  switch (phase_) {
    case CHUNK_SIZE: return parse_chunk_size(line);
    case CHUNK_END:
      if (length != 0) {
        log_with_line(
            "Error in pelk_http_data_processor_oline::process_incoming_data(), no line end after chunk data: '",
            line, "'.", peer_warning);
        return fail();
      }
      phase_ = CHUNK_SIZE;
      return 0;
    case TRAILER:
      // Trailer fields are skipped up to the empty line that ends them.
      if (length == 0) {
        phase_ = AWAIT_FIRST_LINE;
        return 0;
      }
      if (++header_line_count_ > max_header_lines) break;
      return 0;
    case AWAIT_FIRST_LINE:
      if (length == 0) return 0;  // empty lines before a message
      if (response_complete_) {
        library_log(
            "Error in pelk_http_data_processor_oline::process_incoming_data(), data after the end of the response.",
            peer_warning);
        return fail();
      }
      break;
    case HEADERS:
      if (length == 0) return end_of_headers();
      break;
    default: return 0;
  }
  if (phase_ != AWAIT_FIRST_LINE && header_line_count_ >= max_header_lines) {
    pelk_fixed_text msg;
    msg.appendf(
        "Error in pelk_http_data_processor_oline::process_incoming_data(), more than %d header lines.",
        max_header_lines);
    library_log(msg.c_str(), peer_warning);
    return fail();
  }
  const int result = header_line_parse(line);
  header_line_count_++;
  if (result == 0) return 0;
  if (client_role_) return result == 1 ? fail() : 0;
  // Server role: any doubt about a request answers 400 and ends the exchange.
  send_error_response(400, "Bad Request");
  done_ = 1;
  return 0;
}

int pelk_http_data_processor_oline::header_line_parse(const char* line) {
  if (phase_ == AWAIT_FIRST_LINE) {
    reset_message();
    phase_ = HEADERS;
    snprintf(first_line_, sizeof first_line_, "%s", line);
    if (is_prefix("HTTP/", line)) return parse_status_line(line);
    if (client_role_) {
      log_with_line(
          "Warning in pelk_http_data_processor_oline::header_line_parse(), failed to parse response line '",
          line, "'.", peer_warning);
      return 1;
    }
    return parse_request_line(line);
  }

  const char* value = next_arg(line);
  if (word_equals(line, "Content-Length:")) {
    int64_t length = -1;
    if (!value || !parse_decimal_word(value, &length) || length < 0) {
      log_with_line(
          "Warning in pelk_http_data_processor_oline::header_line_parse(), got bad content length, line: ",
          line, "", peer_warning);
      return 1;
    }
    content_length_ = length;
    return 0;
  }
  if (word_equals(line, "Content-Type:")) {
    if (!value) {
      log_with_line(
          "Warning in pelk_http_data_processor_oline::header_line_parse(), got bad content type line: ",
          line, "", peer_warning);
      return 2;
    }
    copy_word(value, content_type_, sizeof content_type_);
    content_type_code_ = content_type_code(content_type_);
    return 0;
  }
  if (word_equals(line, "Connection:")) {
    char words[max_header_line + 1];
    copy_list_value(value ? value : "", words, sizeof words);
    const char* w = skip_blanks(words);
    if (!*w) {
      log_with_line(
          "Warning in pelk_http_data_processor_oline::header_line_parse(), got bad Connection: line: ",
          line, "", peer_warning);
      return 2;
    }
    bool questionable = false;
    for (; w && *w; w = next_arg(w)) {
      if (word_equals(w, "close")) {
        if (client_role_) {
          connection_close_announced_ = 1;
        } else {
          close_after_message_ = 1;
          close_requested_ = 1;
        }
      } else if (!word_equals(w, "te") && !word_equals(w, "keep-alive")) {
        questionable = true;
      }
    }
    if (questionable) {
      log_with_line(
          "Warning in pelk_http_data_processor_oline::header_line_parse(), got questionable Connection: line: ",
          line, "", peer_notice);
    }
    return 0;
  }
  if (word_equals(line, "Expect:")) {
    for (const char* w = value; w && *w; w = next_arg(w)) {
      char word[32];
      copy_word(w, word, sizeof word);
      if (char* semicolon = strchr(word, ';')) *semicolon = 0;
      if (strcasecmp(word, "100-continue") == 0) {
        expect_continue_received_ = 1;
        return 0;
      }
    }
    log_with_line(
        "Warning in pelk_http_data_processor_oline::header_line_parse(), got bad Expect: line: ",
        line, "", peer_warning);
    return 2;
  }
  if (word_equals(line, "Transfer-Encoding:")) {
    copy_list_value(value ? value : "", transfer_encoding_, sizeof transfer_encoding_);
    const char* first = skip_blanks(transfer_encoding_);
    if (!*first) {
      log_with_line(
          "Warning in pelk_http_data_processor_oline::header_line_parse(), got bad transfer encoding line: ",
          line, "", peer_warning);
      return 2;
    }
    // Only a first word of "chunked" frames the body in chunks.
    chunked_incoming_ = word_equals(first, "chunked");
    return 0;
  }
  if (word_equals(line, "Host:")) {
    if (!value) {
      log_with_line(
          "Warning in pelk_http_data_processor_oline::header_line_parse(), got empty host line '",
          line, "'.", peer_notice);
      return 2;
    }
    char host[sizeof host_];
    copy_word(value, host, sizeof host);
    if (host_[0] && strcmp(host_, host) != 0) return 2;
    memcpy(host_, host, sizeof host_);
    return 0;
  }
  return 0;
}

int pelk_http_data_processor_oline::parse_status_line(const char* line) {
  const char* p = line;
  int version_length = copy_word(p, version_text_, sizeof version_text_);
  p = skip_blanks(p + version_length);
  int64_t status = 0;
  const char* status_word = p;
  int status_length = 0;
  while (status_word[status_length] >= '0' && status_word[status_length] <= '9') status_length++;
  bool ok = status_length > 0 && status_length <= 9 &&
            (!status_word[status_length] || is_blank(status_word[status_length]));
  if (ok) {
    status = strtoll(status_word, nullptr, 10);
    p = skip_blanks(status_word + status_length);
    ok = status > 0 && *p;
  }
  if (!ok) {
    log_with_line(
        "Warning in pelk_http_data_processor_oline::header_line_parse(), failed to parse response line '",
        line, "'.", peer_warning);
    return 1;
  }
  version_code_ = try_extract_http_version_number(version_text_);
  status_code_ = (int)status;
  snprintf(reason_, sizeof reason_, "%s", p);
  return 0;
}

int pelk_http_data_processor_oline::parse_request_line(const char* line) {
  const char* target = next_arg(line);
  const char* version = target ? next_arg(target) : nullptr;
  char method[sizeof method_];
  if (!version || copy_word(line, method, sizeof method) >= (int)sizeof method) {
    log_with_line(
        "Warning in pelk_http_data_processor_oline::header_line_parse(), failed to parse request line '",
        line, "'.", peer_warning);
    return 1;
  }
  memcpy(method_, method, sizeof method_);
  copy_word(version, version_text_, sizeof version_text_);
  version_code_ = try_extract_http_version_number(version_text_);
  if (strncasecmp(target, "http://", 7) == 0) {
    const char* h = target + 7;
    size_t n = 0;
    while (h[n] && h[n] != '/' && !is_blank(h[n]) && n < sizeof host_ - 1) n++;
    memcpy(host_, h, n);
    host_[n] = 0;
  }
  return version_code_ == 20 && !is_prefix("HTTP/", version_text_) ? 1 : 0;
}

int pelk_http_data_processor_oline::message_has_body() const {
  if (status_code_ > 0) {
    if ((status_code_ >= 100 && status_code_ <= 199) || status_code_ == 204 || status_code_ == 304)
      return 0;
    if (strcmp(method_, "HEAD") == 0) return 0;
  }
  if (version_code_ >= 11 && transfer_encoding_[0] &&
      !any_word_equals("identity", transfer_encoding_))
    return 1;
  if (content_length_ > 0) return 1;
  if (content_length_ == 0) return 0;
  return status_code_ > 0;
}

int pelk_http_data_processor_oline::end_of_headers() {
  if ((client_role_ && status_code_ == 0) || (!client_role_ && status_code_ > 0)) {
    library_log(
        "Error in pelk_http_data_processor_oline::process_incoming_data(), header block of the wrong kind.",
        peer_warning);
    return fail();
  }
  int has_body = message_has_body();
  if (has_body) {
    body_received_ = 0;
    if (chunked_incoming_) {
      phase_ = CHUNK_SIZE;
    } else if (content_length_ == 0) {
      has_body = 0;
    } else {
      phase_ = BODY_PLAIN;
    }
  }
  if (!has_body) phase_ = AWAIT_FIRST_LINE;
  if (!client_role_ && version_code_ > 10 && !force_http10_ &&
      (expect_continue_received_ || strcmp(method_, "PUT") == 0 || strcmp(method_, "POST") == 0)) {
    send_continue();
  }
  if (cb_message_received_ && !cb_message_received_(this, user_data_)) return fail();
  if (!has_body && !content_complete()) return -1;
  return 0;
}

int pelk_http_data_processor_oline::parse_chunk_size(const char* line) {
  const char* p = skip_blanks(line);
  int64_t size = 0;
  int digits = 0;
  for (;; ++p, ++digits) {
    int v;
    if (*p >= '0' && *p <= '9') v = *p - '0';
    else if (*p >= 'a' && *p <= 'f') v = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
    else break;
    if (size > (INT64_C(1) << 58)) {
      digits = 0;
      break;
    }
    size = size * 16 + v;
  }
  if (digits == 0) {
    log_with_line(
        "Error in pelk_http_data_processor_oline::process_incoming_data(), bad chunk size line '",
        line, "'.", peer_warning);
    return fail();
  }
  if (size == 0) {
    phase_ = TRAILER;
    return content_complete() ? 0 : -1;
  }
  chunk_remaining_ = size;
  phase_ = CHUNK_DATA;
  return 0;
}

int pelk_http_data_processor_oline::content_complete() {
  // An interim 1xx response is reported through the callback like any other message, but it
  // neither completes the exchange nor uses up an announced close. The final response is still to
  // come.
  const int interim = status_code_ >= 100 && status_code_ <= 199;
  if (client_role_ && !interim) response_complete_ = 1;
  if (cb_content_complete_ && !cb_content_complete_(this, user_data_)) {
    fail();
    return 0;
  }
  // Done last, so the receiver hears of the complete content before it hears that the connection
  // is over.
  if (connection_close_announced_ && !interim) connection_done();
  return 1;
}

void pelk_http_data_processor_oline::connection_done() {
  // Called while the flags are still set. Clearing them afterwards keeps one announcement from
  // being reported twice and lets busy() accept a new request.
  if (cb_connection_done_) cb_connection_done_(this, user_data_);
  close_after_message_ = 0;
  connection_close_announced_ = 0;
  close_requested_ = 0;
  // An error response can end the exchange in the middle of a header block. The phase must not
  // stay there, or the next first line would be read as a header.
  if (phase_ == HEADERS) phase_ = AWAIT_FIRST_LINE;
}
