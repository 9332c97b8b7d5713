/*
 * Checks that several spellings of one moment parse to the same Unix seconds, and that writing
 * gives one fixed form.
 */
#include "runtime/net/HttpDate.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpDateTest, ReadsTheFormsHttpUses) {
    // The second form has a two-digit year, 94, which must be read as 1994.
    for (auto text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                      "Sun Nov  6 08:49:37 1994", "19941106 08:49:37 GMT"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Runtime::Net::ParseHttpDate(text), 784111777);
    }
    EXPECT_EQ(Runtime::Net::ParseHttpDate("not a date"), std::nullopt);
}

TEST(HttpDateTest, WritesRfc1123) {
    EXPECT_EQ(Runtime::Net::FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(Runtime::Net::FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

} // namespace
