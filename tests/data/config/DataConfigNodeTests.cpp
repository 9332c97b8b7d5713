/*
 * Checks how the data configuration node takes its values from JSON, lists its containers,
 * upgrades former type names and refuses conflicting settings. The fixture wraps a piece of JSON
 * in a document, parses it and asks a Config for the typed node under "data"; some tests build
 * nodes directly and change them in place. The list of all containers has a fixed order that the
 * tests rely on: the internal one, then the given ones, then the generated ones.
 */
#include "data/config/DataConfigNode.h"

#include "core/config/Config.h"
#include "core/json/Json.h"
#include "tests/data/support/DataTestTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::Data;
using Velmora::Config::Config;
using Velmora::Serialization::Json::Json;

class DataConfigNodeTest : public ::testing::Test {
protected:
    // Each call replaces the Config held by the fixture; an earlier node lives on through the
    // pointer its caller keeps.
    std::shared_ptr<DataConfigNode> Node(std::string_view dataJson) {
        const std::string document = "{\"data\":" + std::string(dataJson) + "}";
        // The text must be valid JSON, because the parsed tree is used directly.
        config = std::make_unique<Config>(*Json::GetPropertyTreeFromJson(document), registry.types);
        return config->GetConfigNode<DataConfigNode>("data");
    }

    // False has configuration errors reported through return values instead of exceptions.
    // Declared before the Config, which is built with these types, so it is destroyed after it.
    DataTesting::DataTypes registry{false};
    std::unique_ptr<Config> config;
};

TEST_F(DataConfigNodeTest, AnEmptyNodeHasTheCodeDefaults) {
    const auto node = Node("{}");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->Key(), "data");
    EXPECT_FALSE(node->SupportsGoogleSheets());
    EXPECT_EQ(node->Version(), 1);
    EXPECT_TRUE(node->allowClear);
    EXPECT_EQ(node->defaultDataContainerKey, "Local");
    EXPECT_EQ(node->defaultLocalDataContainerKey, "Local");
    EXPECT_EQ(node->defaultCloudDataContainerKey, "");
    EXPECT_TRUE(node->profiles.empty());
    EXPECT_TRUE(node->reinitializeCoreOnProfileSwitch);
    EXPECT_FALSE(node->saveAllDataOnDeinitialization);
    EXPECT_EQ(node->saveRequestBatcherTypeName, "TaskSaveRequestBatcher");

    const auto all = node->AllDataContainers();
    // Asserted rather than expected, because the loop below indexes both entries.
    ASSERT_EQ(all.size(), 2u);
    struct Expected {
        const char* key;
        const char* identifier;
        SavingMode savingMode;
        bool serializeOnThread;
        const char* formatter;
        SerializationFormat format;
        bool profiles;
    };
    // In list order, the internal container first. It differs from "Local" in each column: it is
    // saved by hand only, stays on the calling thread, is written as JSON and knows no profiles.
    const Expected expected[] = {
        {"Internal", "-1", SavingMode::ManualOnly, false, "Velmora.Data.DictionaryContainerFormatter",
         SerializationFormat::Json, false},
        {"Local", "0", SavingMode::Minimal, true, "Velmora.Data.StringContainerToDictionaryProviderFormatter",
         SerializationFormat::Binary, true},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].key);
        const DataContainerConfiguration& container = *all[i];
        EXPECT_EQ(container.key, expected[i].key);
        EXPECT_EQ(container.uniqueDataIdentifier, expected[i].identifier);
        EXPECT_EQ(container.savingMode, expected[i].savingMode);
        EXPECT_EQ(container.serializeOnThread, expected[i].serializeOnThread);
        EXPECT_FALSE(container.enableSaveBatching);
        EXPECT_TRUE(container.initializeAutomatically);
        // Makes sure there is a current definition; for a container with an empty history the
        // pointer below would be null.
        ASSERT_EQ(container.dataContainerDefinitionHistory.size(), 1u);
        const DataContainerDefinition* current = container.CurrentDataContainerDefinition();
        EXPECT_EQ(current->providerTypeName, "Velmora.Data.PreferencesDataProvider");
        EXPECT_EQ(current->formatterTypeName, expected[i].formatter);
        EXPECT_EQ(current->serializationFormat, expected[i].format);
        EXPECT_EQ(current->enableProfileSupport, expected[i].profiles);
    }
}

TEST_F(DataConfigNodeTest, GivenRecordsAndListsReplaceTheDefaultsAsAWhole) {
    const auto node = Node(R"({"dataContainers":[{"key":"Cloud","uniqueDataIdentifier":"7","savingMode":2},
                                                 {"key":"Other","savingMode":"ManualOnly"}],
                               "generatedDataContainers":[{"key":"Gen","generatorId":"g"}],
                               "internalDataContainer":{"key":"Mine"}})");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->defaultDataContainerKey, "Local"); // not recomputed from the given list
    const auto all = DataConfigNodeExtensions::GetAllDataContainers(node.get());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->key, "Mine");
    // The given record names only a key, so the definition history of the default internal
    // container is gone with the rest of it.
    EXPECT_EQ(all[0]->CurrentDataContainerDefinition(), nullptr);
    EXPECT_TRUE(all[0]->serializeOnThread); // the record's own default, not the replaced one's
    EXPECT_EQ(all[1]->key, "Cloud");
    // Written as the number 2 in the JSON, while the next container uses the name; both forms give
    // the same mode.
    EXPECT_EQ(all[1]->savingMode, SavingMode::ManualOnly);
    EXPECT_EQ(all[2]->savingMode, SavingMode::ManualOnly);
    EXPECT_EQ(all[3]->key, "Gen");
    // A null node counts as one without containers.
    EXPECT_TRUE(DataConfigNodeExtensions::GetAllDataContainers(nullptr).empty());
}

