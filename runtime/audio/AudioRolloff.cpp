/*
 * Turns a distance into a gain, first raising a negative minimum to 0 and a smaller maximum up to
 * the minimum.
 */
#include "runtime/audio/AudioRolloff.h"

#include <algorithm>

namespace Runtime {

float AudioRolloff(AudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
    const float minimum = std::max(minDistance, 0.0f);
    const float maximum = std::max(maxDistance, minimum);
    // Negated so that a NaN distance gives full gain too.
    if (!(distance > minimum))
        return 1.0f;
    if (mode == AudioRolloffMode::Linear) {
        if (maximum <= minimum)
            return 0.0f;
        return std::clamp(1.0f - (distance - minimum) / (maximum - minimum), 0.0f, 1.0f);
    }
    return minimum / std::min(distance, std::max(maximum, minimum));
}

} // namespace Runtime
