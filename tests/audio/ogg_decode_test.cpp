// The Ogg Vorbis decoder wrapper against files made by the real encoder,
// against the corpus's real and malformed files, and against things that
// are not sound files at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/ogg_decode.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

// An unset or empty VH_SOURCE_DIR means the current directory. The corpus lies beside the source
// tree, not in it.
std::string corpus_dir() {
  const char* source = getenv("VH_SOURCE_DIR");
  return std::string(source && *source ? source : ".") + "/../shared/corpus";
}

// Owns the buffer the decoder hands out and frees it on every way out of a test, including the
// early return of a failed ASSERT. Copying is deleted because two copies would free the same
// pointer, so decode() fills an existing object in place.
struct decoded {
  int status = -1;
  pelk_ogg_decode_result result;
  decoded() = default;
  decoded(const decoded&) = delete;
  ~decoded() { free(result.data); }
};

// The default limit is ten seconds of 44,100 Hz stereo in bytes: 10 × 44100 × 2 channels × 2 bytes
// = 1764000.
void decode(const std::string& path, decoded* d, long max_bytes = 1764000) {
  d->status = pelk_ogg_decode_from_file_to_memory(path.c_str(), max_bytes, &d->result);
}

// index counts single samples across the channels, not frames: in stereo, index 3 is the right
// sample of the second frame. The low byte comes first whatever the host's byte order, and the
// pass through uint16_t lets bit 15 become the sign, so the bytes ff ff give -1.
int16_t sample(const pelk_ogg_decode_result& r, long index) {
  const uint8_t* p = r.data + 2 * index;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

TEST(OggDecode, DecodesEveryFrameOfMonoAndStereo) {
  test_dir dir;
  // The single stereo frame checks that the length is exact and not rounded up to a codec block:
  // it must come back as 4 bytes.
  const struct {
    int channels;
    int frames;
  } cases[] = {{1, 22050}, {2, 11025}, {2, 1}};
  for (const auto& c : cases) {
    const std::vector<int16_t> in = ogg_fixture::tone(c.frames, c.channels, 44100, 440, 8000);
    const std::string path = dir / "tone.ogg";
    ASSERT_TRUE(ogg_fixture::write(path, in, c.channels, 44100));
    decoded d;
    decode(path, &d);
    ASSERT_EQ(d.status, PELK_OGG_OK) << c.channels << " " << c.frames;
    EXPECT_EQ(d.result.rate, 44100);
    EXPECT_EQ(d.result.channels, c.channels);
    // Fatal, since the loop below reads in.size() samples and relies on the buffer holding that
    // many.
    ASSERT_EQ(d.result.size, 2L * c.channels * c.frames);
    // Lossy, but it is the same tone: small error against the input.
    if (c.frames > 1000) {
      // Compares energies, so the bound does not depend on loudness: a squared error under 1% of
      // the squared signal is an RMS error under a tenth of the signal's.
      double error = 0, signal = 0;
      for (size_t i = 0; i < in.size(); i++) {
        error += std::pow(sample(d.result, (long)i) - in[i], 2);
        signal += std::pow(in[i], 2);
      }
      EXPECT_LT(error / signal, 0.01) << c.channels;
    }
  }
}

TEST(OggDecode, ChainedFilesMustKeepOneFormat) {
  test_dir dir;
  const std::string same = dir / "same.ogg";
  ASSERT_TRUE(ogg_fixture::write(same, ogg_fixture::tone(4410, 2, 44100, 300, 5000), 2, 44100, 1));
  // Appends the second link under its own serial number, which Ogg requires to be unique within a
  // chained file.
  ASSERT_TRUE(
      ogg_fixture::write(same, ogg_fixture::tone(2205, 2, 44100, 600, 5000), 2, 44100, 2, true));
  decoded whole;
  decode(same, &whole);
  ASSERT_EQ(whole.status, PELK_OGG_OK);
  // Both links come back as one run: 6615 stereo frames of 4 bytes, 26460 bytes in all.
  EXPECT_EQ(whole.result.size, (4410 + 2205) * 4);

  // Each second link differs from the 44,100 Hz stereo first link in one property: here the rate,
  // then the channel count.
  const struct {
    int channels;
    long rate;
  } second_links[] = {{2, 22050}, {1, 44100}};
  for (const auto& link : second_links) {
    const std::string mixed = dir / "mixed.ogg";
    // Written without append, which truncates the file, so the second round does not add to the
    // links of the first.
    ASSERT_TRUE(
        ogg_fixture::write(mixed, ogg_fixture::tone(4410, 2, 44100, 300, 5000), 2, 44100, 1));
    ASSERT_TRUE(ogg_fixture::write(mixed,
                                   ogg_fixture::tone(2205, link.channels, link.rate, 600, 5000),
                                   link.channels, link.rate, 2, true));
    log_capture log(3);
    decoded d;
    decode(mixed, &d);
    EXPECT_EQ(d.status, PELK_OGG_BAD_STREAM) << link.channels << " " << link.rate;
    // The first link is sound by itself, yet no part of it is handed out.
    EXPECT_EQ(d.result.data, nullptr);
    EXPECT_TRUE(log.contains("chained links differ in rate or channels")) << log.text();
  }
}

TEST(OggDecode, RefusesWhatIsNotAFittingSoundFile) {
  test_dir dir;
  write_file(dir / "text.ogg", "this is not an ogg file at all, only some words\n");
  write_file(dir / "empty.ogg", "");
  ASSERT_EQ(mkfifo((dir / "fifo.ogg").c_str(), 0600), 0);
  mkdir((dir / "folder.ogg").c_str(), 0700);
  const std::string good = dir / "good.ogg";
  ASSERT_TRUE(ogg_fixture::write(good, ogg_fixture::tone(4410, 1, 44100, 440, 8000), 1, 44100));
  const std::string whole = read_file(good);
  // The Vorbis identification header fills a first page of 58 bytes, so 60 bytes end just inside
  // the page that follows, before the other two headers are complete.
  write_file(dir / "head.ogg", whole.substr(0, 60));

  // good.ogg decodes to 4410 mono frames of 2 bytes, 8820 in all: a limit of 8819 is one byte
  // short, while exactly 8820 passes after the loop. 1023 is just below the 1024-byte minimum,
  // which has a message of its own.
  const struct {
    std::string file;
    long max_bytes;
    int status;
    const char* log;
  } cases[] = {
      {"missing.ogg", 1764000, PELK_OGG_CANNOT_OPEN, "unable to open file"},
      // Neither a FIFO (which would block the open) nor a folder is read.
      {"fifo.ogg", 1764000, PELK_OGG_CANNOT_OPEN, "unable to open file"},
      {"folder.ogg", 1764000, PELK_OGG_CANNOT_OPEN, "unable to open file"},
      {"text.ogg", 1764000, PELK_OGG_BAD_STREAM, "not an Ogg bitstream?"},
      {"empty.ogg", 1764000, PELK_OGG_BAD_STREAM, "not an Ogg bitstream?"},
      {"head.ogg", 1764000, PELK_OGG_BAD_STREAM, "not an Ogg bitstream?"},
      {"good.ogg", 1023, PELK_OGG_TOO_LARGE, "max size smaller than 1024 bytes."},
      {"good.ogg", 8819, PELK_OGG_TOO_LARGE,
       "file is too large for constraint, estimated size 8820."},
  };
  for (const auto& c : cases) {
    log_capture log(3);
    decoded d;
    decode(dir / c.file, &d, c.max_bytes);
    EXPECT_EQ(d.status, c.status) << c.file;
    EXPECT_EQ(d.result.data, nullptr) << c.file;
    EXPECT_TRUE(log.contains(c.log)) << c.file << ": " << log.text();
  }
  decoded fits;
  decode(good, &fits, 8820);
  EXPECT_EQ(fits.status, PELK_OGG_OK);
}

TEST(OggDecode, ElevenSecondsOfStereoExceedTheLimit) {
  test_dir dir;
  const std::string path = dir / "long.ogg";
  // 11 × 44100 frames × 4 bytes = 1940400, above the default limit of 1764000.
  ASSERT_TRUE(
      ogg_fixture::write(path, ogg_fixture::tone(11 * 44100, 2, 44100, 220, 3000), 2, 44100));
  log_capture log(3);
  decoded d;
  decode(path, &d);
  EXPECT_EQ(d.status, PELK_OGG_TOO_LARGE);
  EXPECT_TRUE(log.contains("estimated size 1940400.")) << log.text();
}

TEST(OggDecode, CorpusFilesDecodeOrFailCleanly) {
  const std::string corpus = corpus_dir();
  struct stat st;
  if (stat(corpus.c_str(), &st) != 0) GTEST_SKIP() << "no ../shared/corpus";
  // The rate and channels columns are compared only where the status is PELK_OGG_OK; in the other
  // rows they have no effect.
  const struct {
    const char* file;
    int status;
    int rate;
    int channels;
  } cases[] = {
      {"ogg/sfx-cc0/fps-enemy_attack.ogg", PELK_OGG_OK, 44100, 1},
      {"ogg/sfx-cc0/fps-blaster.ogg", PELK_OGG_OK, 44100, 2},
      {"ogg/sfx-cc0/citybuilder-toggle.ogg", PELK_OGG_OK, 44100, 1},
      {"ogg/sfx-cc0/fps-jump_a-48k.ogg", PELK_OGG_OK, 48000, 2},
      {"ogg/sfx-cc0/fps-weapon_change-96k.ogg", PELK_OGG_OK, 96000, 2},
      {"ogg/other/fuzz-seed-sound-8k-mono.ogg", PELK_OGG_OK, 8000, 1},
      // 63 s of stereo: far over ten seconds.
      {"ogg/sfx-cc0/citybuilder-ambience.ogg", PELK_OGG_TOO_LARGE, 44100, 2},
      {"ogg/malformed/vorbis-crash-23c2d78e497bf4aebe5859e3092657cb0af4c299.ogg",
       PELK_OGG_BAD_STREAM, 0, 0},
      {"ogg/malformed/vorbis-crash-8c5dea6410b0fb0b21ff968a9966a0bd7956405f.ogg",
       PELK_OGG_BAD_STREAM, 0, 0},
      {"ogg/malformed/vorbis-crash-e86e0482b8d66f924e50e62f5d7cc36a0acb03a7.ogg",
       PELK_OGG_BAD_STREAM, 0, 0},
  };
  for (const auto& c : cases) {
    decoded d;
    decode(corpus + "/" + c.file, &d);
    EXPECT_EQ(d.status, c.status) << c.file;
    if (c.status == PELK_OGG_OK) {
      EXPECT_EQ(d.result.rate, c.rate) << c.file;
      EXPECT_EQ(d.result.channels, c.channels) << c.file;
      EXPECT_GT(d.result.size, 0) << c.file;
      // A remainder would mean that the data ends inside a frame.
      EXPECT_EQ(d.result.size % (2 * c.channels), 0) << c.file;
    } else {
      EXPECT_EQ(d.result.data, nullptr) << c.file;
    }
  }
}

}  // namespace
