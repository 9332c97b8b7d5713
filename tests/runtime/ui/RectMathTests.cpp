/*
 * Checks the rectangle arithmetic beneath the interface: placing a child in its parent, hit
 * testing through a matrix, scaling to a reference resolution and fitting to a safe area.
 * Coordinates have y upwards, and a rectangle is a minimum and a maximum corner. Expected values
 * are worked out by hand, and computed ones are mostly compared with a small tolerance.
 */
#include "runtime/ui/RectMath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Runtime::UI;

// The layout lists anchor minimum, anchor maximum, pivot, anchored position and size delta, in
// that order. The position expected is that of the child's pivot, not of its corner.
struct PlaceCase {
    std::string name;
    RectLayout layout;
    glm::vec2 position;
    glm::vec2 size;
};

// The parent is 400 x 200 with its pivot in the middle, so its local rectangle is (-200,-100)..(200,100).
TEST(RectMath, PlacesRectanglesByAnchorsPivotAndSizeDelta) {
    const Rect parent{{-200.0f, -100.0f}, {200.0f, 100.0f}};
    const PlaceCase cases[] = {
        {"centred fixed size",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}},
         {0, 0},
         {100, 50}},
        {"top-left corner, pivot top-left",
         {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}},
         {-190, 80},
         {100, 50}},
        {"bottom-right, pivot centre",
         {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-50, 25}, {100, 50}},
         {150, -75},
         {100, 50}},
        {"full stretch with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {0, 0}, {380, 160}},
        {"stretch with pivot at the left",
         {{0, 0}, {1, 1}, {0, 0.5f}, {5, 0}, {0, 0}},
         {-195, 0},
         {400, 200}},
        {"horizontal band at the top", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}}, {0, 100}, {400, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Size is the anchor span plus the size delta: full stretch with margins gives 400 - 20 by
        // 200 - 40. The position starts from the anchors, so the top-left case is (-200, 100) +
        // (10, -20) = (-190, 80). When stretched, the pivot picks the point between the anchors:
        // pivot x 0 gives -200 + 5 = -195.
        const auto placement = Place(parent, c.layout);
        EXPECT_NEAR(placement.localPosition.x, c.position.x, 1e-4f);
        EXPECT_NEAR(placement.localPosition.y, c.position.y, 1e-4f);
        EXPECT_NEAR(placement.size.x, c.size.x, 1e-4f);
        EXPECT_NEAR(placement.size.y, c.size.y, 1e-4f);
    }
}

TEST(RectMath, LocalRectanglePutsThePivotAtTheOrigin) {
    EXPECT_EQ(LocalRect({100, 50}, {0.5f, 0.5f}), (Rect{{-50, -25}, {50, 25}}));
    // The minimum corner is minus pivot times size, so a top-left pivot puts the whole rectangle
    // below the origin.
    EXPECT_EQ(LocalRect({100, 50}, {0, 1}), (Rect{{0, -50}, {100, 0}}));
}

TEST(RectMath, ContainsFollowsRotationAndScale) {
    const Rect local{{-50, -10}, {50, 10}}; // a long thin bar
    // After a quarter turn about (200, 200) the bar spans x 190 to 210 and y 150 to 250.
    const auto turned = LocalMatrix({200, 200}, 90.0f, {1, 1});
    EXPECT_TRUE(ContainsWorldPoint(turned, local, {200, 240}));  // along the turned bar
    EXPECT_FALSE(ContainsWorldPoint(turned, local, {240, 200})); // where the unturned bar would be
    const auto doubled = LocalMatrix({0, 0}, 0.0f, {2, 2});
    EXPECT_TRUE(ContainsWorldPoint(doubled, local, {90, 15}));
    EXPECT_FALSE(ContainsWorldPoint(doubled, local, {110, 0}));
    // A zero x scale flattens the bar and leaves a matrix without an inverse, so even its centre
    // must not count as hit.
    EXPECT_FALSE(ContainsWorldPoint(LocalMatrix({0, 0}, 0.0f, {0, 1}), local, {0, 0}));
}

struct ScaleCase {
    glm::vec2 screen;
    float match;
    float factor;
};

TEST(RectMath, ReferenceScaleBlendsWidthAndHeightLogarithmically) {
    const glm::vec2 reference{1080, 1920};
    const ScaleCase cases[] = {
        {{1080, 1920}, 0.0f, 1.0f},     {{540, 960}, 0.5f, 0.5f},       {{1080, 2400}, 0.0f, 1.0f},
        {{1080, 2400}, 1.0f, 1.25f},    {{2160, 1920}, 0.5f, 1.41421f}, {{720, 1280}, 1.0f, 0.666667f},
        {{1440, 1920}, 0.0f, 1.33333f},
    };
    // Match 0 takes the width ratio and match 1 the height ratio. Between them the logarithms are
    // blended: ratios 2 and 1 at 0.5 give the square root of 2, not 1.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        EXPECT_NEAR(ReferenceScaleFactor(c.screen, reference, c.match), c.factor, 1e-4f);
    }
    // A screen without size has no usable logarithm, so the factor has to fall back to exactly 1.
    EXPECT_EQ(ReferenceScaleFactor({0, 0}, reference, 0.5f), 1.0f);
}

TEST(RectMath, SafeAreaAnchorsFitThePanelToTheSafeArea) {
    const glm::vec2 screen{1000, 2000};
    const Rect safe{{0, 100}, {1000, 1900}};
    const auto both = SafeAreaAnchors(safe, screen, true, true);
    EXPECT_FLOAT_EQ(both.anchorMin.y, 0.05f);
    EXPECT_FLOAT_EQ(both.anchorMax.y, 0.95f);
    EXPECT_FLOAT_EQ(both.anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(both.anchorMax.x, 1.0f);
    // With the y flag off, the vertical anchors stay at 0 and 1 although the safe area is inset by
    // 100 at both ends.
    const auto onlyX = SafeAreaAnchors(Rect{{50, 100}, {950, 1900}}, screen, true, false);
    EXPECT_FLOAT_EQ(onlyX.anchorMin.x, 0.05f);
    EXPECT_FLOAT_EQ(onlyX.anchorMin.y, 0.0f);
    EXPECT_FLOAT_EQ(onlyX.anchorMax.y, 1.0f);
}

} // namespace
