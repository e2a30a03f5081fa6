// Helpers shared by the fuzz targets: quiet logging, a private scratch
// folder, and a reader of the input in typed pieces.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/debug_log.h"

namespace fuzz {

// Every log line is dropped: the targets check behaviour, not messages,
// and writing a log per input would only slow them down.
inline void quiet_logs() {
  debug_level = 0;
  library_log_set_enabled(0);
}

// A folder of this process's own, under /dev/shm when there is one (files
// are written and synced for every input), removed at exit.
inline const std::string& scratch_dir() {
  static std::string dir = [] {
    std::string base =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
    std::string templ = base + "/vh-fuzz-XXXXXX";
    if (!mkdtemp(&templ[0])) abort();
    static std::string remove_at_exit;
    remove_at_exit = templ;
    atexit([] {
      std::string command = "rm -rf '" + remove_at_exit + "'";
      if (system(command.c_str()) != 0)
        fprintf(stderr, "fuzz: could not remove %s\n", remove_at_exit.c_str());
    });
    return templ;
  }();
  return dir;
}

// Writes bytes as the whole file at path; a fuzz run cannot go on without.
inline void write_whole_file(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) abort();
}

// Takes the input apart front to back; past the end every read gives 0 or
// an empty piece.
class input {
 public:
  input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t left() const { return size_ - pos_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = (v << 8) | byte();
    return v;
  }
  // Up to max bytes (fewer at the end).
  std::string bytes(size_t max) {
    size_t n = left() < max ? left() : max;
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  // A piece whose length the next byte chooses (0..max).
  std::string piece(size_t max) { return bytes(byte() % (max + 1)); }
  // Everything up to the next separator byte (dropped), or the rest.
  std::string until(char separator) {
    std::string s;
    while (pos_ < size_) {
      char c = static_cast<char>(data_[pos_++]);
      if (c == separator) break;
      s += c;
    }
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The input cut at its newlines (a last piece without one included).
inline std::vector<std::string> lines_of(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace fuzz
