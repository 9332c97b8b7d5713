/*
 * Feeds raw header lines one at a time, as a transfer delivers them, and checks the status, reason
 * and headers that the parser holds afterwards. A separate check covers which header names and
 * values may be sent.
 */
#include "runtime/net/HttpHeaderParser.h"

#include <gtest/gtest.h>

namespace {

using Runtime::Net::HttpHeaderParser;

HttpHeaderParser Parse(std::initializer_list<std::string_view> lines) {
    HttpHeaderParser parser;
    for (auto line : lines)
        parser.Feed(line);
    return parser;
}

TEST(HttpHeaderParserTest, ReadsStatusReasonAndHeaders) {
    const auto parser = Parse({"HTTP/1.1 404 Not Found\r\n", "Content-Type:  text/plain \r\n",
                               "X-Folded: one\r\n", "\t two\r\n", "junk line\r\n", "\r\n"});
    EXPECT_EQ(parser.Status(), 404);
    EXPECT_EQ(parser.Reason(), "Not Found");
    // Five lines after the status leave two headers: the tab line continues X-Folded, joined by
    // one space, and the line without a colon is dropped.
    ASSERT_EQ(parser.Headers().size(), 2u);
    EXPECT_EQ(parser.Headers()[0].value, "text/plain");
    EXPECT_EQ(parser.Headers()[1].value, "one two");
}

TEST(HttpHeaderParserTest, KeepsOnlyTheLastAnswerBlock) {
    // A new status line clears what the redirect left behind, so Location is gone.
    const auto parser = Parse(
        {"HTTP/1.1 301 Moved Permanently\r\n", "Location: /b\r\n", "\r\n", "HTTP/2 200\r\n", "ETag: x\r\n"});
    EXPECT_EQ(parser.Status(), 200);
    EXPECT_EQ(parser.Reason(), "");
    ASSERT_EQ(parser.Headers().size(), 1u);
    EXPECT_EQ(parser.Headers()[0].name, "ETag");
}

TEST(HttpHeaderParserTest, IgnoresMalformedStatusLines) {
    for (auto line : {"HTTP/1.1\r\n", "HTTP/1.1 2x0 OK\r\n", "HTTP/1.1 99 Low\r\n", "HTTP/1.1 20\r\n"}) {
        SCOPED_TRACE(line);
        const auto parser = Parse({line, "A: b\r\n"});
        // After a bad status line the status stays 0, and the header that follows is ignored as
        // well.
        EXPECT_EQ(parser.Status(), 0);
        EXPECT_TRUE(parser.Headers().empty());
    }
}

TEST(HttpHeaderParserTest, ValidatesNamesAndValues) {
    EXPECT_TRUE(Runtime::Net::IsValidHeader("X-Token_1", "any text, even: colons"));
    EXPECT_TRUE(Runtime::Net::IsValidHeader("Empty", ""));
    for (auto [name, value] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"", "v"},
             {"A B", "v"},
             {"A:", "v"},
             {"A", "x\r\ny"},
             {"A", "x\ny"},
             {"A", std::string_view("x\0y", 3)}})
        EXPECT_FALSE(Runtime::Net::IsValidHeader(name, value)) << name << "=" << value;
}

} // namespace