TEST_F(DataConfigNodeTest, TheContainerListBelongsToItsNodeAndFollowsPatches) {
    DataConfigNode first;
    DataConfigNode second;
    second.dataContainers.front().key = "Elsewhere";
    // A missing internal container is left out of the list, so no null entry takes its place.
    second.internalDataContainer.reset();
    EXPECT_EQ(first.AllDataContainers().size(), 2u);
    ASSERT_EQ(second.AllDataContainers().size(), 1u);
    EXPECT_EQ(second.AllDataContainers()[0]->key, "Elsewhere");

    first.dataContainers.emplace_back().key = "Added";
    // The list was already read above. After a direct change to the containers this call comes
    // before the next reading, so that the list takes in "Added".
    first.UpdatedExternally();
    ASSERT_EQ(first.AllDataContainers().size(), 3u);
    EXPECT_EQ(first.AllDataContainers()[2]->key, "Added");
}

TEST_F(DataConfigNodeTest, UpgradeReplacesFormerProviderNamesOnlyBelowVersionOne) {
    // Makes the old name known as a former name of the provider; without this entry the upgrade
    // could not map it.
    registry.types.AddFormerTypeName("Velmora.Data.PreferencesDataProvider", "Old.PrefsProvider");
    // The JSON gives no version, so the node has the default 1 and the upgrade leaves even a known
    // former name alone.
    auto current = Node(R"({"dataContainers":[{"key":"A","dataContainerDefinitionHistory":[
                                {"providerTypeName":"Old.PrefsProvider","formatterTypeName":"Old.Formatter"}]}]})");
    current->SetTypeRegistry(&registry.types);
    EXPECT_FALSE(current->UpgradeVersion());

    auto old = Node(R"({"version":0,"dataContainers":[{"key":"A","dataContainerDefinitionHistory":[
                                {"providerTypeName":"Old.PrefsProvider","formatterTypeName":"Old.Formatter"}]}]})");
    old->SetTypeRegistry(&registry.types);
    // True means that something was replaced.
    EXPECT_TRUE(old->UpgradeVersion());
    const auto& definition = old->dataContainers[0].dataContainerDefinitionHistory[0];
    EXPECT_EQ(definition.providerTypeName, "Velmora.Data.PreferencesDataProvider");
    // The upgrade covers provider names; the formatter name stays as given.
    EXPECT_EQ(definition.formatterTypeName, "Old.Formatter");
    EXPECT_EQ(old->Version(), 0);
    // The version is still 0, so this false comes from having no former name left to replace, not
    // from the version.
    EXPECT_FALSE(old->UpgradeVersion());
}

TEST_F(DataConfigNodeTest, ConfigurationErrorsAreReportedAtTheCheck) {
    struct Case {
        const char* name;
        const char* json;
    };
    // The first two cases collide with the default internal container, whose key is "Internal" and
    // whose identifier is "-1". The key cases concern the stored form: a semicolon separates the
    // entries of a key index, and the last two keys look like those of an index and of a chunk.
    // The index case also shows that generated definitions are checked.
    const Case cases[] = {
        {"same key", R"({"dataContainers":[{"key":"Internal","uniqueDataIdentifier":"5"}]})"},
        {"same identifier", R"({"dataContainers":[{"key":"B","uniqueDataIdentifier":"-1"}]})"},
        {"profile with #", R"({"profiles":[{"key":"p","uniqueIdentifier":"a#b"}]})"},
        {"key with ;", R"({"dataContainers":[{"key":"B","uniqueDataIdentifier":"1",
                           "propertiesDefinitions":[{"key":"a;b"}]}]})"},
        {"key like an index",
         R"({"dataContainers":[{"key":"B","uniqueDataIdentifier":"1","generatedPropertiesDefinitions":[
             {"propertiesDefinitions":[{"key":"dict_formatter_meta_0"}]}]}]})"},
        {"key like a chunk", R"({"dataContainers":[{"key":"B","uniqueDataIdentifier":"1",
                                 "propertiesDefinitions":[{"key":"chunk_0_0"}]}]})"},
    };
    // The defaults have to pass, or the refusals below would prove nothing about the single
    // setting each case adds.
    EXPECT_TRUE(Node("{}")->CheckConfiguration());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Node(c.json)->CheckConfiguration());
    }
    // Not used by name: creating it with true makes errors throw from here on, where the same kind
    // of conflict returned false above.
    DataTesting::DataTypes throwing{true};
    DataConfigNode duplicate;
    // The copy shares key and identifier with its original.
    duplicate.dataContainers.push_back(duplicate.dataContainers.front());
    EXPECT_THROW((void)duplicate.CheckConfiguration(), Velmora::InvalidOperationException);
}

} // namespace
