// The sound pack: which file a name selects (custom override first), the
// cache's statuses, the three-playout limit, names that would leave the
// sound pack folder, and the samples a tag puts into the mix.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/ogg_decode.h"
#include "audio/soundpack.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

class SoundPack : public testing::Test {
 protected:
  void SetUp() override { mixer_.set_enabled(1); }
  void TearDown() override {
    // Playouts point into the cache's data: drop them before the cache.
    mixer_.set_enabled(0);
    mixer_.collect_finished();
  }

  // A sound file under the configuration directory.
  std::string make(const std::string& relative, int channels, int frames, long rate = 44100,
                   int offset = 0) {
    const std::string path = dir_ / relative;
    EXPECT_TRUE(ogg_fixture::write(
        path, ogg_fixture::tone(frames, channels, rate, 440, 3000, offset), channels, rate));
    return path;
  }

  // Mixes frames and returns them interleaved.
  std::vector<int16_t> mix(unsigned long frames) {
    std::vector<int16_t> out(2 * frames);
    mixer_.mix(out.data(), frames);
    return out;
  }

  test_dir dir_;
  pelk_audio_mixer mixer_;
  pelk_soundpack pack_{dir_.path().c_str(), &mixer_};
};

// The lookup takes every name the updater may write as NAME.ogg (at most
// 1,023 characters) and refuses whatever would leave the pack.
TEST(SoundNames, EveryNameTheUpdaterWritesAndNothingOutsideThePack) {
  const struct {
    std::string name;
    int safe;
  } cases[] = {
      {"fight/hit", 1},
      {"bell", 1},
      {"a.b/c-d_e/F9", 1},
      {".hidden/x", 1},
      {"..hidden", 1},
      {"fight hit", 1},
      {"rooms/old oak", 1},
      {"c++/bell+1", 1},
      {"bells [old]/ring (2) {x}", 1},
      {"giant's roar", 1},
      {"~/x", 1},
      {"fight/hit;", 1},
      {"%s%n", 1},
      {"a,b=c&d!e@f$g#h?i", 1},
      {"caf\xc3\xa9", 1},
      {std::string(1019, 'a'), 1},  // with ".ogg" the longest name the updater writes
      {std::string(1020, 'a'), 0},
      {"", 0},
      {"/etc/passwd", 0},
      {"..", 0},
      {".", 0},
      {"../secret", 0},
      {"fight/../../secret", 0},
      {"fight/..", 0},
      {"./fight", 0},
      {"fight/./hit", 0},
      {"fight//hit", 0},
      {"fight/", 0},
      {"fight\\..\\hit", 0},
      {"fight\\hit", 0},
      {"fight\nhit", 0},
      {"tab\there", 0},
      {"del\x7f", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pelk_sound_name_is_safe(c.name.c_str()), c.safe) << c.name;
  EXPECT_EQ(pelk_sound_name_is_safe(nullptr), 0);
}

// Names with blanks, "+", brackets and apostrophes play from the pack and
// from their custom override.
TEST_F(SoundPack, NamesWithBlanksAndPunctuationPlay) {
  make("soundpack/rooms/old oak (2).ogg", 1, 4410);
  make("soundpack/giant's roar+[loud].ogg", 1, 2205);
  make("soundpack/custom/old oak (2).ogg", 2, 1000);
  pelk_sound_entry* pack = pack_.get_sound_data("giant's roar+[loud]");
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->status, pelk_sound_entry::LOADED);
  EXPECT_EQ(pack->size, 2205 * 2);
  pelk_sound_entry* custom = pack_.get_sound_data("rooms/old oak (2)");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->status, pelk_sound_entry::LOADED_CUSTOM);
  EXPECT_EQ(custom->size, 1000 * 4);
  pack_.parse_audio_tag("giant's roar+[loud]");
  EXPECT_EQ(pack->playouts.count, 1);
}

TEST_F(SoundPack, CustomFolderOverridesByBaseName) {
  make("soundpack/fight/hit.ogg", 1, 4410);
  make("soundpack/custom/hit.ogg", 2, 2205);
  log_capture log(3);
  pelk_sound_entry* e = pack_.get_sound_data("fight/hit");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->status, pelk_sound_entry::LOADED_CUSTOM);
  EXPECT_EQ(e->channels, 2);
  EXPECT_EQ(e->size, 2205 * 4);
  EXPECT_STREQ(e->key, "soundpack/fight/hit.ogg");
  EXPECT_TRUE(log.contains("pelk_soundpack::get_sound_data() - got custom sound 'fight/hit'."))
      << log.text();

  // Without the override the sound pack's own file plays.
  pelk_soundpack plain(dir_.path().c_str(), &mixer_);
  unlink((dir_ / "soundpack/custom/hit.ogg").c_str());
  pelk_sound_entry* p = plain.get_sound_data("fight/hit");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->status, pelk_sound_entry::LOADED);
  EXPECT_EQ(p->channels, 1);
  EXPECT_EQ(p->size, 4410 * 2);
  EXPECT_TRUE(log.contains(
      "unable to open custom soundpack file 'soundpack/fight/hit.ogg'.  Falling back"));
  EXPECT_TRUE(
      log.contains("pelk_soundpack::get_sound_data() - loaded sound 'soundpack/fight/hit.ogg'."));
}

