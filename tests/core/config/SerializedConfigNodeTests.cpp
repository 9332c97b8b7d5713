/*
 * Checks how a config node holds its generic data in two forms: the stored JSON text and the tree
 * read from it. Lookups take paths split by slashes and walk the tree, while the text follows
 * changes of the tree only after the node has been marked dirty and then updated or serialized.
 */
#include "core/config/SerializedConfigNode.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Velmora::Config {
namespace {

struct Notes final : SerializedConfigNode {
    [[nodiscard]] std::string Key() const override { return "notes"; }
};

TEST(SerializedConfigNodeTest, GenericDataIsReadOnFirstUseAndWrittenBackWhenDirty) {
    Notes node;
    const std::string stored = R"({"a":{"b":{"core_InstanceValue":"1"}}})";
    node.serializedGenericData = stored;
    ASSERT_TRUE(node.GetGenericData("a/b"));
    EXPECT_EQ(node.GetGenericData("a/b")->GetProperty("core_InstanceValue")->Value(), "1");
    EXPECT_EQ(node.GetGenericData("a/missing"), nullptr);
    EXPECT_EQ(node.GetGenericData("a/b/core_InstanceValue"), nullptr); // a value is no tree
    EXPECT_EQ(node.GetGenericData(""), node.GenericData());

    const auto created = node.GetOrCreateGenericData("x/y");
    ASSERT_TRUE(created);
    EXPECT_EQ(node.GetGenericData("x/y"), created);
    created->AddProperty("v", "2");
    node.UpdateIfDirty(); // not marked: the text stays
    EXPECT_EQ(node.serializedGenericData, stored);

    // The "v" added under x/y reaches the text only through this mark. Serializing then writes the
    // whole tree, old branch included, and clears the flag.
    node.MarkDirty();
    EXPECT_TRUE(node.isDirty);
    EXPECT_FALSE(node.isUpToDateWithConfig);
    node.OnWillSerialize();
    EXPECT_FALSE(node.isDirty);
    EXPECT_EQ(node.serializedGenericData, R"({"a":{"b":{"core_InstanceValue":"1"}},"x":{"y":{"v":"2"}}})");
}

TEST(SerializedConfigNodeTest, TextThatDoesNotParseIsReportedAndKeptUntilTheDataChanges) {
    Notes node;
    node.serializedGenericData = R"({"a":1 "b":2})";
    Testing::LogCapture log;
    EXPECT_EQ(node.GetGenericData("a"), nullptr);
    EXPECT_TRUE(log.Contains("Could not read the generic data of the node notes"));
    // A failed read does not mark the node dirty, so the update must leave the broken text exactly
    // as it was.
    node.UpdateIfDirty();
    EXPECT_EQ(node.serializedGenericData, R"({"a":1 "b":2})");
}

} // namespace
} // namespace Velmora::Config
