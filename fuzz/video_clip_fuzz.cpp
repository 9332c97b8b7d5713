// Any bytes as a downloaded creative for the video player: decoded within the limits or refused
// with a reason, never a crash; every frame decoded has the clip's size and a positive time.
#include "runtime/video/VideoClip.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto clip = Runtime::DecodeVideoClip(std::span(data, size), 1.0, &why);
    if (!clip) {
        if (why.empty())
            __builtin_trap();
        return 0;
    }
    if (clip->frames.empty() || clip->frames.size() != clip->seconds.size() || clip->width > Runtime::MaximumVideoSide)
        __builtin_trap();
    for (std::size_t i = 0; i < clip->frames.size(); ++i)
        if (clip->frames[i].width != clip->width || clip->frames[i].height != clip->height || !(clip->seconds[i] > 0.0))
            __builtin_trap();
    return 0;
}