TEST_F(SoundPack, BrokenOverrideFallsBackToThePack) {
  make("soundpack/fight/hit.ogg", 1, 4410);
  ogg_fixture::make_parents(dir_ / "soundpack/custom/hit.ogg");
  write_file(dir_ / "soundpack/custom/hit.ogg", "not a sound");
  log_capture log(3);
  pelk_sound_entry* e = pack_.get_sound_data("fight/hit");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->status, pelk_sound_entry::LOADED);
  EXPECT_EQ(e->channels, 1);
  EXPECT_TRUE(log.contains("Error in pelk_soundpack::load_from_file() - bad file format for '" +
                           dir_.path() + "/soundpack/custom/hit.ogg'."))
      << log.text();
}

TEST_F(SoundPack, MissingFilesAreLookedForAgainUnusableOnesNever) {
  log_capture log(3);
  EXPECT_EQ(pack_.get_sound_data("misc/bell"), nullptr);
  EXPECT_TRUE(
      log.contains("pelk_soundpack::get_sound_data() - file 'soundpack/misc/bell.ogg' not found."));
  make("soundpack/misc/bell.ogg", 1, 441);
  pelk_sound_entry* bell = pack_.get_sound_data("misc/bell");
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(bell->status, pelk_sound_entry::LOADED);

  const struct {
    const char* name;
    int channels;
    long rate;
    int frames;
    const char* log;
  } unusable[] = {
      {"odd/rate", 2, 48000, 4800, "had unusable sample rate 48000."},
      {"odd/channels", 3, 44100, 441, "had unusable channel count 3."},
      {"odd/long", 2, 44100, 11 * 44100, "exceeds available decode space."},
  };
  for (const auto& u : unusable) {
    const std::string relative = std::string("soundpack/") + u.name + ".ogg";
    make(relative, u.channels, u.frames, u.rate);
    EXPECT_EQ(pack_.get_sound_data(u.name), nullptr) << u.name;
    EXPECT_TRUE(log.contains(u.log)) << u.name;
    EXPECT_TRUE(log.contains("file '" + relative + "' failed decode.")) << u.name;
    // Replaced by a good file, it is still not tried again in this process.
    make(relative, 1, 441);
    EXPECT_EQ(pack_.get_sound_data(u.name), nullptr) << u.name;
    EXPECT_EQ(pack_.find_or_add_sound(relative.c_str())->status, pelk_sound_entry::FAILED);
  }
}

TEST_F(SoundPack, NamesCannotReachOutsideThePack) {
  // Good sound files outside the pack folder, and a FIFO inside it that
  // would block an ordinary open for ever.
  make("secret.ogg", 1, 441);
  make("soundpack/custom/secret.ogg", 1, 441);
  ASSERT_EQ(mkfifo((dir_ / "soundpack/pipe.ogg").c_str(), 0600), 0);
  log_capture log(1);
  const std::string absolute = dir_.path() + "/secret";
  const char* names[] = {"../secret", "x/../../secret",         absolute.c_str(),
                         "pipe",      "custom\\..\\..\\secret", ""};
  for (const char* name : names) {
    pack_.parse_audio_tag(name);
    EXPECT_TRUE(log.contains(
        std::string("pelk_soundpack::parse_audio_tag - no sound available for '") + name + "'"))
        << name;
  }
  for (int16_t s : mix(64)) ASSERT_EQ(s, 0);
}

TEST_F(SoundPack, TagPlaysTheDecodedSamplesExactly) {
  for (int channels = 1; channels <= 2; channels++) {
    const std::string name = "test/tone" + std::to_string(channels);
    const std::string path = make("soundpack/" + name + ".ogg", channels, 3000);
    pelk_ogg_decode_result want;
    ASSERT_EQ(pelk_ogg_decode_from_file_to_memory(path.c_str(), 1764000, &want), PELK_OGG_OK);
    const long frames = want.size / (2 * channels);
    ASSERT_EQ(frames, 3000);
    pack_.parse_audio_tag(name.c_str());
    const std::vector<int16_t> out = mix(frames + 10);
    const int16_t* pcm = reinterpret_cast<const int16_t*>(want.data);  // little-endian host
    for (long f = 0; f < frames; f++) {
      ASSERT_EQ(out[2 * f], pcm[f * channels]) << channels << " frame " << f;
      ASSERT_EQ(out[2 * f + 1], pcm[f * channels + channels - 1]) << channels << " frame " << f;
    }
    for (long f = frames; f < frames + 10; f++) ASSERT_EQ(out[2 * f], 0);
    free(want.data);
  }
}

