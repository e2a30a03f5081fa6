// The HTTP processor as the downloader uses it: responses fed whole, cut in
// two at every byte and one byte at a time must all give the same events;
// requests are checked byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_processor.h"
#include "tests/support/log_capture.h"

namespace {

typedef pelk_http_data_processor_oline processor;

// Records the callbacks as a trace: "M200" message, "B:<bytes>" the body
// gathered since the last event, "C" content complete, "D" connection done.
struct recorder {
  // Each event adds one trailing space, so expected strings end in a space too: "M200 C D OK ".
  std::string trace;
  std::string body;

  // Writes the gathered body out before the event itself. "he" and "llo" in two data callbacks
  // followed by the completion thus give the same "B:hello C " as one callback with "hello", which
  // is what lets one expected trace serve every way of cutting the input.
  void event(const std::string& e) {
    if (!body.empty()) {
      trace += "B:" + body + " ";
      body.clear();
    }
    trace += e + " ";
  }
  static recorder& of(void* user) { return *static_cast<recorder*>(user); }
  static int done(processor*, void* u) {
    of(u).event("D");
    return 1;
  }
  // The status is read inside the callback, while the message that triggered it is current. A
  // received request has no status, so the server role test sees "M0".
  static int message(processor* p, void* u) {
    of(u).event("M" + std::to_string(p->get_status_code()));
    return 1;
  }
  static int complete(processor*, void* u) {
    of(u).event("C");
    return 1;
  }
  // Only gathers bytes and adds nothing to the trace, because the number of data callbacks depends
  // on how the input was cut. The bytes are taken by length, not as a terminated string.
  static int data(processor*, void* u, const char* d, int n) {
    of(u).body.append(d, (size_t)n);
    return 1;
  }
  // The processor gets this object's address as user data and of() casts it back without a check,
  // so the recorder must stay in place while the processor is fed, and the user data must not be
  // replaced by another type.
  void attach(processor& p) {
    p.set_user_data(this);
    p.set_callback_connection_done(done);
    p.set_callback_message_received(message);
    p.set_callback_content_complete(complete);
    p.set_callback_content_data_received(data);
  }
};

// A processor that has sent the downloader's request.
void start_client(processor& p, recorder& r) {
  r.attach(p);
  // Puts "Connection: close" into the request. In the expected traces the final "C" is therefore
  // followed by "D", while the "C" of an interim 100 is not.
  p.request_connection_close();
  // ASSERT_EQ needs a function returning void and leaves only this helper, so a failed start is
  // reported but run() still goes on to feed its pieces.
  ASSERT_EQ(1, p.start_http_GET("example.test", "/x"));
  // Drains the whole request before any response is fed; the bytes are thrown away, since the
  // request tests check them.
  char sink[1024];
  while (p.get_outgoing_data(sink, sizeof sink) > 0) {
  }
}

// Feeds the pieces; then, when asked, the end of the stream. Returns the
// trace with "OK"/"FAIL" and, for a stream end, "EOS:<result>".
std::string run(const std::vector<std::string>& pieces, bool end_of_stream) {
  processor p;
  recorder r;
  start_client(p, r);
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    // Only a negative result counts as failure. The run stops there, so a trace with "FAIL" has no
    // "OK", "OPEN" or "EOS" behind it, and event() still flushes the body received before the
    // fault, as in "M200 B:hello FAIL ".
    if (p.feed_incoming_data(piece.data(), (int)piece.size()) < 0) {
      r.event("FAIL");
      return r.trace;
    }
  }
  if (end_of_stream) {
    int complete = p.feed_end_of_stream();
    r.event("EOS:" + std::to_string(complete));
  } else {
    // "OPEN" is the normal outcome for a body that only the close can end: without a length or
    // chunks the processor cannot call the response complete yet.
    r.event(p.is_response_complete() ? "OK" : "OPEN");
  }
  return r.trace;
}

