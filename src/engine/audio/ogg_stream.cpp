#include "engine/audio/ogg_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/sound.h"

namespace engine::audio_detail {

std::size_t OggStream::readCallback(void* ptr, std::size_t size, std::size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  const std::size_t want = size * count;
  // pos never passes size, which seekCallback also ensures, so the subtraction cannot wrap; at the
  // end n is 0, which signals end of data.
  const std::size_t n = std::min(want, m->size - m->pos);
  std::memcpy(ptr, m->data + m->pos, n);
  m->pos += n;
  return size ? n / size : 0;
}

int OggStream::seekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(m->pos);
  else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(m->size);
  const ogg_int64_t to = base + offset;
  // Landing exactly on the end is allowed; a refused seek leaves the position unchanged.
  if (to < 0 || to > static_cast<ogg_int64_t>(m->size)) return -1;
  m->pos = static_cast<std::size_t>(to);
  return 0;
}

long OggStream::tellCallback(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

OggStream::~OggStream() {
  if (opened_) ov_clear(&file_);
}

bool OggStream::open(const std::vector<std::uint8_t>& bytes, std::string* error) {
  // Must be set before opening, since vorbisfile reads the headers through it at once. It also
  // keeps this address, so the object has to stay where it is.
  memory_ = {bytes.data(), bytes.size(), 0};
  // The null close callback leaves the bytes to their owner.
  const ov_callbacks callbacks{&OggStream::readCallback, &OggStream::seekCallback, nullptr,
                               &OggStream::tellCallback};
  if (ov_open_callbacks(&memory_, &file_, nullptr, 0, callbacks) != 0) {
    if (error) *error = "not an Ogg Vorbis stream";
    return false;
  }
  // Set before the format checks, so the destructor clears the file even when they reject it.
  opened_ = true;
  const vorbis_info* info = ov_info(&file_, -1);
  total_ = ov_pcm_total(&file_, -1);
  if (!info || info->rate <= 0 || info->channels <= 0 || total_ < 0) {
    if (error) *error = "Ogg Vorbis stream without a usable length or format";
    return false;
  }
  rate_ = static_cast<int>(info->rate);
  channels_ = info->channels;
  return true;
}

bool OggStream::decodeMore() {
  float** pcm = nullptr;
  int section = 0;
  for (;;) {
    const long frames = ov_read_float(&file_, &pcm, 4096, &section);
    if (frames == OV_HOLE) continue;  // a gap in the data: skip it
    if (frames <= 0) return false;
    const float* left = pcm[0];
    const float* right = pcm[channels_ > 1 ? 1 : 0];
    const std::size_t at = src_.size();
    src_.resize(at + static_cast<std::size_t>(frames) * 2);
    std::int16_t* to = src_.data() + at;
    for (long i = 0; i < frames; ++i) {
      to[i * 2] = static_cast<std::int16_t>(std::clamp(left[i], -1.0f, 1.0f) * 32767.0f);
      to[i * 2 + 1] = static_cast<std::int16_t>(std::clamp(right[i], -1.0f, 1.0f) * 32767.0f);
    }
    return true;
  }
}

int OggStream::read(std::int16_t* out, int frames) {
  if (!opened_) return 0;
  // At the mixer's own rate every output frame is a source frame: copied, not interpolated.
  if (rate_ == Sound::kRate) return readSameRate(out, frames);
  const double step = static_cast<double>(rate_) / Sound::kRate;
  int written = 0;
  while (written < frames) {
    auto available = static_cast<std::int64_t>(src_.size() / 2);
    // Linear interpolation needs the next frame too, except at the very end of the pass.
    if (static_cast<std::int64_t>(srcPos_) + 1 >= available && !srcEnded_) {
      // Keep only the frame the position stands on, then decode on.
      dropBefore(static_cast<std::size_t>(srcPos_));
      if (!decodeMore()) srcEnded_ = true;
      continue;
    }
    const auto i = static_cast<std::int64_t>(srcPos_);
    if (i >= available) break;
    const double t = srcPos_ - static_cast<double>(i);
    const std::int64_t j = std::min(i + 1, available - 1);
    for (int c = 0; c < 2; ++c) {
      const double a = src_[static_cast<std::size_t>(i * 2 + c)];
      const double b = src_[static_cast<std::size_t>(j * 2 + c)];
      out[written * 2 + c] = static_cast<std::int16_t>(a + (b - a) * t);
    }
    ++written;
    srcPos_ += step;
  }
  produced_ += written;
  return written;
}

int OggStream::readSameRate(std::int16_t* out, int frames) {
  int written = 0;
  while (written < frames) {
    const auto at = static_cast<std::size_t>(srcPos_);
    const std::size_t available = src_.size() / 2 - std::min(at, src_.size() / 2);
    if (available == 0) {
      dropBefore(at);
      // Decoded a stretch at a time: one pass through the decoder's tables per stretch costs less
      // than one per device callback, its caches cold after each sleep.
      while (!srcEnded_ && src_.size() / 2 < kDecodeAheadFrames)
        if (!decodeMore()) srcEnded_ = true;
      if (src_.empty()) break;
      continue;
    }
    const std::size_t n = std::min<std::size_t>(available, static_cast<std::size_t>(frames - written));
    std::copy_n(src_.data() + at * 2, n * 2, out + static_cast<std::size_t>(written) * 2);
    written += static_cast<int>(n);
    srcPos_ += static_cast<double>(n);
  }
  produced_ += written;
  return written;
}

void OggStream::dropBefore(std::size_t frame) {
  if (frame == 0) return;
  src_.erase(src_.begin(), src_.begin() + static_cast<std::ptrdiff_t>(std::min(frame * 2, src_.size())));
  srcPos_ -= static_cast<double>(frame);
}

bool OggStream::rewind() {
  if (!opened_) return false;
  // Frames and position left from the previous pass must go, or they would play at the start of
  // the next.
  src_.clear();
  srcPos_ = 0;
  srcEnded_ = false;
  produced_ = 0;
  return ov_raw_seek(&file_, 0) == 0;
}

std::vector<std::int16_t> resampleStereo(const std::vector<std::int16_t>& in, int rate) {
  // Fewer than two frames leave nothing to interpolate; returning here also keeps inFrames - 1
  // from wrapping on empty input.
  if (rate == Sound::kRate || in.size() < 4) return in;
  const std::size_t inFrames = in.size() / 2;
  const auto outFrames = static_cast<std::size_t>(static_cast<double>(inFrames) * Sound::kRate / rate);
  std::vector<std::int16_t> out(outFrames * 2);
  const double step = static_cast<double>(rate) / Sound::kRate;
  for (std::size_t k = 0; k < outFrames; ++k) {
    // Computed from k rather than summed, so rounding errors do not build up. Three frames at
    // 22050 Hz give six; the last, at 2.5, repeats source frame 2.
    const double pos = static_cast<double>(k) * step;
    const auto i = std::min(static_cast<std::size_t>(pos), inFrames - 1);
    const std::size_t j = std::min(i + 1, inFrames - 1);
    const double t = pos - static_cast<double>(i);
    for (int c = 0; c < 2; ++c) {
      const double a = in[i * 2 + c];
      const double b = in[j * 2 + c];
      out[k * 2 + c] = static_cast<std::int16_t>(a + (b - a) * t);
    }
  }
  return out;
}

}  // namespace engine::audio_detail
