// A payload cut after n bytes, in a heap block of exactly n + 1 bytes with
// the terminator last: a parser that reads past the cut trips the address
// sanitizer instead of quietly finding the rest of the payload.
#pragma once

#include <cstring>
#include <memory>
#include <string>

inline std::unique_ptr<char[]> exact_cut(const std::string& whole, size_t n) {
  std::unique_ptr<char[]> cut(new char[n + 1]);
  memcpy(cut.get(), whole.data(), n);
  cut[n] = '\0';
  return cut;
}