// One input with the single trace it must give however it is cut. The name appears in the failure
// output through SCOPED_TRACE.
struct response_case {
  const char* name;
  std::string input;
  bool end_of_stream;
  std::string expected;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// 28 characters, matching the hexadecimal chunk size 1C (1 * 16 + 12) in the chunked case.
// Changing its length means changing that size line as well.
const std::string chunk28 = "abcdefghijklmnopqrstuvwxyz01";

std::vector<response_case> response_cases() {
  return {
      {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false,
       "M200 B:hello C D OK "},
      {"chunked with extension and trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n1C;name=\"a;b\"\r\n" +
           chunk28 + "\r\n0\r\nX-Checksum: abc\r\n\r\n",
       false, "M200 B:hello" + chunk28 + " C D OK "},
      {"close delimited, still open", "HTTP/1.0 200 OK\r\n\r\nabc", false, "M200 B:abc OPEN "},
      {"close delimited, closed", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\nabc", true,
       "M200 B:abc C D EOS:1 "},
      {"204 ignores its length", "HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", false,
       "M204 C D OK "},
      {"304 ignores chunked", "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n",
       false, "M304 C D OK "},
      {"interim 100 first",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
       "M100 C M200 B:ok C D OK "},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, "M200 B:ok C D OK "},
      {"headers ended by bare LF at the close", "HTTP/1.0 200 OK\n\n", true, "M200 C D EOS:1 "},
      {"empty lines before the status line",
       "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz", false, "M200 B:z C D OK "},
      {"gzip, chunked is read until the close",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello", true,
       "M200 B:5\r\nhello C D EOS:1 "},
      {"version 2 and odd headers",
       "HTTP/2 200 OK\r\nConnection: upgrade\r\nContent-Type:\r\nContent-Length: 0\r\n\r\n", false,
       "M200 C D OK "},
      {"404 still delivers its body", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope",
       false, "M404 B:nope C D OK "},
      {"no reason phrase", "HTTP/1.1 200\r\n\r\n", false, "FAIL "},
      {"status zero", "HTTP/1.1 000 OK\r\n\r\n", false, "FAIL "},
      {"status overflow", "HTTP/1.1 99999999999 OK\r\n\r\n", false, "FAIL "},
      {"not http", "SSH-2.0-OpenSSH_9.2\r\n", false, "FAIL "},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", false, "FAIL "},
      {"length overflow", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
       false, "FAIL "},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, "FAIL "},
      {"chunk size overflow",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFF\r\n", false,
       "M200 FAIL "},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
       "M200 FAIL "},
      {"chunk without its line end",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloX\r\n", false,
       "M200 B:hello FAIL "},
      {"more body than announced", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", false,
       "M200 B:ok C D FAIL "},
      {"length cut short by the close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true,
       "M200 B:abc EOS:0 "},
      {"chunks cut short by the close",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true, "M200 B:hel EOS:0 "},
      {"closed inside the headers", "HTTP/1.1 200 OK\r\nContent-", true, "EOS:0 "},
      {"endless header line",
       "HTTP/1.1 200 OK\r\nX-Long: " + std::string(processor::max_header_line, 'a'), false,
       "FAIL "},
      {"overlong chunk size line",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1" +
           std::string(processor::max_chunk_size_line, ' '),
       false, "M200 FAIL "},
      {"too many header lines",
       "HTTP/1.1 200 OK\r\n" + repeat("X-A: b\r\n", processor::max_header_lines) + "\r\n", false,
       "FAIL "},
  };
}

// Runs each case whole, then in two pieces, then byte by byte, with a fresh processor each time.
// The checks are non-fatal, so one bad case does not hide the ones after it.
TEST(HttpProcessorResponses, SameEventsWholeCutAtEveryByteAndByteByByte) {
  log_capture quiet(1);
  for (const response_case& c : response_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, run({c.input}, c.end_of_stream));
    // Long inputs are cut at fewer places to keep the run short.
    const size_t step = c.input.size() > 2000 ? 97 : 1;
    // The cut goes from 1 to size - 1, so neither half is empty. A 5 byte input is cut at 1, 2, 3
    // and 4; one above 2000 bytes at 1, 98, 195 and so on.
    for (size_t cut = 1; cut < c.input.size(); cut += step) {
      std::string got = run({c.input.substr(0, cut), c.input.substr(cut)}, c.end_of_stream);
      if (got != c.expected) {
        ADD_FAILURE() << "cut at " << cut << ": " << got;
        // The first bad cut is enough: a fault usually repeats at neighbouring cuts and would
        // flood the output.
        break;
      }
    }
    // Long inputs skip this pass, which needs one feed call per byte.
    if (c.input.size() <= 2000) {
      std::vector<std::string> bytes;
      for (char ch : c.input) bytes.push_back(std::string(1, ch));
      EXPECT_EQ(c.expected, run(bytes, c.end_of_stream)) << "byte by byte";
    }
  }
}

