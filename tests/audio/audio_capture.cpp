/*
 * Steers ALSA and JACK through environment variables and a small configuration written to the work
 * folder, then reads back the raw sound that was captured. Both setup functions change this
 * process and return the same settings for a child. Waiting for sound is done by polling: the
 * whole capture is read again and split into spans on each round.
 */
#include "tests/audio/audio_capture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace audio_capture {

namespace {
std::string set(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
  return std::string(name) + "=" + value;
}

// The process id keeps the name different between tests running at once.
std::vector<std::string> keep_jack_away() {
  // A server name nobody runs, and never one started on our behalf.
  return {set("JACK_NO_START_SERVER", "1"),
          set("JACK_DEFAULT_SERVER", "vh-no-jack-" + std::to_string(getpid()))};
}
}  // namespace

std::vector<std::string> use_capture_device(const std::string& work_dir,
                                            const std::string& capture_file,
                                            const std::string& source_dir) {
  const std::string conf = work_dir + "/asound.conf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // ALSA can read it.
  std::ofstream(conf) << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"|python3 "
                      << source_dir << "/tests/audio/pacer.py " << capture_file
                      << "\"\n  format \"raw\"\n}\n";
  std::vector<std::string> env = keep_jack_away();
  // The stock setup is loaded first, so the "!" in ours replaces its default device.
  env.push_back(set("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + conf));
  return env;
}

std::vector<std::string> use_no_device(const std::string& work_dir) {
  const std::string conf = work_dir + "/asound-none.conf";
  // Only ALSA's setup for one card that does not exist: no card is found
  // (an entirely empty setup trips an assertion in PortAudio's scan).
  std::ofstream(conf) << "pcm.none { type hw card 99 }\n";
  std::vector<std::string> env = keep_jack_away();
  // The stock setup is left out here, as it would bring its own default device back.
  env.push_back(set("ALSA_CONFIG_PATH", conf));
  return env;
}

std::vector<int16_t> read_capture(const std::string& capture_file) {
  std::ifstream in(capture_file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  // A frame is two 16-bit samples, so 10 bytes give 2 frames, or 4 samples. A file that does not
  // exist yet gives an empty result, which lets polling start early.
  std::vector<int16_t> out(bytes.size() / 4 * 2);
  // Low byte first; the unsigned casts stop a byte such as 0x80 from spreading its sign over the
  // high byte.
  for (size_t i = 0; i < out.size(); i++)
    out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                  (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  return out;
}

// With a gap of 3 and sound in frames 0, 1, 4 and 8, the two silent frames are bridged and the
// three are not: spans 0 to 4 and 8 to 8.
std::vector<span> sounding_spans(const std::vector<int16_t>& stereo, size_t gap) {
  std::vector<span> spans;
  const size_t frames = stereo.size() / 2;
  size_t silent = gap;
  for (size_t f = 0; f < frames; f++) {
    if (stereo[2 * f] == 0 && stereo[2 * f + 1] == 0) {
      silent++;
      continue;
    }
    if (silent >= gap || spans.empty()) spans.push_back({f, f});
    else spans.back().last = f;
    silent = 0;
  }
  return spans;
}

bool wait_for_spans(const std::string& capture_file, size_t count, int timeout_ms, size_t gap) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::vector<int16_t> got = read_capture(capture_file);
    const std::vector<span> spans = sounding_spans(got, gap);
    // A last sound at frame 999 with a gap of 256 needs 1256 frames captured; with fewer, the
    // sound may still be going on.
    if (spans.size() >= count && got.size() / 2 >= spans.back().last + 1 + gap) return true;
    // Tested after a look at the capture, so even a timeout of zero checks once.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace audio_capture
