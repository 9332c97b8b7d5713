/*
 * Tests small helpers for lists: a dependency sort, a random shuffle, Last and Yield. The sort
 * cases describe dependencies as a map from an item to the items it needs, which the local Sort
 * turns into the callback the helper asks for. Shuffling is checked by its statistics and by its
 * contents, since no single order can be expected.
 */
#include "core/utility/ExtensionMethods.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Velmora {
namespace {

using Graph = std::map<std::string, std::vector<std::string>>;

std::vector<std::string> Sort(const std::vector<std::string>& source, const Graph& graph, bool throwOnCycle) {
    return ExtensionMethods::TopologicalSort(
        source,
        [&](const std::string& item) {
            // An item without an entry simply has no dependencies, so the graphs need to list only
            // items that have some.
            const auto found = graph.find(item);
            return found != graph.end() ? found->second : std::vector<std::string>{};
        },
        throwOnCycle);
}

TEST(TopologicalSortTest, DependenciesComeFirstAndListOrderIsKeptOtherwise) {
    struct Case {
        const char* name;
        std::vector<std::string> source;
        Graph graph;
        std::vector<std::string> expected;
    };
    // In the third case P is placed first, then Q pulls R forward, then D follows. When the list
    // reaches R it is already placed and isn't repeated.
    const Case cases[] = {
        {"chain listed backwards", {"C", "B", "A"}, {{"B", {"A"}}, {"C", {"B"}}}, {"A", "B", "C"}},
        {"independent items keep their order", {"X", "A", "M"}, {}, {"X", "A", "M"}},
        {"an item moves only as far as its dependency",
         {"P", "Q", "D", "R"},
         {{"Q", {"R"}}},
         {"P", "R", "Q", "D"}},
        {"dependencies in the order given", {"S"}, {{"S", {"B", "A"}}}, {"B", "A", "S"}},
        {"a dependency that is not listed is still placed", {"A"}, {{"A", {"Z"}}}, {"Z", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sort(c.source, c.graph, true), c.expected);
    }
}

TEST(TopologicalSortTest, ACycleNamesTheItemReachedTwiceOrIsBrokenSilently) {
    // Starting at A, the sort goes to B and from there back to A, which is not finished yet. That
    // is why the error names A and not B.
    const Graph cycle{{"A", {"B"}}, {"B", {"A"}}};
    try {
        (void)Sort({"A", "B"}, cycle, true);
        FAIL() << "no error";
    } catch (const InvalidOperationException& error) {
        EXPECT_EQ(error.Message(), "Cyclic dependency found on item 'A'");
    }
    // Without throwing, both are placed: the one reached second first.
    EXPECT_EQ(Sort({"A", "B"}, cycle, false), (std::vector<std::string>{"B", "A"}));
}

TEST(ExtensionMethodsTest, ShuffleDrawsEachArrangementOfTwoAndLeavesOneAlone) {
    // A fixed seed makes each run of the test draw the same numbers, so the statistical bounds
    // can't fail now and then.
    Runtime::Random random(7);
    int swapped = 0;
    const int runs = 2000;
    for (int i = 0; i < runs; ++i) {
        std::vector<int> two{1, 2};
        ExtensionMethods::Shuffle(two, random);
        // Adds 1 when the pair came out reversed.
        swapped += two.front() == 2;
    }
    // Of 2000 runs, more than 800 and fewer than 1200 must be swapped, a wide band around the even
    // share of 1000.
    EXPECT_GT(swapped, runs * 4 / 10);
    EXPECT_LT(swapped, runs * 6 / 10);
    std::vector<int> one{5};
    ExtensionMethods::Shuffle(one, random);
    EXPECT_EQ(one, std::vector<int>{5});
    std::vector<int> many{1, 2, 3, 4, 5, 6};
    ExtensionMethods::Shuffle(many, random);
    // Sorting removes the random order, so the comparison shows that no element was lost or
    // doubled.
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(ExtensionMethodsTest, LastAndYield) {
    EXPECT_EQ(ExtensionMethods::Last(std::vector<int>{1, 2, 3}), 3);
    // An empty list gives the type's default value instead of an error, so the result 0 can't be
    // told from a real last element of 0.
    EXPECT_EQ(ExtensionMethods::Last(std::vector<int>{}), 0);
    // The element type has to be spelled out, because nullptr gives nothing to deduce it from.
    EXPECT_EQ(ExtensionMethods::Last<std::string>(nullptr), "");
    EXPECT_EQ(ExtensionMethods::Yield(std::string("x")), std::vector<std::string>{"x"});
}

} // namespace
} // namespace Velmora
