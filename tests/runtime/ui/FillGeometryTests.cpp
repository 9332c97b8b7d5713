/*
 * Checks the outlines of partly filled images in the unit square, where y grows upwards, so (0.75,
 * 0.75) is the top right. An outline comes back as an ordered list of points. Area tells how much
 * of the square it encloses, and InFan tells which side or quadrant it lies on; most tests need
 * both, since a fill of the right size could still sit in the wrong place. An amount of zero has
 * to give an empty outline.
 */
#include "runtime/ui/FillGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Runtime::UI;

// Area of a polygon given in order (shoelace), as a fraction of the unit square.
float Area(const std::vector<FillPoint>& outline) {
    // The sum is twice the signed area, positive or negative by winding, so the sign is dropped at
    // the end. An empty outline skips the loop and gives 0.
    float twice = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        // The modulo joins the last point to the first; without it the closing edge would be
        // missing from the sum.
        const auto& b = outline[(i + 1) % outline.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5f;
}

// Whether a point lies in the fan of triangles around the outline's first point.
bool InFan(const std::vector<FillPoint>& outline, glm::vec2 p) {
    auto cross = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    // Writing i + 1 < size, not i < size - 1, keeps an empty outline from wrapping round to a huge
    // unsigned bound. Fewer than three points make no triangle and contain nothing.
    for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
        const float d1 = cross(outline[0], outline[i], p);
        const float d2 = cross(outline[i], outline[i + 1], p);
        const float d3 = cross(outline[i + 1], outline[0], p);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        // Mixed signs put the point outside this triangle. Accepting all-negative as well as
        // all-positive makes the test independent of winding, and a zero, a point on an edge,
        // counts as inside.
        if (!(negative && positive))
            return true;
    }
    return false;
}

TEST(FillGeometry, RadialQuarterFromTheTopClockwiseCoversTheTopRightQuadrant) {
    const auto outline = RadialFillOutline(RadialOrigin::Top, true, 0.25f);
    EXPECT_NEAR(Area(outline), 0.25f, 1e-5f);
    EXPECT_TRUE(InFan(outline, {0.75f, 0.75f}));
    EXPECT_FALSE(InFan(outline, {0.25f, 0.75f}));
    EXPECT_FALSE(InFan(outline, {0.75f, 0.25f}));
    EXPECT_FALSE(InFan(outline, {0.25f, 0.25f}));
}

struct RadialCase {
    RadialOrigin origin;
    bool clockwise;
    glm::vec2 coveredQuadrant; // centre of the quadrant that a quarter fill covers
};

TEST(FillGeometry, RadialQuarterCoversTheQuadrantNextToItsOrigin) {
    const RadialCase cases[] = {
        {RadialOrigin::Top, false, {0.25f, 0.75f}},    {RadialOrigin::Bottom, true, {0.25f, 0.25f}},
        {RadialOrigin::Bottom, false, {0.75f, 0.25f}}, {RadialOrigin::Right, true, {0.75f, 0.25f}},
        {RadialOrigin::Left, true, {0.25f, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "origin " << static_cast<int>(c.origin) << " clockwise " << c.clockwise);
        const auto outline = RadialFillOutline(c.origin, c.clockwise, 0.25f);
        EXPECT_NEAR(Area(outline), 0.25f, 1e-5f);
        EXPECT_TRUE(InFan(outline, c.coveredQuadrant));
        // Subtracting from one mirrors the point through the centre, so (0.25, 0.75) becomes
        // (0.75, 0.25), the diagonally opposite quadrant.
        EXPECT_FALSE(InFan(outline, glm::vec2(1.0f) - c.coveredQuadrant));
    }
}

TEST(FillGeometry, RadialAreaGrowsWithTheAmount) {
    EXPECT_TRUE(RadialFillOutline(RadialOrigin::Top, true, 0.0f).empty());
    EXPECT_NEAR(Area(RadialFillOutline(RadialOrigin::Top, true, 0.125f)), 0.125f, 1e-5f);
    EXPECT_NEAR(Area(RadialFillOutline(RadialOrigin::Top, true, 0.5f)), 0.5f, 1e-5f);
    EXPECT_NEAR(Area(RadialFillOutline(RadialOrigin::Bottom, false, 0.75f)), 0.75f, 1e-5f);
    // Amounts above one are held at the full square: 1.5 still gives an area of 1.
    EXPECT_NEAR(Area(RadialFillOutline(RadialOrigin::Left, true, 1.5f)), 1.0f, 1e-5f);
    const auto threeQuarters = RadialFillOutline(RadialOrigin::Top, true, 0.75f);
    EXPECT_FALSE(InFan(threeQuarters, {0.25f, 0.75f})); // the last quadrant stays empty
    EXPECT_TRUE(InFan(threeQuarters, {0.25f, 0.25f}));
}

TEST(FillGeometry, LinearFillCutsFromTheFarSide) {
    EXPECT_TRUE(LinearFillOutline(FillMethod::Horizontal, 0, 0.0f).empty());
    // Origin 0 fills from the left, so 0.3 covers x from 0 to 0.3: 0.1 is inside and 0.5 is not.
    // Origin 1 mirrors this from the right.
    const auto left = LinearFillOutline(FillMethod::Horizontal, 0, 0.3f);
    EXPECT_NEAR(Area(left), 0.3f, 1e-5f);
    EXPECT_TRUE(InFan(left, {0.1f, 0.5f}));
    EXPECT_FALSE(InFan(left, {0.5f, 0.5f}));
    const auto right = LinearFillOutline(FillMethod::Horizontal, 1, 0.3f);
    EXPECT_TRUE(InFan(right, {0.9f, 0.5f}));
    EXPECT_FALSE(InFan(right, {0.5f, 0.5f}));
    const auto top = LinearFillOutline(FillMethod::Vertical, 1, 0.5f);
    EXPECT_TRUE(InFan(top, {0.5f, 0.9f}));
    EXPECT_FALSE(InFan(top, {0.5f, 0.1f}));
    EXPECT_NEAR(Area(LinearFillOutline(FillMethod::Horizontal, 0, 2.0f)), 1.0f, 1e-5f);
}

} // namespace
