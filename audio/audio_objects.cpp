/*
 * Computes the samples of two synthesized effects and of cached PCM playouts, and the curve that
 * fits their sum into 16 bits. The mixer calls render() once per frame on each active object, adds
 * the pairs and passes each side's total through soft_clip(). The effects return 0 together with
 * their last sample, while the playouts find their end one call later and return a silent pair.
 */
#include "audio/audio_objects.h"

// Shifts below are arithmetic on negative values (two's complement, as
// every compiler we build with defines it).

int pelk_audio_noise_tick::render(int16_t* left, int16_t* right) {
  // Falls linearly from 2048 on the first call through 1024 at the halfway point to 5 on the last.
  const int envelope = remaining_ * 2048 / total_;
  seed_ = seed_ * 1103515245u + 12345u;
  filter_state_ -= filter_state_ >> 4;
  filter_state_ += envelope * (static_cast<int32_t>(seed_ & 0xfff) - 2048);
  // Division truncates toward zero, as the click was tuned with.
  const int16_t sample = static_cast<int16_t>(filter_state_ / 4096);
  *left = sample;
  *right = sample;
  return --remaining_ > 0;
}

int pelk_audio_wall_bump::render(int16_t* left, int16_t* right) {
  position_ = static_cast<int16_t>(position_ + step_);
  // The step is 74, so the peak is 8214, reached on call 111; the next value, 8140, is back below
  // the limit and cannot flip the step again.
  if (position_ >= limit) step_ = -step_;
  if (position_ <= -limit) step_ = -step_;
  *left = position_;
  *right = position_;
  return --remaining_ > 0;
}

pelk_audio_playout_memory::pelk_audio_playout_memory(const uint8_t* data, size_t size,
                                                     pelk_playout_counter* counter)
    : data_(data), size_(data ? size : 0), counter_(counter) {
  if (counter_) {
    counter_->mutex.lock();
    counter_->count++;
    counter_->mutex.unlock();
  }
}

pelk_audio_playout_memory::~pelk_audio_playout_memory() {
  if (counter_) {
    counter_->mutex.lock();
    counter_->count--;
    counter_->mutex.unlock();
  }
}

namespace {
inline int16_t sample_at(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
}  // namespace

int pelk_audio_playout_mono_memory::render(int16_t* left, int16_t* right) {
  // The position advances only past complete samples, so it never exceeds the size and this
  // unsigned subtraction cannot wrap.
  if (size_ - position_ < 2) {
    *left = *right = 0;
    return 0;
  }
  const int16_t s = sample_at(data_ + position_);
  *left = s;
  *right = s;
  position_ += 2;
  return 1;
}

int pelk_audio_playout_stereo_memory::render(int16_t* left, int16_t* right) {
  if (size_ - position_ < 4) {
    *left = *right = 0;
    return 0;
  }
  *left = sample_at(data_ + position_);
  *right = sample_at(data_ + position_ + 2);
  position_ += 4;
  return 1;
}

// The slope drops from 1 to 1/4, 1/8, 1/16 and 1/32, with offsets that join the bands: 40000 gives
// 5000 + 16384 = 21384.
int16_t soft_clip(int32_t s) {
  if (s >= 0) {
    if (s < 16384) return static_cast<int16_t>(s);
    if (s < 32768) return static_cast<int16_t>((s >> 2) + 12288);
    if (s < 65536) return static_cast<int16_t>((s >> 3) + 16384);
    if (s < 131072) return static_cast<int16_t>((s >> 4) + 20480);
    if (s < 262144) return static_cast<int16_t>((s >> 5) + 24576);
    return 32767;
  }
  if (s > -16384) return static_cast<int16_t>(s);
  if (s > -32768) return static_cast<int16_t>((s >> 2) - 12288);
  if (s > -65536) return static_cast<int16_t>((s >> 3) - 16384);
  if (s > -131072) return static_cast<int16_t>((s >> 4) - 20480);
  // The fourth negative band ends one short of the positive one, and the
  // floor is -32767: the shape the mix was tuned with.
  if (s > -262144) return static_cast<int16_t>((s >> 5) - 24575);
  return -32767;
}
