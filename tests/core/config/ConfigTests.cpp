/*
 * Exercises Config as the layer that turns property trees into typed nodes and keeps nodes already
 * handed out in step with later patches. The fixture registers the test classes in its own
 * TypeRegistry, Document builds a Config over that registry, and Patch merges more JSON into it.
 * Tests then ask for nodes by key and compare identity, field values, notices and log lines.
 * Conversion relies on the registered fields, so a member left out of the registration takes no
 * part in it.
 */
#include "core/config/Config.h"
#include "core/config/ConfigNode.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/json/JsonParser.h"
#include "core/reflection/CoreTypes.h"
#include "core/utility/CryptographyUtility.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace Velmora::Config {
namespace {

using Serialization::Json::JsonParser;

// SampleNode holds this both by value and by pointer, so conversion meets a nested object that
// already exists and one that starts as null.
struct Inner {
    std::int32_t level = 1;
    std::string label = "inner";
};

class SampleNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "sample";
    // Starting values other than zero and empty let a test tell a field that was skipped from one
    // that was cleared.
    std::int32_t count = 3;
    std::string name = "default";
    std::vector<std::int32_t> values;
    std::map<std::string, std::int32_t> limits;
    // With integer keys, two different JSON keys can turn into the same entry.
    std::map<std::int32_t, std::int32_t> slots;
    std::shared_ptr<Inner> extra;
    Inner inner;
    // Not registered as a field, so only the hook below changes it.
    int contentUpdates = 0;

    [[nodiscard]] std::string Key() const override { return ConfigKey; }

protected:
    void OnContentExternallyUpdated() override { ++contentUpdates; }
};

// Has a name field like SampleNode, so both classes can be read from the same tree.
class OtherNode : public ConfigNode {
public:
    std::string name = "other";
    [[nodiscard]] std::string Key() const override { return "other"; }
};

// A node whose making fails once, with the error the test sets.
class FailingNode : public ConfigNode {
public:
    // Static because Config creates the node itself, and the test has no instance to set it on.
    static inline std::function<void()> failOnce;
    FailingNode() {
        // Emptied before it is called, so the throw happens once and the node made afterwards as
        // the default can be constructed. If it stayed set, the fallback would fail as well.
        if (auto fail = std::exchange(failOnce, nullptr))
            fail();
    }
    [[nodiscard]] std::string Key() const override { return "failing"; }
};

class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() {
        RegisterCoreTypes(types);
        // The first argument is the name that log messages and core_InstanceType use; the field
        // names are the JSON keys.
        types.Record<Inner>("Tests.Inner", "Tests")
            .Field("level", &Inner::level)
            .Field("label", &Inner::label);
        types.Record<SampleNode>("Tests.SampleNode", "Tests")
            .Base<ConfigNode>()
            .Field("count", &SampleNode::count)
            .Field("name", &SampleNode::name)
            .Field("values", &SampleNode::values)
            .Field("limits", &SampleNode::limits)
            .Field("slots", &SampleNode::slots)
            .Field("extra", &SampleNode::extra)
            .Field("inner", &SampleNode::inner);
        types.Record<OtherNode>("Tests.OtherNode", "Tests")
            .Base<ConfigNode>()
            .Field("name", &OtherNode::name);
        types.Record<FailingNode>("Tests.FailingNode", "Tests").Base<ConfigNode>();
        Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>>{});
    }

    // The parse result is dereferenced without a check, so callers pass well-formed JSON.
    std::shared_ptr<Config> Document(std::string_view json) {
        return std::make_shared<Config>(*JsonParser::ParseJsonToPropertyTree(json), types);
    }
    // Only the keys named in the patch change; the rest of the document stays.
    void Patch(Config& config, std::string_view json) {
        config.Update(*JsonParser::ParseJsonToPropertyTree(json));
    }

    TypeRegistry types;
    Testing::LogCapture log;
};

