/*
 * Checks text identifiers that count up like numbers, each position running through digits,
 * capitals and small letters before it carries left. A table fixes single steps; the plain tests
 * cover the length limit and requests for a given length.
 */
#include "core/utility/SimpleGuid.h"

#include "core/diagnostics/CoreException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Velmora::SimpleGuid;

struct Successor {
    const char* previous;
    int maxLength;
    const char* next;
};

class Successors : public ::testing::TestWithParam<Successor> {};

TEST_P(Successors, CountInTheAlphabetsOrder) {
    EXPECT_EQ(SimpleGuid::NextGuid(GetParam().previous, GetParam().maxLength), GetParam().next);
}

// Azz turns both z to 0 and carries into A, giving B00. All z grows by one 0 instead, which a
// limit of -1 or 3 allows for zz.
INSTANTIATE_TEST_SUITE_P(Table, Successors,
                         ::testing::Values(Successor{"", -1, "0"}, Successor{"08", -1, "09"},
                                           Successor{"09", -1, "0A"}, Successor{"0Z", -1, "0a"},
                                           Successor{"0z", -1, "10"}, Successor{"z", -1, "00"},
                                           Successor{"zz", -1, "000"}, Successor{"zz", 3, "000"},
                                           Successor{"Azz", 3, "B00"}));

TEST(SimpleGuid, TheLastOfALimitedLengthHasNoSuccessor) {
    try {
        (void)SimpleGuid::NextGuid("zz", 2);
        FAIL();
    } catch (const Velmora::CoreException& e) {
        EXPECT_STREQ(e.what(), "Unable to create next guid within provided length.");
    }
}

TEST(SimpleGuid, FirstRandomAndOfLength) {
    EXPECT_EQ(SimpleGuid::FirstGuid(3), "000");
    // A shorter text is not padded: counting starts again at all zeros of the wanted length.
    EXPECT_EQ(SimpleGuid::NextGuidOfLength("0A", 4), "0000");
    EXPECT_EQ(SimpleGuid::NextGuidOfLength("", 2), "00");
    EXPECT_EQ(SimpleGuid::NextGuidOfLength("0A", 2), "0B");
    const std::string random = SimpleGuid::NewGuid(16);
    EXPECT_EQ(random.size(), 16U);
    EXPECT_EQ(random.find_first_not_of(SimpleGuid::Chars), std::string::npos);
}

} // namespace
