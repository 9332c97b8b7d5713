/*
 * Checks the build description as a node filled directly, as a node parsed from text, and through
 * the static BuildInfo accessors over a config document. The accessors share one node for the
 * whole process, so the fixture resets it around each test. A test puts its document in place
 * before the first accessor call, which then takes the node from the document or, if it is absent,
 * fills it from BuildDefines and writes it back.
 */
#include "core/buildinfo/BuildDefines.h"
#include "core/buildinfo/BuildInfo.h"
#include "core/json/JsonParser.h"
#include "tests/support/ConfigDocument.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Velmora {
namespace {

// Uses EXPECT because ASSERT needs a function that returns void. Parts that form no valid date
// mark the test as failed, and it still goes on with the value.
[[nodiscard]] DateTime At(int year, int month, int day, int hour, int minute, int second) {
    DateTime value;
    EXPECT_TRUE(DateTime::FromParts(year, month, day, hour, minute, second, 0, value));
    return value;
}

class BuildInfoTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a node cached by an earlier test out of this one, and this
    // one's out of the next.
    BuildInfoTest() { BuildInfo::Reset(); }
    ~BuildInfoTest() override { BuildInfo::Reset(); }
};

TEST_F(BuildInfoTest, UpdateBuildInfoFillsTheNodeTheWayTheToolingWritesIt) {
    BuildInfoConfigNode node;
    // The date argument goes into the info string as it is given, while the time argument becomes
    // month-first text: 2 January 2024 turns into 01/02/2024.
    node.UpdateBuildInfo("Game", "1.2", 34, "2024-01-02", At(2024, 1, 2, 13, 45, 6));
    EXPECT_EQ(node.InfoString(), "Game (1.2 build:34 (2024-01-02))");
    EXPECT_EQ(node.version, "1.2");
    EXPECT_EQ(node.build, 34);
    EXPECT_EQ(node.dateTimeText, "01/02/2024 13:45:06");
    EXPECT_EQ(node.DateTime(), DateTime{}); // computed only by Init
    // Init parses dateTimeText back, so the written form has to keep the time down to the second.
    node.Init();
    EXPECT_EQ(node.DateTime(), At(2024, 1, 2, 13, 45, 6));
}

TEST_F(BuildInfoTest, InitParsesTheTextInTheInvariantCulture) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    // The month comes first in the slash form: "1/2/2024" is 2 January, and "31/12/1999" fails
    // because there is no month 31. Text that does not parse gives the default DateTime and no
    // exception.
    const Case cases[] = {
        {"12/31/1999 23:59:59", At(1999, 12, 31, 23, 59, 59)},
        {"1/2/2024 3:04:05", At(2024, 1, 2, 3, 4, 5)},
        {"2024-01-02T03:04:05", At(2024, 1, 2, 3, 4, 5)},
        {"", DateTime{}},
        {"31/12/1999 00:00:00", DateTime{}},
        {"yesterday", DateTime{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BuildInfoConfigNode node;
        node.dateTimeText = c.text;
        node.Init();
        EXPECT_EQ(node.DateTime(), c.expected);
    }
}

TEST_F(BuildInfoTest, WithoutTheKeyTheNodeHasItsClassDefaults) {
    const Testing::ConfigDocument document("{}");
    const Testing::LogCapture log;
    const auto node =
        document.Config().GetDeserializedPropertyTree<BuildInfoConfigNode>(BuildInfoConfigNode::ConfigKey);
    ASSERT_NE(node, nullptr);
    // Running Init on a node made of defaults must leave the time at its default too.
    node->Init();
    EXPECT_EQ(node->InfoString(), "N/A");
    EXPECT_EQ(node->version, "");
    EXPECT_EQ(node->build, 0);
    EXPECT_EQ(node->DateTime(), DateTime{});
    EXPECT_EQ(log.Count("Could not find property tree data under BuildInfo. Defaulting values!"), 1u);
}

TEST_F(BuildInfoTest, TheDocumentsNodeIsReadOncePatchedInPlaceAndKeepsItsDateTime) {
    const Testing::ConfigDocument document(R"json({"BuildInfo": {
        "infoString": "Rovanto (2.0 build:7 (2024-05-06))", "version": "2.0", "build": 7,
        "dateTimeText": "05/06/2024 07:08:09"}})json");
    // The first access fixes which node is served, so the patch below has to reach this same
    // object.
    const auto& node = BuildInfo::ConfigNode();
    EXPECT_EQ(BuildInfo::InfoString(), "Rovanto (2.0 build:7 (2024-05-06))");
    EXPECT_EQ(BuildInfo::BuildVersion(), "2.0");
    EXPECT_EQ(BuildInfo::BuildNumber(), 7);
    EXPECT_EQ(BuildInfo::BuildDateTime(), At(2024, 5, 6, 7, 8, 9));

    // The patch names two keys. The version changes in the cached node, but the time was computed
    // before and is not parsed again, so it stays at 6 May 2024.
    document.Config().Update(*Serialization::Json::JsonParser::ParseJsonToPropertyTree(
        R"({"BuildInfo": {"version": "2.1", "dateTimeText": "01/01/2030 00:00:00"}})"));
    EXPECT_EQ(BuildInfo::ConfigNode(), node);
    EXPECT_EQ(BuildInfo::BuildVersion(), "2.1");
    EXPECT_EQ(BuildInfo::BuildDateTime(), At(2024, 5, 6, 7, 8, 9));
}

TEST_F(BuildInfoTest, ADocumentWithoutTheNodeGetsThisBuildsValues) {
    const Testing::ConfigDocument document("{}");
    // The expected values come from the generated constants because they differ from build to
    // build.
    const std::string version = BuildDefines::Version;
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(BuildInfo::BuildVersion(), version);
    EXPECT_EQ(BuildInfo::BuildNumber(), BuildDefines::Number);
    EXPECT_GE(BuildInfo::BuildNumber(), 0);
    EXPECT_EQ(BuildInfo::InfoString(), std::string(BuildDefines::ProductName) + " (" + version +
                                           " build:" + std::to_string(BuildDefines::Number) + " (" +
                                           BuildDefines::Date + "))");
    // The build time, to the second, and its date is the generated date.
    const DateTime::Parts parts = BuildInfo::BuildDateTime().ToParts();
    // The exact build time is not known here, so only a lower bound and the day are checked.
    EXPECT_GT(BuildInfo::BuildDateTime(), At(2000, 1, 1, 0, 0, 0));
    // The padded date takes 10 characters and a terminator; snprintf would cut a longer text to
    // the buffer size.
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    EXPECT_EQ(std::string(date), BuildDefines::Date);
    // Written into the document, as the tooling would have done.
    EXPECT_TRUE(document.Config().ContainsPropertyTreeKey(BuildInfoConfigNode::ConfigKey));
    // The slash in the path steps from the node into its field.
    EXPECT_EQ(document.Config().GetProperty("BuildInfo/version")->Value(), version);
}

} // namespace
} // namespace Velmora
