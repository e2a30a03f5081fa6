// The HTTP processor in the client role, fed a response in the pieces the
// first byte chooses and then the end of the stream; the body handed on
// must agree with the framing the processor reports.
#include "net/http_processor.h"

#include <cstddef>
#include <cstdint>

#include "support/debug_log.h"

namespace {

struct counts {
  int64_t body = 0;
  int messages = 0;
};

int on_message(pelk_http_data_processor_oline*, void* u) {
  static_cast<counts*>(u)->messages++;
  return 1;
}

int on_data(pelk_http_data_processor_oline*, void* u, const char* data, int length) {
  if (length <= 0 || !data) __builtin_trap();
  static_cast<counts*>(u)->body += length;
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  debug_level = 0;
  const size_t piece = data[0] % 97 + 1;
  pelk_http_data_processor_oline p;
  counts c;
  p.set_user_data(&c);
  p.set_callback_message_received(on_message);
  p.set_callback_content_data_received(on_data);
  p.request_connection_close();
  if (!p.start_http_GET("fuzz.test", "/soundpack/list")) __builtin_trap();
  char out[512];
  while (p.get_outgoing_data(out, sizeof out) > 0) {
  }
  int result = 1;
  for (size_t at = 1; at < size && result > 0; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    result = p.feed_incoming_data(reinterpret_cast<const char*>(data + at), static_cast<int>(n));
  }
  if (result > 0 && p.feed_end_of_stream()) {
    // A complete final response with a length and no chunks carried exactly that many bytes.
    if (!p.is_chunked_incoming() && p.get_content_length() >= 0 && p.get_status_code() != 204 &&
        p.get_status_code() != 304 && c.body != p.get_content_length() && c.messages == 1) {
      __builtin_trap();
    }
  }
  return 0;
}
