/*
 * Decodes a whole Ogg Vorbis file into one malloc'd block of 16-bit PCM. Opening is split from
 * decoding: the path version passes its FILE to the stream version, which the sound cache also
 * calls directly with a file it opened itself. The decoder first settles format and length,
 * refuses what exceeds the caller's limit before allocating, then copies the samples in chunks.
 * The caller's data pointer is set only once the copying is over.
 */
#include "audio/ogg_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"

namespace {

void decode_log(int log_class, const char* format, ...) __attribute__((format(printf, 2, 3)));
void decode_log(int log_class, const char* format, ...) {
  // Asked first so that an unrecorded class costs no formatting; vsnprintf cuts a longer line at
  // 1199 characters.
  if (!library_log_would_write(log_class)) return;
  char line[1200];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  library_log(line, log_class);
}

const char* const who = "pelk_ogg_decode_from_file_to_memory()";
// The decoder's log classes (see library_log).
constexpr int log_usage = LOG_USAGE;          // 2
constexpr int log_warning = LOG_TLS_WARNING;  // 64
constexpr int log_detail = LOG_TLS_WARNING2;  // 128

}  // namespace

// The type is checked on the open descriptor, not on the path, so the file checked is the file
// read even if the path changes in between.
FILE* pelk_open_regular_file(const char* path) {
  if (!path) return nullptr;
  // Non-blocking so that a FIFO or a device cannot hold the open.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  // O_NONBLOCK served only the open; it comes off again so that later reads are ordinary blocking
  // ones.
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    close(fd);
    return nullptr;
  }
  // On success the FILE owns the descriptor; on failure it is still ours to close.
  FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

int pelk_ogg_decode_from_file_to_memory(const char* path, long max_bytes,
                                        pelk_ogg_decode_result* result) {
  if (max_bytes < 1024) {
    decode_log(log_usage, "%s - max size smaller than 1024 bytes.", who);
    return PELK_OGG_TOO_LARGE;
  }
  FILE* file = pelk_open_regular_file(path);
  if (!file) {
    decode_log(log_warning, "Warning in %s - unable to open file '%s'.", who,
               path ? path : "(null)");
    return PELK_OGG_CANNOT_OPEN;
  }
  return pelk_ogg_decode_stream(file, max_bytes, result);
}

int pelk_ogg_decode_stream(FILE* file, long max_bytes, pelk_ogg_decode_result* result) {
  if (!file) return PELK_OGG_CANNOT_OPEN;
  if (max_bytes < 1024) {
    fclose(file);
    decode_log(log_usage, "%s - max size smaller than 1024 bytes.", who);
    return PELK_OGG_TOO_LARGE;
  }
  OggVorbis_File vf;
  if (ov_open(file, &vf, nullptr, 0) < 0) {
    decode_log(log_warning, "Warning in %s - not an Ogg bitstream?", who);
    fclose(file);
    return PELK_OGG_BAD_STREAM;
  }
  // From here ov_clear closes the file.
  if (ov_pcm_seek(&vf, 0) != 0) {
    decode_log(log_warning, "Warning in %s - unable to seek to the first sample.", who);
    ov_clear(&vf);
    return PELK_OGG_BAD_STREAM;
  }
  vorbis_info* info = ov_info(&vf, -1);
  if (!info) {
    decode_log(log_warning, "Warning in %s - unable to fetch vfile info.", who);
    ov_clear(&vf);
    return PELK_OGG_BAD_STREAM;
  }
  const long rate = info->rate;
  const int channels = info->channels;
  // Every link of a chained file must have the same format: the buffer
  // holds one sample layout only.
  const long links = ov_streams(&vf);
  for (long i = 0; i < links; i++) {
    vorbis_info* link = ov_info(&vf, static_cast<int>(i));
    if (!link || link->rate != rate || link->channels != channels) {
      decode_log(log_warning, "Warning in %s - chained links differ in rate or channels.", who);
      ov_clear(&vf);
      return PELK_OGG_BAD_STREAM;
    }
  }
  if (channels < 1 || rate < 1 || rate > INT_MAX) {
    decode_log(log_warning, "Warning in %s - unusable stream format.", who);
    ov_clear(&vf);
    return PELK_OGG_BAD_STREAM;
  }
  result->rate = static_cast<int>(rate);
  result->channels = channels;

  const ogg_int64_t samples = ov_pcm_total(&vf, -1);
  if (samples < 0) {
    decode_log(log_warning, "Warning in %s - unable to read the stream length.", who);
    ov_clear(&vf);
    return PELK_OGG_BAD_STREAM;
  }
  // Two bytes per sample and channel: 44100 stereo frames need 44100 * 4 = 176400 bytes. A count
  // whose product would overflow becomes LONG_MAX, which exceeds any smaller max_bytes.
  const long frame_bytes = 2L * channels;
  // The header's sample count is outside data: compare before multiplying.
  const long expected =
      samples > LONG_MAX / frame_bytes ? LONG_MAX : static_cast<long>(samples) * frame_bytes;
  if (expected > max_bytes) {
    decode_log(log_warning, "Warning in %s - file is too large for constraint, estimated size %ld.",
               who, expected);
    ov_clear(&vf);
    return PELK_OGG_TOO_LARGE;
  }
  // At least one byte, since malloc(0) may return null and an empty stream would then look like a
  // lack of memory.
  uint8_t* data = static_cast<uint8_t*>(malloc(expected > 0 ? expected : 1));
  if (!data) {
    ov_clear(&vf);
    return PELK_OGG_TOO_LARGE;
  }
  char buffer[4096];
  long total = 0;
  while (total < expected) {
    int bitstream = 0;
    // Asks for little-endian, 2-byte, signed samples. 0 means the end of the stream; a negative
    // value, which includes a gap in the data, gives up the whole decode.
    long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream);
    if (got == 0) break;
    if (got < 0) {
      decode_log(log_warning, "Warning in %s - error in ogg bitstream.", who);
      ov_clear(&vf);
      free(data);
      return PELK_OGG_BAD_STREAM;
    }
    // Keeps the memcpy inside the block: with 10000 bytes expected and 8192 copied, a chunk of
    // 4096 is cut to 1808.
    if (got > expected - total) {
      decode_log(log_detail,
                 "Warning in %s - read data past end of buffer?  Got %ld, expected %ld.", who,
                 total + got, expected);
      got = expected - total;
    }
    memcpy(data + total, buffer, got);
    total += got;
  }
  // A stream that ends early still counts as decoded; size then tells the bytes really written,
  // not the estimate.
  if (total != expected)
    decode_log(log_detail, "Warning in %s - done reading, total size %ld, expected %ld.", who,
               total, expected);
  result->data = data;
  result->size = total;
  ov_clear(&vf);
  return PELK_OGG_OK;
}
