// Sound objects and the mixer, without a sound card: the exact sample
// sequences of the synthesised sounds, the memory playouts, the soft clip
// and the lists' ownership rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/audio_objects.h"
#include "audio/mixer.h"

namespace {

struct pair16 {
  int16_t left, right;
};

// Renders until the object says it has finished; the pairs of every call,
// including the last.
std::vector<pair16> render_all(pelk_audio_object& object, int limit = 100000) {
  std::vector<pair16> out;
  for (int i = 0; i < limit; i++) {
    pair16 p{1, 1};
    const int more = object.render(&p.left, &p.right);
    out.push_back(p);
    if (!more) break;
  }
  return out;
}

std::vector<int16_t> mix(pelk_audio_mixer& mixer, unsigned long frames) {
  std::vector<int16_t> out(frames * 2, 12345);
  mixer.mix(out.data(), frames);
  return out;
}

// Little-endian 16-bit PCM bytes of the given samples.
std::vector<uint8_t> pcm(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s & 0xff));
    bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xff));
  }
  return bytes;
}

TEST(SoftClip, BandsAndTheirEdges) {
  const struct {
    int32_t sum;
    int16_t expected;
  } cases[] = {
      {0, 0},
      {16383, 16383},
      {16384, 16384},
      {32767, 20479},
      {32768, 20480},
      {65534, 24575},
      {65536, 24576},
      {131071, 28671},
      {131072, 28672},
      {262143, 32767},
      {262144, 32767},
      {INT32_MAX, 32767},
      {-16383, -16383},
      {-16384, -16384},
      {-32767, -20480},
      {-32768, -20480},
      {-65536, -24576},
      {-131071, -28672},
      // The fourth negative band is one step quieter than its positive twin.
      {-131072, -28671},
      {-262143, -32767},
      {-262144, -32767},
      {INT32_MIN, -32767},
  };
  for (const auto& c : cases) EXPECT_EQ(soft_clip(c.sum), c.expected) << c.sum;
}

TEST(SoundObjects, WallBumpIsA661FrameTriangle) {
  pelk_audio_wall_bump bump;
  const std::vector<pair16> out = render_all(bump);
  ASSERT_EQ(out.size(), 661u);
  // Rises by 74 per frame to 8214 (111 × 74), turns, falls to -8214,
  // rises again; the last of the 661 pairs is still part of the sound.
  const struct {
    int frame;  // 1-based
    int16_t value;
  } checkpoints[] = {{1, 74},      {2, 148},     {111, 8214}, {112, 8140}, {222, 0},
                     {333, -8214}, {334, -8140}, {555, 8214}, {661, 370}};
  for (const auto& c : checkpoints) EXPECT_EQ(out[c.frame - 1].left, c.value) << c.frame;
  for (size_t i = 0; i < out.size(); i++) {
    ASSERT_EQ(out[i].left, out[i].right) << i;
    if (i > 0) {
      ASSERT_EQ(std::abs(out[i].left - out[i - 1].left), 74) << i;
    }
  }
}

TEST(SoundObjects, NoiseTickIsTheSame352FrameBurstEveryTime) {
  // Reference values from an independent model of the filter (arbitrary-
  // precision arithmetic, the generator state wrapped at 32 bits).
  pelk_audio_noise_tick tick;
  const std::vector<pair16> out = render_all(tick);
  ASSERT_EQ(out.size(), 352u);
  const int16_t first[] = {-813, -574, -898, -140, -748, -1297, -1087, -742};
  for (int i = 0; i < 8; i++) EXPECT_EQ(out[i].left, first[i]) << i;
  const int16_t last[] = {-5, -5, -2, -1};
  for (int i = 0; i < 4; i++) EXPECT_EQ(out[348 + i].left, last[i]) << i;
  long sum = 0, magnitude = 0;
  int lo = 0, hi = 0;
  for (const pair16& p : out) {
    ASSERT_EQ(p.left, p.right);
    sum += p.left;
    magnitude += std::abs(p.left);
    lo = std::min<int>(lo, p.left);
    hi = std::max<int>(hi, p.left);
  }
  EXPECT_EQ(sum, -2157);
  EXPECT_EQ(magnitude, 204603);
  EXPECT_EQ(lo, -2015);
  EXPECT_EQ(hi, 3103);

  pelk_audio_noise_tick again;
  const std::vector<pair16> second = render_all(again);
  ASSERT_EQ(second.size(), out.size());
  for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(second[i].left, out[i].left) << i;
}

