// The Ogg Vorbis decoder wrapper on arbitrary bytes, read through a memory
// stream exactly as from a sound pack file. The decode limit is smaller
// than the client's so each input stays quick; the paths are the same.
#include "audio/ogg_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/debug_log.h"

// The Vorbis libraries (1.3.7) lose memory on some damaged files: the
// header fetch returns without freeing its list of stream serial numbers,
// and a chained file whose later links fail to open leaves those links'
// setup behind. Every successful open here ends in ov_clear; what the
// libraries lose on their own is not reported. (The client opens a damaged
// file once per process, so the loss is bounded.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvorbisfile.so\nleak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (debug_level = 0, true);
  (void)quiet;
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  const long max_bytes = 1L << 18;
  pelk_ogg_decode_result result;
  const int status = pelk_ogg_decode_stream(file, max_bytes, &result);
  if (status == PELK_OGG_OK) {
    if (!result.data || result.size < 0 || result.size > max_bytes || result.channels < 1 ||
        result.rate < 1)
      __builtin_trap();
    // Every decoded byte must be readable.
    unsigned sum = 0;
    for (long i = 0; i < result.size; i++) sum += result.data[i];
    if (sum == 0xffffffffu) __builtin_trap();
  } else if (result.data) {
    __builtin_trap();
  }
  free(result.data);
  return 0;
}