TEST_F(ConfigTest, NodesAreConvertedOnceAndServedWhileReferenced) {
    auto config = Document(R"({"sample":{"count":7,"name":"n","values":[1,2],"inner":{"level":4}}})");
    const auto first = config->GetDeserializedPropertyTree<SampleNode>("sample");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, 7);
    EXPECT_EQ(first->name, "n");
    EXPECT_EQ(first->values, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(first->inner.level, 4);
    EXPECT_EQ(first->inner.label, "inner"); // missing keys keep the class defaults
    EXPECT_EQ(config->GetDeserializedPropertyTree<SampleNode>("sample"), first);

    // Empties the cache although first is still held, so the next request converts again. Holding
    // first also keeps its address from being reused, which would spoil the comparison.
    config->ClearWeakReferences();
    const auto second = config->GetDeserializedPropertyTree<SampleNode>("sample");
    EXPECT_NE(second, first);
}

TEST_F(ConfigTest, AMissingKeyGivesOneCachedDefaultNodeAndLeavesTheDocumentAlone) {
    auto config = Document(R"({"sample":{}})");
    const auto node = config->GetDeserializedPropertyTree<SampleNode>("absent");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->count, 3);
    // The second request is served from the cache, which is why the message below is counted once.
    EXPECT_EQ(config->GetDeserializedPropertyTree<SampleNode>("absent"), node);
    EXPECT_EQ(log.Count("Could not find property tree data under absent. Defaulting values!"), 1u);
    EXPECT_FALSE(config->ContainsKey("absent"));
}

TEST_F(ConfigTest, ARequestWithAnotherClassIsReportedAndGetsItsOwnNode) {
    auto config = Document(R"({"sample":{"name":"shared"}})");
    // Held through the next request, so the cache still knows the key as a SampleNode when the
    // other class asks for it.
    const auto sample = config->GetDeserializedPropertyTree<SampleNode>("sample");
    const auto other = config->GetDeserializedPropertyTree<OtherNode>("sample");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->name, "shared");
    EXPECT_EQ(
        log.Count("Requested property tree as type 'Tests.OtherNode' is incompatible with instance cache "
                  "(type 'Tests.SampleNode')."),
        1u);
}

TEST_F(ConfigTest, ANodeThatDoesNotConvertIsLoggedAndHasTheClassDefaults) {
    // "1" and "01" are the same key of the dictionary: the reader raises.
    auto config = Document(R"({"sample":{"count":8,"slots":{"1":1,"01":2}}})");
    const auto node = config->GetDeserializedPropertyTree<SampleNode>("sample");
    ASSERT_NE(node, nullptr);
    // The count is 3 although the JSON says 8: one field that fails to convert discards the whole
    // node, not just that field.
    EXPECT_EQ(node->count, 3);
    EXPECT_EQ(log.Count("Json deserialization exception.\nAn item with the same key has already been added."),
              1u);
    // The default node is cached too, so a broken tree is not converted and logged again at every
    // request.
    EXPECT_EQ(config->GetDeserializedPropertyTree<SampleNode>("sample"), node);
}

