/*
 * Feeds a generated tone through the Vorbis encoder in small chunks and collects the finished Ogg
 * pages in a byte vector. Samples become blocks, blocks become packets and packets are gathered
 * into pages, so each stage is emptied before more samples go in. The three header packets must
 * come first, and an end mark last.
 */
#pragma once
// Encodes a sine tone as Ogg Vorbis bytes in memory, so the tests need no sound files.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::testing_ogg {

inline std::vector<std::uint8_t> encodeTone(double seconds, int rate, int channels) {
  std::vector<std::uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.1f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 7);
  auto flushPages = [&](bool force) {
    ogg_page page;
    // A forced flush writes out even a part-filled page; otherwise only pages that are full enough
    // come out. The page points into the stream's own memory, so it is copied at once.
    while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.insert(out.end(), page.header, page.header + page.header_len);
      out.insert(out.end(), page.body, page.body + page.body_len);
    }
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Vorbis in Ogg needs the audio to begin on a new page, after the headers.
  flushPages(true);

  const auto total = static_cast<long>(seconds * rate);
  long done = 0;
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        flushPages(false);
      }
    }
  };
  while (done < total) {
    const long n = std::min<long>(1024, total - done);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    for (long i = 0; i < n; ++i) {
      // The phase comes from the position in the whole tone, so chunks join without a jump.
      const float v = 0.3f * static_cast<float>(std::sin(2 * 3.14159265 * 440.0 * (done + i) / rate));
      for (int c = 0; c < channels; ++c) buffer[c][i] = v;
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    done += n;
    drain();
  }
  // Zero samples mark the end, which lets the encoder release its last blocks. They still need
  // draining and a forced flush.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  flushPages(true);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace engine::testing_ogg