TEST(SoundObjects, MemoryPlayoutsReadWholeSamplesOnly) {
  // Mono: a trailing odd byte is ignored. Stereo: a trailing partial frame.
  std::vector<uint8_t> mono = pcm({1000, -2, -32768});
  mono.push_back(0x7f);
  pelk_audio_playout_mono_memory m(mono.data(), mono.size(), nullptr);
  const std::vector<pair16> mo = render_all(m);
  ASSERT_EQ(mo.size(), 4u);  // three samples, then the silent last call
  const int16_t want_mono[] = {1000, -2, -32768, 0};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(mo[i].left, want_mono[i]) << i;
    EXPECT_EQ(mo[i].right, want_mono[i]) << i;
  }

  std::vector<uint8_t> stereo = pcm({100, -100, 32767, -32768, 5});
  pelk_audio_playout_stereo_memory s(stereo.data(), stereo.size(), nullptr);
  const std::vector<pair16> so = render_all(s);
  ASSERT_EQ(so.size(), 3u);
  EXPECT_EQ(so[0].left, 100);
  EXPECT_EQ(so[0].right, -100);
  EXPECT_EQ(so[1].left, 32767);
  EXPECT_EQ(so[1].right, -32768);
  EXPECT_EQ(so[2].left, 0);
  EXPECT_EQ(so[2].right, 0);

  pelk_audio_playout_stereo_memory empty(nullptr, 100, nullptr);
  EXPECT_EQ(render_all(empty).size(), 1u);
}

TEST(SoundObjects, PlayoutCounterCountsLiveObjects) {
  pelk_playout_counter counter;
  const uint8_t data[4] = {0};
  {
    pelk_audio_playout_mono_memory a(data, 4, &counter);
    EXPECT_EQ(counter.count, 1);
    {
      pelk_audio_playout_stereo_memory b(data, 4, &counter);
      EXPECT_EQ(counter.count, 2);
    }
    EXPECT_EQ(counter.count, 1);
  }
  EXPECT_EQ(counter.count, 0);
}

TEST(Mixer, SilenceWithoutObjects) {
  pelk_audio_mixer mixer;
  mixer.set_enabled(1);
  for (int16_t s : mix(mixer, 1024)) ASSERT_EQ(s, 0);
}

TEST(Mixer, SumsObjectsThroughTheSoftClipAndKeepsTheLastPair) {
  pelk_audio_mixer mixer;
  mixer.set_enabled(1);
  const std::vector<uint8_t> loud = pcm({32767, 32767, 32767, 32767});  // 2 stereo frames
  pelk_playout_counter counter;
  mixer.add(new pelk_audio_playout_stereo_memory(loud.data(), loud.size(), &counter));
  mixer.add(new pelk_audio_playout_stereo_memory(loud.data(), loud.size(), &counter));
  mixer.add(new pelk_audio_wall_bump);
  const std::vector<int16_t> out = mix(mixer, 700);
  // Frame 1: 32767 + 32767 + 74 = 65608 → (65608 >> 4) + 20480.
  EXPECT_EQ(out[0], (65608 >> 4) + 20480);
  EXPECT_EQ(out[2], (65682 >> 4) + 20480);
  // The playouts' silent last call, then the bump alone (linear range).
  EXPECT_EQ(out[4], 222);
  EXPECT_EQ(out[6], 296);
  EXPECT_EQ(out[2 * 660], 370);  // the bump's 661st and last pair
  EXPECT_EQ(out[2 * 661], 0);
  EXPECT_EQ(out[2 * 699 + 1], 0);

  // Finished playouts still count until the main thread collects them.
  EXPECT_EQ(counter.count, 2);
  mixer.collect_finished();
  EXPECT_EQ(counter.count, 0);
}

