// Sounds in the real client: the game server's "sound" tags and the
// player's "//soundtest" played from the sound pack onto a capturing sound
// card, sample for sample; and a machine without a sound card, where the
// client plays on silently and saves sounds as off.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_objects.h"
#include "audio/ogg_decode.h"
#include "e2e_harness.h"
#include "tests/audio/audio_capture.h"
#include "tests/audio/ogg_fixture.h"

namespace {

std::string source_dir() {
  const char* d = getenv("VH_SOURCE_DIR");
  return d && *d ? d : VH_E2E_SOURCE_DIR;
}

// Decoded samples of a file as stereo frames (mono on both sides).
std::vector<int16_t> decoded_stereo(const std::string& path) {
  pelk_ogg_decode_result r;
  std::vector<int16_t> out;
  if (pelk_ogg_decode_from_file_to_memory(path.c_str(), 1764000, &r) != PELK_OGG_OK) return out;
  const int16_t* s = reinterpret_cast<const int16_t*>(r.data);  // little-endian host
  const long frames = r.size / (2 * r.channels);
  for (long f = 0; f < frames; f++) {
    out.push_back(s[f * r.channels]);
    out.push_back(s[f * r.channels + r.channels - 1]);
  }
  free(r.data);
  return out;
}

// Frame index where want appears whole in got, or -1.
long find_frames(const std::vector<int16_t>& got, const std::vector<int16_t>& want) {
  if (want.empty() || want.size() > got.size()) return -1;
  for (size_t at = 0; at + want.size() <= got.size(); at += 2) {
    size_t i = 0;
    while (i < want.size() && got[at + i] == want[i]) i++;
    if (i == want.size()) return static_cast<long>(at / 2);
  }
  return -1;
}

class AudioE2E : public testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = e2e::session::missing_prerequisite();
    if (!missing.empty()) GTEST_SKIP() << missing;
    pack_ = s_.dir() + "/appdata/Vornhold/soundpack/";
  }
  // A sound in the client's sound pack.
  std::string add_sound(const std::string& relative, int channels, int frames, double freq,
                        int amplitude, int offset = 0) {
    const std::string path = pack_ + relative;
    EXPECT_TRUE(ogg_fixture::write(
        path, ogg_fixture::tone(frames, channels, 44100, freq, amplitude, offset), channels,
        44100));
    return path;
  }
  bool quit_client() { return s_.type("//quit") && s_.key("Return") && s_.wait_exit(15000) == 0; }

  e2e::session s_;
  std::string pack_;
};

TEST_F(AudioE2E, SoundTagsAndSoundtestPlayBitExact) {
  const std::string capture = s_.dir() + "/capture.raw";
  audio_capture::use_capture_device(s_.dir(), capture, source_dir());
  const std::string tone = add_sound("test/tone.ogg", 1, 13230, 440, 6000);
  add_sound("fight/hit.ogg", 2, 8820, 300, 4000);
  const std::string custom = add_sound("custom/hit.ogg", 2, 8820, 880, 5000);
  // A sound that stays positive, so overlapping copies add up exactly in
  // the soft clip's straight part.
  const std::string burst = add_sound("test/burst.ogg", 1, 22050, 200, 1500, 2000);

  ASSERT_TRUE(
      s_.start("expect~ ^_Tarnlink\n"
               "line Sound check.\n"
               "sleep 300\n"
               "tag sound test/tone\n"
               "expect burst\n"
               "tag sound test/burst\n"
               "tag sound test/burst\n"
               "tag sound test/burst\n"
               "tag sound test/burst\n"
               "line Four bursts sent.\n"))
      << s_.error();
  // Each sound is over before the next starts (see wait_for_spans).
  ASSERT_TRUE(s_.wait_transcript("Sound check."));
  ASSERT_TRUE(audio_capture::wait_for_spans(capture, 1, 30000));
  // The player's own test of a sound: the custom folder's file wins.
  ASSERT_TRUE(s_.type("//soundtest fight/hit") && s_.key("Return"));
  ASSERT_TRUE(audio_capture::wait_for_spans(capture, 2, 30000));
  ASSERT_TRUE(s_.type("burst") && s_.key("Return"));
  ASSERT_TRUE(s_.wait_transcript("Four bursts sent."));
  ASSERT_TRUE(audio_capture::wait_for_spans(capture, 3, 30000));
  // Quitting stops the stream, which plays out and closes the capture.
  ASSERT_TRUE(quit_client());

  const std::vector<int16_t> got = audio_capture::read_capture(capture);
  const std::vector<audio_capture::span> spans = audio_capture::sounding_spans(got);
  ASSERT_EQ(spans.size(), 3u) << got.size() / 2 << " frames captured";

  const std::vector<int16_t> want_tone = decoded_stereo(tone);
  const std::vector<int16_t> want_custom = decoded_stereo(custom);
  ASSERT_FALSE(want_tone.empty());
  ASSERT_FALSE(want_custom.empty());
  const long tone_at = find_frames(got, want_tone);
  EXPECT_GE(tone_at, 0) << "the tagged sound is not in the capture as decoded";
  EXPECT_LE(tone_at, (long)spans[0].first);
  const long custom_at = find_frames(got, want_custom);
  EXPECT_GE(custom_at, (long)spans[1].first - 64)
      << "the custom sound is not in the capture as decoded";
  EXPECT_LE(custom_at, (long)spans[1].first);

  // Four tags at once: three playouts, the fourth dropped. Sums stay in
  // the straight part of the soft clip, so the capture holds exactly three
  // times the sound's samples however the copies overlap.
  const std::vector<int16_t> one = decoded_stereo(burst);
  long one_sum = 0, got_sum = 0;
  for (size_t i = 0; i < one.size(); i += 2) one_sum += one[i];
  for (size_t f = spans[2].first; f <= spans[2].last; f++) got_sum += got[2 * f];
  EXPECT_EQ(got_sum, 3 * one_sum);
}

