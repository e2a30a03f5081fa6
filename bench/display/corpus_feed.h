// The captured sessions of ../shared/corpus/mud/ for the scrollback
// benchmarks: read one, and feed the stream parser's text into a display.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "display/ansi_display_core.h"
#include "protocol/stream_parser.h"

class display_sink : public pelk_stream_sink {
 public:
  explicit display_sink(pelk_ansi_display_core& display) : display_(display) {}
  void stream_text(const char* text, int length) override {
    display_.display_ansi_text(text, length);
  }
  void stream_password_mode(int) override {}
  void stream_bell() override {}
  void stream_record(const char*, const char*, int) override {}

 private:
  pelk_ansi_display_core& display_;
};

// The capture's bytes ("" when the corpus is absent).
inline std::string read_capture(const std::string& name) {
  const char* dir = getenv("VH_SOURCE_DIR");
  std::string path = std::string(dir ? dir : VH_BENCH_SOURCE_DIR) + "/../shared/corpus/mud/" + name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