TEST_F(SoundPack, AtMostThreePlayoutsOfOneSound) {
  make("soundpack/fight/hit.ogg", 1, 1000, 44100, 2000);
  log_capture log(3);
  for (int i = 0; i < 4; i++) pack_.parse_audio_tag("fight/hit");
  EXPECT_EQ(pack_.find_or_add_sound("soundpack/fight/hit.ogg")->playouts.count, 3);
  EXPECT_EQ(log.count("too many simultaneous playouts of 'soundpack/fight/hit.ogg'"), 1);
  // Three copies in the mix, not four: the sum of the output is exactly
  // three times the sound's (the sums stay below the soft clip's knee).
  pelk_sound_entry* e = pack_.get_sound_data("fight/hit");
  long one = 0;
  for (long i = 0; i < e->size / 2; i++) one += reinterpret_cast<const int16_t*>(e->data)[i];
  const std::vector<int16_t> out = mix(1100);
  long total = 0;
  for (size_t i = 0; i < out.size(); i += 2) total += out[i];
  EXPECT_EQ(total, 3 * one);

  // Played out but not yet collected, they still count; the next tag
  // collects them first and plays.
  EXPECT_EQ(e->playouts.count, 3);
  pack_.parse_audio_tag("fight/hit");
  EXPECT_EQ(e->playouts.count, 1);
}

// More unknown names than the cache holds push out the least recently used
// names, never a sound that plays: a sound of the pack is still found and
// plays afterwards, and known names stay found.
TEST_F(SoundPack, UnknownNamesNeverCrowdOutThePack) {
  make("soundpack/fight/hit.ogg", 1, 1000);
  make("soundpack/misc/bell.ogg", 1, 1000);
  pack_.parse_audio_tag("fight/hit");  // plays throughout
  for (int i = 0; i < pelk_soundpack::max_entries + 1000; i++)
    EXPECT_EQ(pack_.get_sound_data(("no/such" + std::to_string(i)).c_str()), nullptr);
  pelk_sound_entry* hit = pack_.find_or_add_sound("soundpack/fight/hit.ogg");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->playouts.count, 1);
  EXPECT_NE(hit->data, nullptr);
  log_capture log(1);
  pack_.parse_audio_tag("misc/bell");
  EXPECT_FALSE(log.contains("no sound available")) << log.text();
  pelk_sound_entry* bell = pack_.find_or_add_sound("soundpack/misc/bell.ogg");
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(bell->playouts.count, 1);
  EXPECT_NE(pack_.find_or_add_sound("soundpack/no/such4500.ogg"), nullptr);
}

// Decoded data stays within the budget: the least recently used sounds that
// are not playing give theirs back and decode again when asked for.
TEST_F(SoundPack, DecodedBytesStayWithinTheBudget) {
  const long one = 2000;  // 1,000 mono frames
  pelk_soundpack pack(dir_.path().c_str(), &mixer_, 3 * one);
  for (int i = 0; i < 12; i++) make("soundpack/s" + std::to_string(i) + ".ogg", 1, 1000);
  pack.parse_audio_tag("s0");  // plays throughout, so it keeps its data
  for (int round = 0; round < 2; round++)
    for (int i = 1; i < 12; i++) {
      ASSERT_NE(pack.get_sound_data(("s" + std::to_string(i)).c_str()), nullptr);
      EXPECT_LE(pack.decoded_bytes(), 3 * one);
    }
  EXPECT_NE(pack.find_or_add_sound("soundpack/s0.ogg")->data, nullptr);
  // The most recent stay, the older ones went.
  EXPECT_NE(pack.find_or_add_sound("soundpack/s11.ogg")->data, nullptr);
  EXPECT_EQ(pack.find_or_add_sound("soundpack/s1.ogg")->data, nullptr);
  // A sound that went plays again, decoded anew, and the same samples.
  pack.parse_audio_tag("s1");
  pelk_sound_entry* s1 = pack.find_or_add_sound("soundpack/s1.ogg");
  ASSERT_NE(s1->data, nullptr);
  EXPECT_EQ(s1->playouts.count, 1);
  EXPECT_EQ(s1->size, one);
  EXPECT_LE(pack.decoded_bytes(), 3 * one);
  mixer_.set_enabled(0);
  mixer_.collect_finished();
}

}  // namespace
