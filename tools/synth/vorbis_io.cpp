/*
 * Converts between Audio buffers and Ogg Vorbis files. Writing passes the samples in chunks
 * through libvorbis, which yields packets; libogg gathers these into pages, and the pages go to a
 * temporary file that takes the final name only once complete. Reading decodes block by block and
 * appends to one float buffer per channel. Both report failure by throwing std::runtime_error, or
 * a filesystem error if the final rename fails.
 */
#include "vorbis_io.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace synth {
namespace {

bool writePage(std::FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, page.header_len, f) == static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, page.body_len, f) == static_cast<size_t>(page.body_len);
}

// Owns the encoder's structures so every exit path frees them.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Set once dsp, block and stream are all initialised. Until then the destructor must leave them
  // alone, as when the encoder refuses the settings.
  bool analysing = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (analysing) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    // The info goes last because the dsp state refers to it.
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

}  // namespace

void writeVorbis(const Audio& audio, double quality, const std::string& title, const std::string& path) {
  const int channels = static_cast<int>(audio.channels.size());
  if (channels < 1 || audio.frames() == 0) throw std::runtime_error("nothing to encode for " + path);
  Encoder enc;
  if (vorbis_encode_init_vbr(&enc.info, channels, audio.sampleRate, static_cast<float>(quality)) != 0)
    throw std::runtime_error("the encoder refuses quality " + std::to_string(quality));
  vorbis_comment_add_tag(&enc.comment, "TITLE", title.c_str());
  vorbis_analysis_init(&enc.dsp, &enc.info);
  vorbis_block_init(&enc.dsp, &enc.block);
  // A fixed serial number keeps the output identical from build to build.
  ogg_stream_init(&enc.stream, 0x51756f62);
  enc.analysing = true;

  // An existing file at `path` stays untouched until the new one is fully written.
  const std::string temp = path + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + temp);
  bool ok = true;
  ogg_page page;
  ogg_packet packet;

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &headerComment, &headerCode);
  // A Vorbis stream must begin with these three packets in this order. The flush below forces them
  // out even when a page is not full, so that audio starts on a fresh page.
  ogg_stream_packetin(&enc.stream, &header);
  ogg_stream_packetin(&enc.stream, &headerComment);
  ogg_stream_packetin(&enc.stream, &headerCode);
  while (ok && ogg_stream_flush(&enc.stream, &page)) ok = writePage(f, page);

  const size_t chunk = 4096;
  size_t done = 0;
  bool eos = false;
  // Ends when the page marked as the stream's last has been written, not when the samples run out.
  // 10000 frames go in as 4096, 4096 and 1808, then a call with 0.
  while (ok && !eos) {
    const size_t n = std::min(chunk, audio.frames() - done);
    if (n == 0) {
      // Writing zero frames tells the encoder that the input is over, so it releases what it still
      // holds and marks the last packet.
      vorbis_analysis_wrote(&enc.dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
      // The frame count comes from channel 0, so each other channel must be at least as long.
      for (int c = 0; c < channels; ++c)
        std::copy(audio.channels[c].begin() + done, audio.channels[c].begin() + done + n, buffer[c]);
      vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
      done += n;
    }
    // A chunk need not match the encoder's block size, so it may yield no block or several.
    while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
      vorbis_analysis(&enc.block, nullptr);
      vorbis_bitrate_addblock(&enc.block);
      while (vorbis_bitrate_flushpacket(&enc.dsp, &packet)) {
        ogg_stream_packetin(&enc.stream, &packet);
        // Pages come out only when full or at the stream's end; until then packets wait in the
        // stream.
        while (ok && !eos && ogg_stream_pageout(&enc.stream, &page)) {
          ok = writePage(f, page);
          eos = ogg_page_eos(&page) != 0;
        }
      }
    }
  }
  // fclose comes first in the expression so that the file is closed even after an error. Its
  // result counts because buffered data may fail to reach the disk only here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::filesystem::remove(temp);
    throw std::runtime_error("write error on " + temp);
  }
  std::filesystem::rename(temp, path);
}

Audio readVorbis(const std::string& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0) throw std::runtime_error("not an Ogg Vorbis file: " + path);
  const vorbis_info* info = ov_info(&file, -1);
  Audio audio;
  audio.sampleRate = static_cast<int>(info->rate);
  audio.channels.resize(info->channels);
  // Used only to reserve memory; the total is negative when it cannot be determined, and the
  // buffers then grow as they fill.
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total > 0)
    for (auto& ch : audio.channels) ch.reserve(static_cast<size_t>(total));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // Returns the frames decoded per channel, 0 at the end and a negative value on error. The
    // decoder owns `pcm`, so the samples are copied out before the next call.
    long n = ov_read_float(&file, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      // Nothing frees `file` automatically, so it has to be cleared before throwing.
      ov_clear(&file);
      throw std::runtime_error("corrupt Ogg Vorbis data in " + path);
    }
    for (size_t c = 0; c < audio.channels.size(); ++c)
      audio.channels[c].insert(audio.channels[c].end(), pcm[c], pcm[c] + n);
  }
  ov_clear(&file);
  return audio;
}

}  // namespace synth
