// Small Ogg Vorbis files made on the spot for the audio tests, with the
// real encoder, so every rate, channel count, length and chaining needed
// is at hand without shipping binary files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ogg_fixture {

// frames × channels interleaved samples: a sine of freq Hz and the given
// amplitude around offset (each channel a little different in phase).
std::vector<int16_t> tone(int frames, int channels, long rate, double freq, int amplitude,
                          int offset = 0);

// Encodes samples (interleaved) as one logical Ogg Vorbis stream with the
// given serial number; append adds it after what the file holds (a
// chained file). False when the encoder or the file failed.
bool write(const std::string& path, const std::vector<int16_t>& samples, int channels, long rate,
           int serial = 1, bool append = false);

// Makes the directories of path (like mkdir -p of its dirname).
void make_parents(const std::string& path);

}  // namespace ogg_fixture
