#pragma once

#include <span>

namespace Runtime {

enum class HapticType : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
};

// Vibration pulses. This build has no vibration motor: every pulse is written to the engine log
// and recorded, so that tests and bots can see what a phone would have felt. Main thread only.
class Haptics {
public:
    static void Play(HapticType type);
    [[nodiscard]] static std::span<const HapticType> Recorded();
    static void ClearRecorded();
};

} // namespace Runtime
