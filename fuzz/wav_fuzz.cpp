// Any bytes as a WAV file: decoding either fails with a reason or gives a clip whose samples are
// all finite and whose size matches its header's channels.
#include "runtime/audio/WavFormat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = Runtime::DecodeWav(std::span(data, size), "fuzz");
    if (!result) {
        if (result.error.empty())
            __builtin_trap();
        return 0;
    }
    const auto& clip = *result.clip;
    if (clip.channels() < 1 || clip.channels() > 2 || clip.frequency() <= 0 ||
        clip.data().size() != static_cast<std::size_t>(clip.samples()) * clip.channels())
        __builtin_trap();
    for (const float sample : clip.data())
        if (!std::isfinite(sample))
            __builtin_trap();
    return 0;
}
