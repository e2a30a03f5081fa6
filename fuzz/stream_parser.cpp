// The inbound stream parser, fed the input in the pieces the first byte
// chooses, so records split across reads are covered.
#include "protocol/stream_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class checking_sink : public pelk_stream_sink {
 public:
  void stream_text(const char* text, int length) override {
    if (length < 1 || length > 2562) __builtin_trap();
    sum_ += static_cast<unsigned char>(text[0]) + static_cast<unsigned char>(text[length - 1]);
  }
  void stream_password_mode(int on) override { sum_ += on; }
  void stream_bell() override { sum_++; }
  void stream_record(const char* name, const char* data, int length) override {
    // Data may hold NUL bytes; it is terminated after length.
    if (length < 0 || length > 14999 || data[length] != 0) __builtin_trap();
    if (strlen(name) > 63) __builtin_trap();
  }
  unsigned sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 64 + 1;
  pelk_stream_parser parser;
  checking_sink sink;
  for (size_t at = 1; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    parser.process_socket_data(reinterpret_cast<const char*>(data + at), static_cast<int>(n), sink);
  }
  return 0;
}
