/*
 * Keeps a mixer group's volume and pitch in range and multiplies them up the parent chain, so 0.5
 * below 0.5 gives 0.25.
 */
#include "runtime/audio/AudioBus.h"

#include <algorithm>
#include <cmath>

namespace Runtime {

void AudioBus::SetVolume(float volume) {
    // NaN or infinity mutes the group instead of spoiling the product for the groups below.
    volume_ = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
}

void AudioBus::SetPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 10.0f) : 1.0f;
}

float AudioBus::EffectiveVolume() const {
    float product = 1.0f;
    for (const AudioBus* bus = this; bus != nullptr; bus = bus->parent_)
        product *= bus->volume_;
    return product;
}

float AudioBus::EffectivePitch() const {
    float product = 1.0f;
    for (const AudioBus* bus = this; bus != nullptr; bus = bus->parent_)
        product *= bus->pitch_;
    return product;
}

} // namespace Runtime
