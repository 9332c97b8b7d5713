/*
 * Checks how an HTTP status is reduced to one of the downloader's own codes, and which of those
 * codes have a message text.
 */
#include "core/web/FileDownloaderStatusCode.h"

#include <gtest/gtest.h>

namespace {

using Velmora::Web::FileDownloaderStatusCode;

TEST(FileDownloaderStatusCodeTest, MapsHttpStatusRanges) {
    // The pairs sit on the edges of the ranges: 200 to 299 gives 0 and 500 to 599 gives 500.
    // Everything else tried gives 400, including values that are no HTTP status, such as 600 and
    // -1.
    const std::pair<int, int> cases[] = {{0, 400},   {100, 400}, {199, 400}, {200, 0},   {204, 0},
                                         {299, 0},   {300, 400}, {304, 400}, {404, 400}, {499, 400},
                                         {500, 500}, {503, 500}, {599, 500}, {600, 400}, {-1, 400}};
    for (const auto& [http, expected] : cases)
        EXPECT_EQ(FileDownloaderStatusCode::AnalyzeHttpStatusCode(http), expected) << http;
}

TEST(FileDownloaderStatusCodeTest, GivesTheListedTextsAndNoneElse) {
    EXPECT_EQ(FileDownloaderStatusCode::GetMessage(0), "File has been successfully downloaded.");
    EXPECT_EQ(FileDownloaderStatusCode::GetMessage(2), "Request timed out.");
    EXPECT_EQ(FileDownloaderStatusCode::GetMessage(102),
              "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file "
              "overwrites");
    EXPECT_EQ(FileDownloaderStatusCode::GetMessage(401), "Web request has been cancelled.");
    EXPECT_EQ(FileDownloaderStatusCode::GetMessage(500), "Unknown server error.");
    for (int listed : {0, 1, 2, 100, 101, 102, 400, 401, 500})
        EXPECT_TRUE(FileDownloaderStatusCode::GetMessage(listed).has_value()) << listed;
    // Neighbours of the listed codes. An unlisted code gives an empty optional and no fallback
    // text, so callers have to handle the missing case.
    for (int other : {3, 99, 103, 402, 501, -1})
        EXPECT_FALSE(FileDownloaderStatusCode::GetMessage(other).has_value()) << other;
}

} // namespace
