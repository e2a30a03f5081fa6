// A machine without a sound card: no ALSA device, no JACK server. Starting
// audio fails with one log line and leaves everything off and startable.
#include <gtest/gtest.h>

#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "tests/audio/audio_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libasound.so\nleak:libportaudio.so\nleak:libjack.so\n";
}

namespace {

TEST(NoDevice, StartFailsCleanlyEveryTime) {
  test_dir dir;
  audio_capture::use_no_device(dir.path());
  log_capture log(2);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(start_audio(), 0);
    EXPECT_EQ(audio_enabled(), 0);
  }
  // The same reason both times: a failed start leaves no start "in
  // progress" behind.
  EXPECT_EQ(log.count("Error in start_audio_internal() - no device available.\n"), 2) << log.text();
  EXPECT_FALSE(log.contains("startup already in progress"));
  pelk_playout_counter counter;
  const uint8_t pcm[4] = {1, 2, 3, 4};
  pelk_audio_play<pelk_audio_playout_stereo_memory>(pcm, sizeof pcm, &counter);
  EXPECT_EQ(counter.count, 0);
}

}  // namespace
