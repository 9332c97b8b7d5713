/*
 * Checks a seeded generator from the outside: a seed fixes the whole sequence, ranges keep their
 * bounds, and draws are spread evenly. Each test seeds its own generators with constants, so the
 * statistical checks also repeat exactly from run to run.
 */
#include "runtime/random/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

using Runtime::Random;

TEST(RandomTest, SameSeedSameSequenceAndKnownFirstValues) {
    Random a(42), b(42), c(43);
    std::vector<std::uint64_t> first;
    for (int i = 0; i < 4; ++i) {
        first.push_back(a.NextUInt64());
        EXPECT_EQ(first.back(), b.NextUInt64());
    }
    EXPECT_NE(first.front(), c.NextUInt64());
    // Pinned so a change of algorithm (which would change every seeded run) cannot pass unseen.
    Random pinned(0);
    EXPECT_EQ(pinned.NextUInt64(), 0x99ec5f36cb75f2b4ULL);
    EXPECT_EQ(pinned.NextUInt64(), 0xbf6e1f784956452aULL);
}

TEST(RandomTest, IntegerRangeIsHalfOpenAndCoversEveryValue) {
    Random random(1);
    struct Case {
        int min, max;
    };
    // The last case spans the whole int range, whose width of 4294967295 does not fit in an int.
    // Its minimum is written as a subtraction because 2147483648 does not fit either.
    for (const Case& c : {Case{0, 1}, Case{-3, 4}, Case{10, 16}, Case{-2147483647 - 1, 2147483647}}) {
        bool seenMin = false;
        for (int i = 0; i < 2000; ++i) {
            const int value = random.Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            seenMin |= value == c.min;
        }
        // Two thousand draws can be relied on to hit the minimum only when the range is narrow.
        // The width is taken in long long so that the full-range case cannot overflow.
        if (static_cast<long long>(c.max) - c.min < 100) {
            EXPECT_TRUE(seenMin);
        }
    }
    // An empty or reversed range yields min.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
}

TEST(RandomTest, IntegerRangeIsUniform) {
    Random random(2);
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i)
        ++counts[static_cast<std::size_t>(random.Range(0, 6))];
    // 60000 draws over 6 values average 10000 each with a standard deviation of about 91, so 400
    // allows more than four deviations.
    for (int count : counts)
        EXPECT_NEAR(count, 10000, 400);
}

TEST(RandomTest, FloatRangeAndSpheres) {
    Random random(3);
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        const float value = random.Range(2.0f, 3.0f);
        ASSERT_GE(value, 2.0f);
        ASSERT_LE(value, 3.0f);
        low = std::min(low, random.value());
        high = std::max(high, random.value());
        ASSERT_LE(glm::length(random.insideUnitSphere()), 1.0f + 1e-6f);
        ASSERT_NEAR(glm::length(random.onUnitSphere()), 1.0f, 1e-5f);
        ASSERT_LE(glm::length(random.insideUnitCircle()), 1.0f + 1e-6f);
    }
    EXPECT_LT(low, 0.001f);
    EXPECT_GT(high, 0.999f);
}

TEST(RandomTest, ShuffleIsAPermutationAndRepeatsWithTheSeed) {
    std::vector<int> a(50), b(50);
    std::iota(a.begin(), a.end(), 0);
    b = a;
    // Each shuffle gets a fresh generator so both start from the same state; a shared one would
    // carry on with later numbers for b.
    Random(9).Shuffle(std::span(a));
    Random(9).Shuffle(std::span(b));
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(a, expected);
}

} // namespace
