/*
 * Synthesises sine tones and encodes them with libvorbis into Ogg files. Samples pass through the
 * analysis buffer into blocks, then packets, then pages, and the pages go to the file. A single ok
 * flag runs through the encoding: the first failed page write stops the loops, but the clean-up
 * still happens.
 */
#include "tests/audio/ogg_fixture.h"

#include <sys/stat.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ogg_fixture {

// The sum of offset and amplitude must fit 16 bits, as nothing clamps it. Fractions are cut off:
// at amplitude 3000, frame 0 of the second channel is 3000 × sin(0.7) = 1932.
std::vector<int16_t> tone(int frames, int channels, long rate, double freq, int amplitude,
                          int offset) {
  std::vector<int16_t> out;
  out.reserve(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; i++)
    for (int c = 0; c < channels; c++)
      out.push_back(static_cast<int16_t>(
          offset + amplitude * std::sin(2 * M_PI * freq * i / rate + c * 0.7)));
  return out;
}

// Starts at index 1 to skip a leading slash: "/a/b/c.ogg" makes "/a" and "/a/b". Results are
// ignored, so existing directories do no harm.
void make_parents(const std::string& path) {
  for (size_t p = path.find('/', 1); p != std::string::npos; p = path.find('/', p + 1))
    mkdir(path.substr(0, p).c_str(), 0700);
}

namespace {
bool write_page(FILE* f, const ogg_page& page) {
  return fwrite(page.header, 1, page.header_len, f) == (size_t)page.header_len &&
         fwrite(page.body, 1, page.body_len, f) == (size_t)page.body_len;
}
}  // namespace

bool write(const std::string& path, const std::vector<int16_t>& samples, int channels, long rate,
           int serial, bool append) {
  make_parents(path);
  FILE* f = fopen(path.c_str(), append ? "ab" : "wb");
  if (!f) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  bool ok = vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) == 0;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  ogg_stream_state os;
  if (ok) {
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, serial);
    ogg_packet id, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &id, &comment, &code);
    ogg_stream_packetin(&os, &id);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Flushing forces the headers out, since Vorbis audio must begin on a fresh page.
    ogg_page page;
    while (ok && ogg_stream_flush(&os, &page)) ok = write_page(f, page);

    // Encodes what has been handed over so far into pages.
    auto drain = [&] {
      // Pageout yields only filled pages; the remainder waits in the stream for the last flush.
      while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        ogg_packet packet;
        while (ok && vorbis_bitrate_flushpacket(&vd, &packet)) {
          ogg_stream_packetin(&os, &packet);
          while (ok && ogg_stream_pageout(&os, &page)) ok = write_page(f, page);
        }
      }
    };
    const long frames = static_cast<long>(samples.size()) / channels;
    for (long at = 0; ok && at < frames; at += 1024) {
      const long n = std::min(1024L, frames - at);
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      // Splits the interleaved samples by channel and scales them, -32768 becoming -1.0.
      for (long i = 0; i < n; i++)
        for (int c = 0; c < channels; c++)
          buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      drain();
    }
    vorbis_analysis_wrote(&vd, 0);  // end of stream
    drain();
    while (ok && ogg_stream_flush(&os, &page)) ok = write_page(f, page);
    // Torn down in reverse, as the block refers to the DSP state and that to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
  }
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose comes first so that the file is closed even after a failure; it also reports errors in
  // writing buffered data.
  return fclose(f) == 0 && ok;
}

}  // namespace ogg_fixture
