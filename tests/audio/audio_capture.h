// The sound card of the audio tests: the ALSA "default" device replaced by
// a capturing sink, or by nothing at all. Set in the environment before
// anything opens ALSA (PortAudio reads it once per process).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio_capture {

// ALSA's default device writes everything played to capture_file through
// the pacer (tests/audio/pacer.py under source_dir), in real time. JACK is
// kept out of the way. Returns the environment entries set, for a child
// process, as NAME=VALUE.
std::vector<std::string> use_capture_device(const std::string& work_dir,
                                            const std::string& capture_file,
                                            const std::string& source_dir);

// No ALSA device and no JACK server: PortAudio finds no output device.
std::vector<std::string> use_no_device(const std::string& work_dir);

// The capture as interleaved stereo samples (a trailing partial frame is
// dropped).
std::vector<int16_t> read_capture(const std::string& capture_file);

// Runs of sound in a capture: [first, last] frame indexes of stretches
// whose frames are not all silent, separated by at least gap silent frames.
struct span {
  size_t first, last;
};
std::vector<span> sounding_spans(const std::vector<int16_t>& stereo, size_t gap = 256);

// Waits (at most timeout_ms) until the capture holds count spans, the last
// of them followed by gap silent frames. The stream only plays in real
// time while the machine keeps up: a loaded machine delays the callback,
// and sounds started meanwhile would overlap, so tests wait for each sound
// to be over before they start the next.
bool wait_for_spans(const std::string& capture_file, size_t count, int timeout_ms,
                    size_t gap = 256);

}  // namespace audio_capture
