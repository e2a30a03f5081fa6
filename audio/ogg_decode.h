// Ogg Vorbis files decoded whole into memory as signed 16-bit
// little-endian PCM (interleaved when stereo), through libvorbisfile.
#pragma once

#include <cstdint>
#include <cstdio>

struct pelk_ogg_decode_result {
  uint8_t* data = nullptr;  // malloc'd; the caller frees it
  long size = 0;            // bytes actually decoded
  int rate = 0;
  int channels = 0;
};

enum pelk_ogg_decode_status {
  PELK_OGG_OK = 0,
  PELK_OGG_CANNOT_OPEN = 1,
  PELK_OGG_BAD_STREAM = 2,  // not Ogg Vorbis, damaged, or links that differ
  PELK_OGG_TOO_LARGE = 3,   // would not fit in max_bytes (or no memory)
};

// Decodes the regular file at path into at most max_bytes of PCM. Returns
// a pelk_ogg_decode_status; result->data is set only on PELK_OGG_OK.
int pelk_ogg_decode_from_file_to_memory(const char* path, long max_bytes,
                                        pelk_ogg_decode_result* result);

// The same for a file already open for reading (seekable); the file is
// closed in every case.
int pelk_ogg_decode_stream(FILE* file, long max_bytes, pelk_ogg_decode_result* result);

// Opens path for reading only when it is a regular file (following
// symbolic links), never blocking on a FIFO or a device; null otherwise.
FILE* pelk_open_regular_file(const char* path);
