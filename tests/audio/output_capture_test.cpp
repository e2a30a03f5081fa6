// The real output path: PortAudio on the ALSA default device, which here
// is a capturing sink running in real time. What the mixer plays must
// arrive in the capture sample for sample.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_objects.h"
#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "support/platform.h"
#include "tests/audio/audio_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

// ALSA and PortAudio keep their configuration caches until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libasound.so\nleak:libportaudio.so\nleak:libjack.so\n";
}

namespace {

std::string source_dir() {
  const char* d = getenv("VH_SOURCE_DIR");
  return d && *d ? d : ".";
}

// One capture sink per process: ALSA reads its configuration once.
class Capture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test_dir;
    audio_capture::use_capture_device(dir_->path(), capture(), source_dir());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string capture() { return *dir_ / "capture.raw"; }
  void TearDown() override {
    if (audio_enabled()) stop_audio();
  }
  // Waits (bounded) until the capture holds at least bytes.
  static bool wait_for_capture(long bytes) {
    for (int i = 0; i < 500; i++) {
      struct stat st;
      if (stat(capture().c_str(), &st) == 0 && st.st_size >= bytes) return true;
      sleep_ms(10);
    }
    return false;
  }
  static test_dir* dir_;
};
test_dir* Capture::dir_ = nullptr;

template <class T>
std::vector<int16_t> rendered() {
  T object;
  std::vector<int16_t> out;
  int16_t l = 0, r = 0;
  int more = 1;
  while (more) {
    more = object.render(&l, &r);
    out.push_back(l);
    out.push_back(r);
  }
  return out;
}

TEST_F(Capture, SynthesisedSoundsArriveBitExact) {
  if (system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 missing";
  log_capture log(2);
  ASSERT_EQ(start_audio(), 1) << log.text();
  EXPECT_TRUE(log.contains("Requested output latency = ")) << log.text();
  EXPECT_TRUE(log.contains("1024 frames per buffer.\n.")) << log.text();
  // The stream is running once the capture grows.
  ASSERT_TRUE(wait_for_capture(4 * 4096));
  EXPECT_EQ(start_audio(), 0);
  EXPECT_TRUE(log.contains("Error in start_audio(), audio already enabled.\n"));

  pelk_play_wall_bump();
  sleep_ms(150);
  pelk_play_noise_tick();
  sleep_ms(150);
  stop_audio();
  EXPECT_EQ(audio_enabled(), 0);

  const std::vector<int16_t> got = audio_capture::read_capture(capture());
  const std::vector<audio_capture::span> spans = audio_capture::sounding_spans(got);
  ASSERT_EQ(spans.size(), 2u);
  const std::vector<int16_t> bump = rendered<pelk_audio_wall_bump>();
  const std::vector<int16_t> tick = rendered<pelk_audio_noise_tick>();
  ASSERT_EQ(spans[0].last - spans[0].first + 1, 661u);
  ASSERT_EQ(spans[1].last - spans[1].first + 1, 352u);
  EXPECT_TRUE(std::equal(bump.begin(), bump.end(), got.begin() + 2 * spans[0].first));
  EXPECT_TRUE(std::equal(tick.begin(), tick.end(), got.begin() + 2 * spans[1].first));
}

TEST_F(Capture, QuickOnAndOffLeavesAudioUsable) {
  if (system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 missing";
  log_capture log(2);
  // Stopped at once, maybe before the stream's first callback ran: the
  // next start must not be refused as still under way.
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(start_audio(), 1) << i << log.text();
    stop_audio();
  }
  EXPECT_FALSE(log.contains("startup already in progress")) << log.text();
  stop_audio();
  EXPECT_TRUE(log.contains("Error in stop_audio(), audio not enabled.\n"));
  // Switched off, a new sound is dropped at once.
  pelk_playout_counter counter;
  const uint8_t pcm[4] = {1, 2, 3, 4};
  pelk_audio_play<pelk_audio_playout_mono_memory>(pcm, sizeof pcm, &counter);
  EXPECT_EQ(counter.count, 0);
}

}  // namespace