TEST_F(ConfigTest, AnErrorWhileMakingANodeNamesItsOwnClassAndTheErrorItWrapsAndGivesTheDefaults) {
    struct Case {
        std::function<void()> fail;
        std::string logged;
    };
    // The message holds the key, the class name without its namespace, the text and then the
    // wrapped error. For "disk gone" inside an ArgumentException the last line is "runtime_error:
    // disk gone"; with nothing wrapped it is empty.
    const std::vector<Case> cases = {
        {[] { throw InvalidOperationException("no node today"); },
         "Error while deserializing config for key failing:\nInvalidOperationException\nno node today\n. "
         "Defaulting values"},
        {[] {
             try {
                 throw std::runtime_error("disk gone");
             } catch (...) {
                 // Has to run inside the handler, where the current exception is the one that gets
                 // wrapped. The thrown object is of a library type derived from ArgumentException,
                 // yet the log has to name ArgumentException.
                 std::throw_with_nested(ArgumentException("node file unreadable"));
             }
         },
         "Error while deserializing config for key failing:\nArgumentException\nnode file unreadable\n"
         "runtime_error: disk gone. Defaulting values"},
        {[] { throw std::out_of_range("slot 9"); },
         "Error while deserializing config for key failing:\nout_of_range\nslot 9\n. Defaulting values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        log.Clear();
        // A new Config for each case, since the default node cached by the case before would be
        // served without constructing anything.
        auto config = Document(R"({"sample":{}})");
        FailingNode::failOnce = c.fail;
        EXPECT_NE(config->GetDeserializedPropertyTree<FailingNode>("failing"), nullptr);
        EXPECT_EQ(log.Count(c.logged), 1u);
    }
}

TEST_F(ConfigTest, APatchUpdatesHandedOutNodesInPlaceAndNotifiesThemOnce) {
    auto config = Document(R"({"sample":{"count":1,"name":"a","values":[5],"limits":{"x":1}},"other":{}})");
    const auto node = config->GetDeserializedPropertyTree<SampleNode>("sample");
    int raised = 0;
    // The subscription lasts as long as this variable, so it must live until the last check of
    // raised.
    const ScopedConnection watch = node->UpdatedExternallyEvent.Add([&] { ++raised; });
    int containerNotices = 0;
    const ScopedConnection container = node->ContainerUpdated.Add([&] { ++containerNotices; });

    // The object given for the list addresses single indexes: [5] with 7 at index 2 becomes 5, 0,
    // 7, and index 0 keeps its value. The unknown key is logged and does not stop the other
    // fields.
    Patch(*config, R"({"sample":{"count":9,"values":{"2":7},"limits":{"x":2,"y":3},"extra":{"level":8},)"
                   R"("inner":{"label":"patched"},"unknown":1}})");
    EXPECT_EQ(node->count, 9);
    EXPECT_EQ(node->name, "a");
    EXPECT_EQ(node->values, (std::vector<std::int32_t>{5, 0, 7})); // a list grows to the largest index
    EXPECT_EQ(node->limits, (std::map<std::string, std::int32_t>{{"x", 2}, {"y", 3}}));
    ASSERT_NE(node->extra, nullptr);
    EXPECT_EQ(node->extra->level, 8);
    EXPECT_EQ(node->inner.label, "patched");
    EXPECT_EQ(node->inner.level, 1);
    // Several fields changed, but the node is notified once for the whole patch.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(containerNotices, 0); // accepted, never raised
    EXPECT_EQ(node->contentUpdates, 1);
    EXPECT_EQ(log.Count("Could not find field `unknown` for object of type <Tests.SampleNode>"), 1u);
    // The document is updated along with the node, and its values read back as text.
    EXPECT_EQ(config->GetProperty("sample/count")->Value(), "9");

    // The text "NULL" clears a pointer member.
    Patch(*config, R"({"sample":{"extra":"NULL","count":"not a number"}})");
    EXPECT_EQ(node->extra, nullptr);
    EXPECT_EQ(node->count, 9); // a value that does not convert leaves the field alone

    // An instance type that names another class keeps the patch away from this node, so the count
    // stays 9 and does not become 1.
    Patch(*config, R"({"sample":{"core_InstanceType":"Tests.OtherNode","count":1}})");
    EXPECT_EQ(node->count, 9);
}

TEST_F(ConfigTest, TheExpectedDigestIsTheMd5OfTheShippedDocument) {
    // Binary mode prevents line-end translation, which would change the bytes and with them the
    // digest.
    std::ifstream file(std::string(ROVANTO_RESOURCES_DIR) + "/Core/config.json", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(ConfigTools::GetConfigHash(types), CryptographyUtility::MD5(bytes.str()));
    // An MD5 written in hexadecimal has 32 digits.
    EXPECT_EQ(ConfigTools::GetConfigHash(types).size(), 32u);
    TypeRegistry empty;
    EXPECT_EQ(ConfigTools::GetConfigHash(empty), ""); // no generated digest: never unchanged
}

} // namespace
} // namespace Velmora::Config
