#pragma once
// Ogg Vorbis in and out: the synthesizer's encoder and the checker's decoder.

#include <string>

#include "render.h"

namespace synth {

/// Encodes `audio` at VBR `quality` into `path`, writing a temporary file first so a failed
/// run never leaves a half file; throws std::runtime_error on failure.
void writeVorbis(const Audio& audio, double quality, const std::string& title, const std::string& path);

/// Decodes a whole Ogg Vorbis file; throws std::runtime_error when it is missing or corrupt.
Audio readVorbis(const std::string& path);

}  // namespace synth
