// Sound objects: each produces one stereo sample pair per call of render()
// on the audio callback thread. Integer arithmetic only, no allocation, no
// locks except a playout counter's in construction and destruction (which
// happen on the main thread).
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/platform.h"

class pelk_audio_object {
 public:
  pelk_audio_object() = default;
  pelk_audio_object(const pelk_audio_object&) = delete;
  pelk_audio_object& operator=(const pelk_audio_object&) = delete;
  virtual ~pelk_audio_object() = default;

  // Writes one sample pair; nonzero while the object goes on, 0 when this
  // was its last call (the pair written by that call is still mixed).
  virtual int render(int16_t* left, int16_t* right) = 0;

  // The link in whichever mixer list holds the object.
  pelk_audio_object* next = nullptr;
};

// Live playouts of one cached sound. The count changes on the main thread
// only; the mutex keeps the rule that it is written under its lock.
struct pelk_playout_counter {
  pelk_mutex mutex;
  int count = 0;
};

// The button click: a decaying, low-pass-filtered noise burst of 352
// frames (8 ms). Every tick starts from the same seed and sounds the same.
class pelk_audio_noise_tick : public pelk_audio_object {
 public:
  static constexpr int frames = 352;
  int render(int16_t* left, int16_t* right) override;

 private:
  int remaining_ = frames;
  int total_ = frames;
  int32_t filter_state_ = 0;
  uint32_t seed_ = 689052;  // the generator runs unsigned: it wraps at 32 bits
};

// Walking into a wall: a triangle wave of amplitude 8192 and about 100
// periods per second for 661 frames (15 ms).
class pelk_audio_wall_bump : public pelk_audio_object {
 public:
  static constexpr int frames = 661;
  static constexpr int limit = 8192;
  int render(int16_t* left, int16_t* right) override;

 private:
  int remaining_ = frames;
  int step_ = limit * 2 * 200 / 44100;
  int16_t position_ = 0;
};

// Playouts of decoded 16-bit little-endian PCM that the sound cache owns.
// A counter, when given, counts the object from construction to deletion.
class pelk_audio_playout_memory : public pelk_audio_object {
 public:
  pelk_audio_playout_memory(const uint8_t* data, size_t size, pelk_playout_counter* counter);
  ~pelk_audio_playout_memory() override;

 protected:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;  // read position in bytes
  pelk_playout_counter* counter_;
};

// One channel, played on both sides; a trailing odd byte is ignored.
class pelk_audio_playout_mono_memory : public pelk_audio_playout_memory {
 public:
  using pelk_audio_playout_memory::pelk_audio_playout_memory;
  int render(int16_t* left, int16_t* right) override;
};

// Interleaved left, right; a trailing partial frame is ignored.
class pelk_audio_playout_stereo_memory : public pelk_audio_playout_memory {
 public:
  using pelk_audio_playout_memory::pelk_audio_playout_memory;
  int render(int16_t* left, int16_t* right) override;
};

// Maps a sum of samples to a 16-bit sample, compressing loud sums in
// bands instead of clipping them hard.
int16_t soft_clip(int32_t sum);