// Feeds only a header block, so the getters are read before any body byte arrives. Header names
// and the "Chunked" value match in any case, the two spaces inside the reason survive, and the
// length is still reported when chunked is announced beside it.
TEST(HttpProcessorResponses, HeadersAreParsedIntoTheirFields) {
  processor p;
  recorder r;
  start_client(p, r);
  const std::string in =
      "HTTP/1.1 200 Fine  Day\r\nContent-Type: application/json; charset=utf-8\r\n"
      "transfer-encoding: Chunked\r\nContent-Length: 3\r\n\r\n";
  ASSERT_EQ(1, p.feed_incoming_data(in.data(), (int)in.size()));
  EXPECT_EQ(200, p.get_status_code());
  EXPECT_STREQ("Fine  Day", p.get_reason());
  EXPECT_EQ(11, p.get_version_code());
  EXPECT_EQ(processor::CONTENT_JSON, p.get_content_type_code());
  EXPECT_EQ(1, p.is_chunked_incoming());
  EXPECT_EQ(3, p.get_content_length());
}

TEST(HttpProcessorResponses, VersionNumbers) {
  log_capture log;
  const std::pair<const char*, int> cases[] = {{"HTTP/1.0", 10}, {"HTTP/1.1", 11}, {"http/1.1", 11},
                                               {"HTTP/0.9", 0},  {"HTTP/2", 20},   {"HTTP/1.2", 20},
                                               {"XTTP/1.1", 20}};
  for (const auto& c : cases)
    EXPECT_EQ(c.second, processor::try_extract_http_version_number(c.first)) << c.first;
  EXPECT_TRUE(log.contains(
      "Warning in pelk_http_data_processor_oline::try_extract_http_version_number(), got bad http version "
      "'XTTP/1.1'.\n"));
}

// A failure is final for the processor: later input returns -1, even with length 0, and a new
// request is refused with 0.
TEST(HttpProcessorResponses, FailuresLogTheirLineAndStayFailed) {
  log_capture log;
  processor p;
  recorder r;
  start_client(p, r);
  const std::string in = "HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\n";
  EXPECT_EQ(-1, p.feed_incoming_data(in.data(), (int)in.size()));
  EXPECT_TRUE(log.contains(
      "Warning in pelk_http_data_processor_oline::header_line_parse(), got bad content length, line: "
      "Content-Length: ten\n"));
  EXPECT_EQ(-1, p.feed_incoming_data("x", 1));
  EXPECT_EQ(0, p.start_http_GET("example.test", "/again"));
  EXPECT_EQ(-1, p.feed_incoming_data("x", 0));
}

// ---------------------------------------------------------------------------
// Requests

std::string outgoing(processor& p) {
  std::string out;
  // Deliberately tiny, so the processor has to resume in the middle of lines and bodies; the
  // joined pieces must still equal the exact request.
  char buf[7];
  for (int n; (n = p.get_outgoing_data(buf, sizeof buf)) > 0;) out.append(buf, (size_t)n);
  return out;
}

TEST(HttpProcessorRequests, DownloaderGetIsExactAndEscapesThePath) {
  processor p;
  p.request_connection_close();
  ASSERT_EQ(1, p.start_http_GET("www.example.test", "/sound pack/caf\xe9\r\nX-Evil: 1"));
  EXPECT_EQ(
      "GET /sound%20pack/caf%e9%0d%0aX-Evil%3a%201 HTTP/1.1\r\n"
      "Host: www.example.test\r\n"
      "Content-Length: 0\r\n"
      "Accept-Encoding: identity\r\n"
      "Connection: close\r\n"
      "\r\n",
      outgoing(p));
  // The connection is announced closed: a second request is refused.
  EXPECT_EQ(0, p.start_http_GET("www.example.test", "/"));

  processor empty_path;
  ASSERT_EQ(1, empty_path.start_http_GET("h", nullptr));
  EXPECT_EQ(0u, outgoing(empty_path).find("GET / HTTP/1.1\r\n"));
}