TEST_F(AudioE2E, WalkingIntoAWallBumps) {
  const std::string capture = s_.dir() + "/capture.raw";
  audio_capture::use_capture_device(s_.dir(), capture, source_dir());
  ASSERT_TRUE(
      s_.start("expect~ ^_Tarnlink\n"
               "line Walls all around.\n"
               "sleep 300\n"
               "tag walkfail 2\n"
               "line Bump.\n"))
      << s_.error();
  ASSERT_TRUE(s_.wait_transcript("Bump."));
  ASSERT_TRUE(audio_capture::wait_for_spans(capture, 1, 30000));
  ASSERT_TRUE(quit_client());

  const std::vector<int16_t> got = audio_capture::read_capture(capture);
  const std::vector<audio_capture::span> spans = audio_capture::sounding_spans(got);
  ASSERT_EQ(spans.size(), 1u);
  ASSERT_EQ(spans[0].last - spans[0].first + 1, (size_t)pelk_audio_wall_bump::frames);
  pelk_audio_wall_bump bump;
  int16_t l = 0, r = 0;
  for (size_t f = spans[0].first; f <= spans[0].last; f++) {
    bump.render(&l, &r);
    ASSERT_EQ(got[2 * f], l) << f;
    ASSERT_EQ(got[2 * f + 1], r) << f;
  }
}

TEST_F(AudioE2E, WithoutASoundCardTheClientPlaysOnAndSavesSoundsOff) {
  audio_capture::use_no_device(s_.dir());
  add_sound("test/tone.ogg", 1, 4410, 440, 6000);
  ASSERT_TRUE(
      s_.start("expect~ ^_Tarnlink\n"
               "line No sound card here.\n"
               "tag sound test/tone\n"
               "expect hello\n"
               "line Still here.\n"))
      << s_.error();
  ASSERT_TRUE(s_.wait_transcript("No sound card here."));
  ASSERT_TRUE(s_.type("hello") && s_.key("Return"));
  ASSERT_TRUE(s_.wait_transcript("Still here."));
  ASSERT_TRUE(quit_client());
  const std::string cfg = e2e::read_file(s_.dir() + "/appdata/Vornhold/vornhold.cfg");
  EXPECT_NE(cfg.find("<system_audio_enable>0</system_audio_enable>"), std::string::npos) << cfg;
}

// The player learns why sounds stay off: one line at start, and one more
// each time "Enable Sounds" is ticked in vain.
TEST_F(AudioE2E, WithoutASoundCardTheScrollbackSaysSo) {
  audio_capture::use_no_device(s_.dir());
  const std::string why = "No sound device could be opened; sounds are off.";
  ASSERT_TRUE(s_.start("expect~ ^_Tarnlink\nline Ready.\nexpect go\nline Done.\n")) << s_.error();
  ASSERT_TRUE(s_.wait_transcript("Ready."));
  ASSERT_TRUE(s_.fence());
  EXPECT_EQ(e2e::count_of(s_.transcript(), why), 1) << s_.transcript();
  // Preferences > Enable Sounds, the item just above the last.
  ASSERT_TRUE(s_.open_menu("p") && s_.key("End") && s_.key("Up") && s_.key("Return"));
  ASSERT_TRUE(e2e::wait_until([&] { return e2e::count_of(s_.transcript(), why) == 2; }, 10000))
      << s_.transcript();
  ASSERT_TRUE(s_.type("go") && s_.key("Return"));
  ASSERT_TRUE(s_.wait_transcript("Done."));
  EXPECT_EQ(e2e::count_of(s_.transcript(), why), 2) << s_.transcript();
  ASSERT_TRUE(quit_client());
  const std::string cfg = e2e::read_file(s_.dir() + "/appdata/Vornhold/vornhold.cfg");
  EXPECT_NE(cfg.find("<system_audio_enable>0</system_audio_enable>"), std::string::npos) << cfg;
}

}  // namespace
