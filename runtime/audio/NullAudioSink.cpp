/*
 * Derives frame counts from the rounded total time, so rounding errors never add up.
 */
#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/AudioSink.h"

#include <cmath>

namespace Runtime {

std::int64_t NullAudioSink::FramesWanted(double elapsedSeconds) {
    if (elapsedSeconds > 0.0)
        seconds_ += elapsedSeconds;
    const auto due = static_cast<std::int64_t>(std::llround(seconds_ * AudioEngine::kSampleRate));
    // Steps of 1/144 s give 333, 334, then 333 frames.
    const std::int64_t wanted = due - frames_;
    frames_ = due;
    return wanted;
}

} // namespace Runtime