// Unlike the path, a host is not escaped but refused. The empty output shows that a refused start
// leaves no partial request behind.
TEST(HttpProcessorRequests, HostThatWouldBreakTheRequestIsRefused) {
  log_capture log;
  processor p;
  EXPECT_EQ(0, p.start_http_GET("evil\r\nX: y", "/"));
  EXPECT_EQ(0, p.start_http_GET(nullptr, "/"));
  EXPECT_EQ("", outgoing(p));
}

// A body supplier for the transmit callback: "at" is the offset of the next unsent byte, and each
// call copies at most the size the processor offers.
struct tx_source {
  std::string data;
  size_t at = 0;
  static int get(processor*, void* u, char* buffer, int size) {
    tx_source& s = *static_cast<tx_source*>(u);
    // Signals the end of the body. With an unknown length this is the only sign the processor gets
    // that the closing "0" chunk is due.
    if (s.at >= s.data.size()) return -1;
    int n = (int)std::min<size_t>((size_t)size, s.data.size() - s.at);
    memcpy(buffer, s.data.data() + s.at, (size_t)n);
    s.at += (size_t)n;
    return n;
  }
};

TEST(HttpProcessorRequests, PostBodiesByLengthAndByChunksWithCredentials) {
  tx_source known{"a=1&b=2"};
  processor p;
  p.set_user_data(&known);
  p.set_callback_content_body_get_tx_data(tx_source::get);
  ASSERT_EQ(1, p.set_basic_authenticaion_credentials("user", "pa:ss"));
  ASSERT_EQ(1, p.start_http_POST("h", "/form", processor::CONTENT_FORM_URLENCODED, 7));
  EXPECT_EQ(
      "POST /form HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
      "Content-Length: 7\r\nAuthorization: Basic dXNlcjpwYTpzcw==\r\nAccept-Encoding: identity\r\n\r\na=1&b=2",
      outgoing(p));

  tx_source unknown{std::string(9000, 'z')};
  processor c;
  c.set_user_data(&unknown);
  c.set_callback_content_body_get_tx_data(tx_source::get);
  c.set_allow_chunked_sending(1);
  ASSERT_EQ(1, c.start_http_POST("h", "/up", processor::CONTENT_BINARY, -1));
  EXPECT_EQ(
      "POST /up HTTP/1.1\r\nHost: h\r\nContent-Type: binary/unknown; charset=utf-8\r\n"
      "Transfer-Encoding: chunked\r\nAccept-Encoding: identity\r\n\r\n"
      "2000\r\n" +
          std::string(8192, 'z') + "\r\n328\r\n" + std::string(808, 'z') + "\r\n0\r\n\r\n",
      outgoing(c));
}

TEST(HttpProcessorRequests, OverlongCredentialsAreCutAndNeverLogged) {
  log_capture log;
  processor p;
  // One repeated letter makes a leak easy to spot: a logged piece of just three characters is
  // already caught by the "sss" check below.
  const std::string secret(70, 's');
  EXPECT_EQ(0, p.set_basic_authenticaion_credentials("u", secret.c_str()));
  EXPECT_TRUE(log.contains("set_basic_authenticaion_credentials(), incoming string too long."));
  EXPECT_FALSE(log.contains("sss"));
}

TEST(HttpProcessorServerRole, RequestsAreParsedAndBadOnesAnswered400) {
  log_capture log;
  processor p;
  recorder r;
  r.attach(p);
  const std::string in =
      "POST http://host.test/a HTTP/1.1\r\nHost: host.test\r\nExpect: 100-continue\r\n"
      "Content-Length: 2\r\n\r\nhi";
  ASSERT_EQ(1, p.feed_incoming_data(in.data(), (int)in.size()));
  EXPECT_EQ("M0 B:hi C ", r.trace);
  EXPECT_STREQ("POST", p.get_method());
  EXPECT_STREQ("host.test", p.get_host());
  EXPECT_EQ(1, p.expect_continue_received());
  EXPECT_EQ("HTTP/1.1 100 Continue\r\n\r\n", outgoing(p));

  processor bad;
  const std::string junk = "NONSENSE\r\n";
  EXPECT_EQ(0, bad.feed_incoming_data(junk.data(), (int)junk.size()));
  EXPECT_EQ("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
            outgoing(bad));
  EXPECT_EQ(1, bad.is_done());
}

}  // namespace
