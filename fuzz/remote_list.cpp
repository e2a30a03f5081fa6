// The server's file list: the input, compressed here with gzip (or, when
// the first byte is odd, handed to the inflater as it is), fed in pieces;
// every entry that comes out must hold a hash, a size and a whole name of
// at most one line.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/file_manifest.h"
#include "net/remote_manifest.h"
#include "support/debug_log.h"

namespace {

std::string gzip(const uint8_t* data, size_t size) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::string();
  std::string out(deflateBound(&z, (uLong)size) + 64, 0);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = (uInt)size;
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  debug_level = 0;
  const size_t piece = (data[0] >> 1) % 61 + 1;
  const std::string input = (data[0] & 1)
                                ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                : gzip(data + 1, size - 1);
  http_fetch_remote_manifest_data list;
  list.set_inflated_cap(1 << 20);
  if (!list.start()) __builtin_trap();
  int ok = 1;
  for (size_t at = 0; ok && at < input.size(); at += piece) {
    const size_t n = input.size() - at < piece ? input.size() - at : piece;
    ok = list.feed(input.data() + at, (int)n);
  }
  if (ok) ok = list.finish();
  if (!ok && list.count() != 0) __builtin_trap();  // a broken list keeps nothing
  int counted = 0;
  for (const fenu_manifest_entry* e = list.first(); e; e = e->next, counted++) {
    if (e->hash.size() < 10 || e->name.empty() || e->name.size() > (size_t)fenu_max_manifest_line)
      __builtin_trap();
    if (e->name.find('\n') != std::string::npos || e->name.find('\0') != std::string::npos)
      __builtin_trap();
    (void)is_safe_relative_name(e->name);
  }
  if (counted != list.count()) __builtin_trap();
  return 0;
}
