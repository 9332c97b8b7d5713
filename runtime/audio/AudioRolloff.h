#pragma once

namespace Runtime {

// How a positioned sound fades with its distance from the listener.
enum class AudioRolloffMode : int { Logarithmic = 0, Linear = 1, Custom = 2 };

// The gain (0..1) of a sound `distance` away. Logarithmic: full within `minDistance`, then
// minDistance / distance, held at its value from `maxDistance` on. Linear: full within
// `minDistance`, falling in a straight line to silence at `maxDistance`. No custom curve can be
// given here, so `Custom` falls back to the logarithmic curve.
[[nodiscard]] float AudioRolloff(AudioRolloffMode mode, float distance, float minDistance, float maxDistance);

} // namespace Runtime
