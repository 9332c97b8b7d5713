#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace Runtime {

// The run's random numbers: xoshiro256** seeded through splitmix64, with distributions of our own
// (integer steps and IEEE single-precision arithmetic only), so the same seed gives the same
// numbers with every compiler and standard library. Main thread only.
class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 20240101;

    explicit Random(std::uint64_t seed = kDefaultSeed) { Seed(seed); }
    void Seed(std::uint64_t seed);

    [[nodiscard]] std::uint64_t NextUInt64();
    [[nodiscard]] std::uint32_t NextUInt32() { return static_cast<std::uint32_t>(NextUInt64() >> 32); }

    // [minInclusive, maxExclusive), without modulo bias; minInclusive when the range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive);
    // [minInclusive, maxInclusive]: both ends can come out.
    [[nodiscard]] float Range(float minInclusive, float maxInclusive);
    // [0, 1].
    [[nodiscard]] float value();
    [[nodiscard]] glm::vec3 insideUnitSphere();
    [[nodiscard]] glm::vec3 onUnitSphere();
    [[nodiscard]] glm::vec2 insideUnitCircle();

    // Fisher-Yates: every order equally likely.
    template <typename T> void Shuffle(std::span<T> items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(Below(static_cast<std::uint32_t>(i)));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }

    // The generator of this run, seeded by "--seed"; tests reseed it through `TestHost`.
    [[nodiscard]] static Random& Global();

private:
    // Uniform in [0, bound) by Lemire's multiply-and-reject; bound > 0.
    [[nodiscard]] std::uint32_t Below(std::uint32_t bound);

    std::array<std::uint64_t, 4> state_{};
};

} // namespace Runtime
