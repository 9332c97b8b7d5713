/*
 * Turns four 64-bit words of state into integers, floats and points. Seed fills the state,
 * NextUInt64 steps it, and the distributions draw from its upper 32 bits through NextUInt32. Since
 * they share that state, an added or removed draw shifts the results that follow it.
 */
#include "runtime/random/Random.h"

#include <cmath>

namespace Runtime {
namespace {

// `k` must be 1 to 63: with 0 the right shift would be by 64 bits, which is undefined.
constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

// SplitMix64 advances `seed` through its reference, so the four words differ. That rules out the
// all-zero state, from which NextUInt64 could not escape, even for seed 0.
void Random::Seed(std::uint64_t seed) {
    for (auto& word : state_)
        word = SplitMix64(seed);
}

std::uint64_t Random::NextUInt64() {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    // The order matters: later lines use words already changed here, while `result` and `t` need
    // the old state_[1].
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

std::uint32_t Random::Below(std::uint32_t bound) {
    std::uint64_t product = std::uint64_t{NextUInt32()} * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        // This is 2^32 mod `bound`, computed in 32 bits. For bound 6 it is 4, so draws whose low
        // half is 0 to 3 are repeated, leaving six equally large groups. The outer test skips the
        // division for most draws when the bound is small.
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = std::uint64_t{NextUInt32()} * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Subtracting in 64 bits avoids int overflow for wide ranges. For -3 and 4 the span is 7, so
    // the results run from -3 to 3.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: exact in single precision and 1.0 included.
    return static_cast<float>(NextUInt32() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        const glm::vec3 point(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(point, point) <= 1.0f)
            return point;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        const glm::vec3 point = insideUnitSphere();
        const float lengthSquared = glm::dot(point, point);
        // Points within about 0.001 of the centre are redrawn, as dividing by so small a length
        // would be imprecise or, at zero, undefined.
        if (lengthSquared > 1e-6f)
            return point / std::sqrt(lengthSquared);
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        const glm::vec2 point(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(point, point) <= 1.0f)
            return point;
    }
}

Random& Random::Global() {
    static Random generator;
    return generator;
}

} // namespace Runtime
