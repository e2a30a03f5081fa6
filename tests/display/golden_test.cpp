// Replays captured game sessions through the interpreter into a buffer 80
// glyphs wide, at the original read boundaries, and compares every display
// line and its colours with a stored snapshot. Set VH_UPDATE_GOLDEN=1 to
// write the snapshots anew after an intended change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "display/ansi_display_core.h"
#include "display/ansi_palette.h"
#include "tests/display/test_support.h"

namespace {

std::string read_file(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = (bool)in;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The read sizes of a capture: "[[seconds, bytes], ...]".
std::vector<size_t> read_sizes(const std::string& json) {
  std::vector<size_t> sizes;
  std::regex pair(R"(\[\s*[0-9.]+\s*,\s*([0-9]+)\s*\])");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), pair); it != std::sregex_iterator();
       ++it)
    sizes.push_back((size_t)std::stoul((*it)[1]));
  return sizes;
}

// Removes telnet commands the way the stream parser does before text
// reaches the display; its state carries across reads.
class telnet_filter {
 public:
  std::string run(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
      switch (state_) {
        case 0:
          if (c == 255) state_ = 1;
          else out += (char)c;
          break;
        case 1:  // after IAC
          if (c == 255) {
            out += (char)c;
            state_ = 0;
          } else if (c >= 251) {
            state_ = 2;
          } else if (c == 250) {
            state_ = 3;
          } else {
            state_ = 0;
          }
          break;
        case 2:  // option byte
          state_ = 0;
          break;
        case 3:  // subnegotiation until IAC SE
          if (c == 255) state_ = 4;
          break;
        case 4: state_ = c == 240 ? 0 : 3; break;
      }
    }
    return out;
  }

 private:
  int state_ = 0;
};

std::string snapshot(const pelk_text_buffer& text) {
  std::string out;
  for (int i = 0; i <= text.last_line(); i++) {
    const pelk_textctrl_line* line = text.line_at(i);
    out += line && line->hard_newline ? "H|" : "W|";
    out += colored_runs(text, i);
    out += "\n";
  }
  return out;
}

class GoldenReplay : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenReplay, MatchesTheStoredSnapshot) {
  const std::string name = GetParam();
  const std::string corpus = source_dir() + "/../shared/corpus/mud/";
  bool ok_bin = false, ok_json = false;
  std::string bytes = read_file(corpus + name + ".bin", &ok_bin);
  std::string json = read_file(corpus + name + ".chunks.json", &ok_json);
  if (!ok_bin || !ok_json) GTEST_SKIP() << "capture " << name << " not present";

  ansi_select_palette(PALETTE_DEFAULT);
  pelk_text_buffer text;
  set_up_buffer(text, 800, 400);
  pelk_ansi_display_core display(&text);
  telnet_filter telnet;
  size_t at = 0;
  for (size_t n : read_sizes(json)) {
    if (at >= bytes.size()) break;
    std::string piece = telnet.run(bytes.substr(at, n));
    display.display_ansi_text(piece.data(), (int)piece.size());
    at += n;
  }
  ASSERT_EQ(at, bytes.size()) << "read sizes do not cover the capture";
  std::string got = snapshot(text);

  const std::string golden_path = source_dir() + "/tests/display/golden/" + name + ".txt";
  if (getenv("VH_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << got;
    GTEST_SKIP() << "snapshot written to " << golden_path;
  }
  bool ok_golden = false;
  std::string expected = read_file(golden_path, &ok_golden);
  ASSERT_TRUE(ok_golden) << "no snapshot " << golden_path;
  std::istringstream a(got), b(expected);
  std::string la, lb;
  int line = 0;
  while (true) {
    bool more_a = (bool)std::getline(a, la), more_b = (bool)std::getline(b, lb);
    if (!more_a && !more_b) break;
    ASSERT_EQ(la, lb) << "display line " << line;
    line++;
  }
}

INSTANTIATE_TEST_SUITE_P(Captures, GoldenReplay,
                         ::testing::Values("tbamud-session-basic-telnet",
                                           "smaugfuss-session-ansi"));

}  // namespace