TEST(Mixer, TwoFullScalePlayoutsClipTo24575) {
  pelk_audio_mixer mixer;
  mixer.set_enabled(1);
  const std::vector<uint8_t> loud = pcm({32767});
  mixer.add(new pelk_audio_playout_mono_memory(loud.data(), loud.size(), nullptr));
  mixer.add(new pelk_audio_playout_mono_memory(loud.data(), loud.size(), nullptr));
  const std::vector<int16_t> out = mix(mixer, 2);
  EXPECT_EQ(out[0], 24575);
  EXPECT_EQ(out[1], 24575);
  EXPECT_EQ(out[2], 0);
}

TEST(Mixer, ObjectsMadeWhileAudioIsOffAreDeletedAtOnce) {
  pelk_audio_mixer mixer;  // off
  pelk_playout_counter counter;
  const std::vector<uint8_t> data = pcm({1000, 1000});
  mixer.add(new pelk_audio_playout_mono_memory(data.data(), data.size(), &counter));
  EXPECT_EQ(counter.count, 0);
  for (int16_t s : mix(mixer, 4)) EXPECT_EQ(s, 0);

  // Switching off drops what was playing at the next collection.
  mixer.set_enabled(1);
  mixer.add(new pelk_audio_playout_mono_memory(data.data(), data.size(), &counter));
  EXPECT_EQ(counter.count, 1);
  mixer.set_enabled(0);
  mixer.collect_finished();
  EXPECT_EQ(counter.count, 0);
  for (int16_t s : mix(mixer, 4)) EXPECT_EQ(s, 0);
}

TEST(Mixer, FactoryHandsObjectsToTheProcessMixer) {
  // The process-wide mixer is off without a sound card: a new object goes
  // straight to the mixer and is deleted there, never by its creator.
  ASSERT_EQ(pelk_mixer().enabled(), 0);
  pelk_playout_counter counter;
  const std::vector<uint8_t> data = pcm({1, 2, 3});
  pelk_audio_play<pelk_audio_playout_mono_memory>(data.data(), data.size(), &counter);
  EXPECT_EQ(counter.count, 0);
  pelk_play_wall_bump();
  pelk_play_noise_tick();
  int16_t l = 1, r = 1;
  mix_frame(&l, &r);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 0);
}

TEST(Mixer, CallbackThreadAndMainThreadShareTheLists) {
  // The callback mixes continuously while the main thread adds and
  // collects; every object is deleted exactly once (the sanitizer build
  // sees any use after free) and the counter ends at zero.
  pelk_audio_mixer mixer;
  mixer.set_enabled(1);
  pelk_playout_counter counter;
  const std::vector<uint8_t> data = pcm(std::vector<int16_t>(300, 7));
  std::atomic<bool> stop{false};
  std::atomic<long> buffers{0};
  std::thread callback([&] {
    std::vector<int16_t> out(2 * 256);
    while (!stop.load()) {
      mixer.mix(out.data(), 256);
      buffers++;
    }
  });
  for (int i = 0; i < 2000; i++) {
    mixer.add(new pelk_audio_playout_mono_memory(data.data(), data.size(), &counter));
    if (i % 3 == 0) mixer.add(new pelk_audio_noise_tick);
  }
  while (counter.count > 0 && buffers.load() < 1000000) mixer.collect_finished();
  stop = true;
  callback.join();
  mixer.collect_finished();
  EXPECT_EQ(counter.count, 0);
}

}  // namespace
