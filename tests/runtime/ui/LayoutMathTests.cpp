/*
 * Checks how children are placed along a row and across it, with expected cells worked out by hand
 * as a start position and a size. Along the main axis, the space left after padding, gaps and
 * sizes either shifts the block or is shared among the children.
 */
#include "runtime/ui/LayoutMath.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Runtime::UI {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in LayoutCell's own
// namespace.
void PrintTo(const LayoutCell& cell, std::ostream* out) {
    *out << "{" << cell.position << ", " << cell.size << "}";
}
} // namespace Runtime::UI

namespace {

using namespace Runtime::UI;

// Three children of 50, 30 and 20 with 5 between them take 110 of a 200 row.
TEST(LayoutMath, MainAxisCases) {
    const std::vector<float> sizes{50, 30, 20};
    const struct {
        std::string name;
        AxisSettings axis;
        std::vector<LayoutCell> cells;
    } cases[] = {
        {"packed at the start with padding", {10, 0, 0.0f, false, false}, {{10, 50}, {65, 30}, {100, 20}}},
        {"centred block", {0, 0, 0.5f, false, false}, {{45, 50}, {100, 30}, {135, 20}}},
        {"at the end", {0, 10, 1.0f, false, false}, {{80, 50}, {135, 30}, {170, 20}}},
        {"expanded sizes", {0, 0, 0.0f, true, true}, {{0, 80}, {85, 60}, {150, 50}}},
        {"expanded cells, centred children", {0, 0, 0.5f, false, true}, {{15, 50}, {100, 30}, {165, 20}}},
    };
    // The free space is 200 - 110 = 90. Centring starts the block at 45; expanding gives each
    // child 30, so 50 becomes 80 and the next starts at 85. Expanded cells with unexpanded
    // children put half of that 30 before each child, hence 15.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayOutMainAxis(200.0f, 5.0f, sizes, c.axis), c.cells);
    }
}

TEST(LayoutMath, CrossAxisAlignsOrStretches) {
    // Padding leaves 90 of 100. A child of 40 has 50 to spare, so centring gives 5 + 25 = 30 and
    // end alignment 5 + 50 = 55.
    EXPECT_EQ(LayOutCrossAxis(100.0f, 40.0f, {5, 5, 0.5f, false, false}), (LayoutCell{30, 40}));
    EXPECT_EQ(LayOutCrossAxis(100.0f, 40.0f, {5, 5, 1.0f, false, false}), (LayoutCell{55, 40}));
    EXPECT_EQ(LayOutCrossAxis(100.0f, 40.0f, {5, 5, 0.0f, true, true}), (LayoutCell{5, 90}));
}

TEST(LayoutMath, OverfullRowKeepsSizesAndRunsPastTheEnd) {
    const std::vector<float> sizes{80, 80, 80};
    // The children need 240 of 200. Plain centring would start at -20, but the first has to stay
    // at 0.
    const auto cells = LayOutMainAxis(200.0f, 0.0f, sizes, {0, 0, 0.5f, false, false});
    EXPECT_EQ(cells.front(), (LayoutCell{0, 80}));
    EXPECT_EQ(cells.back(), (LayoutCell{160, 80}));
}

} // namespace
