#pragma once

#include "runtime/audio/AudioClip.h"

#include <cstdint>
#include <span>
#include <string>

namespace Runtime {

// An Ogg Vorbis stream, mono or stereo, decoded whole into a clip.
[[nodiscard]] AudioClipResult DecodeOggVorbis(std::span<const std::uint8_t> bytes, std::string name);

} // namespace Runtime
