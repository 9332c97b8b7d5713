/*
 * Follows stored properties across program runs: each Run pairs a new property registry with a
 * controller, while the preferences store, type registry and configuration belong to the fixture
 * and stay. Tests typically save in one run, change the configuration, then start another run and
 * compare values, versions, error events and log lines. Others plant damaged text, break the
 * provider definition, or ask about profiles and deletion. Threaded serialization is switched off
 * for the local container, so answers arrive during the call.
 */
#include "data/controllers/DataContainerController.h"

#include "data/controllers/ISmartPropertyConverter.h"

#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Velmora::Data;

// Format converters of an int score: version 0 -> 1 adds ten, version 1 -> 2 doubles.
template <int Add, int Multiply> struct ScoreConverter final : ISmartPropertyConverter {
    std::shared_ptr<Velmora::ISmartProperty>
    ConvertSmartProperty(std::shared_ptr<Velmora::ISmartProperty> property) override {
        // A reference cast throws std::bad_cast for a property that is not an int. The sum comes
        // before the product: AddTen turns 5 into (5 + 10) * 1 = 15, and Double turns that into
        // (15 + 0) * 2 = 30, each in a new property.
        auto& score = dynamic_cast<Velmora::SmartProperty<int>&>(*property);
        return std::make_shared<Velmora::SmartProperty<int>>((score.Value() + Add) * Multiply);
    }
};
using AddTen = ScoreConverter<10, 1>;
using Double = ScoreConverter<0, 2>;

class DataContainerControllerTest : public ::testing::Test {
protected:
    DataContainerControllerTest() {
        Runtime::PreferencesStore::ResetInstance();
        EXPECT_TRUE(Store().Open(folder / "data"));
        DataTesting::UseFoldersBelow(folder.Path());
        // Run::Save returns its local flag as soon as the call is over, so the save must have
        // answered by then.
        Local().serializeOnThread = false;
    }
    ~DataContainerControllerTest() override { Runtime::PreferencesStore::ResetInstance(); }

    static Runtime::PreferencesStore& Store() { return Runtime::PreferencesStore::Instance(); }
    DataContainerConfiguration& Local() { return config.dataContainers.front(); }

    // A started controller over a fresh registry (a new run of the program).
    struct Run {
        // The controller receives the address of the configuration and the handlers capture this,
        // so the configuration has to outlive the run and a Run must stay where it was built.
        // Error events are subscribed to before Initialize because a damaged load raises them
        // there.
        explicit Run(DataContainerControllerTest& test, const DataContainerConfiguration& configuration)
            : properties(test.registry.types) {
            properties.Initialize(&test.config);
            controller = std::make_unique<DataContainerController>(&configuration, "", &properties,
                                                                   test.registry.types);
            formatErrors =
                controller->DataFormatError.Add([this](const std::string& key) { errors.push_back(key); });
            controller->Initialize([this](bool success) { initialized = success; });
        }
        bool Save() {
            bool result = false;
            controller->SaveAllProperties(true, [&](bool success, const std::string& error) {
                result = success;
                lastError = error;
            });
            return result;
        }
        Properties properties;
        std::unique_ptr<DataContainerController> controller;
        Velmora::ScopedConnection formatErrors;
        std::vector<std::string> errors;
        bool initialized = false;
        std::string lastError;
    };

    DataTesting::DataTypes registry;
    DataConfigNode config;
    Testing::TempDir folder;
    Testing::LogCapture log;
};

TEST_F(DataContainerControllerTest, AStoredValueIsReadBackByTheNextRunAndASecondStartIsRefused) {
    {
        Run first(*this, Local());
        ASSERT_TRUE(first.initialized);
        EXPECT_FALSE(first.controller->IsFallbackProvider());
        first.properties.GetProperty<int>("score", 0, "Local")->Value(42);
        ASSERT_TRUE(first.Save());
        bool again = true;
        first.controller->Initialize([&](bool success) { again = success; });
        EXPECT_FALSE(again);
    }
    // The first run is gone here, so 42 has to come from the store and not from a shared registry.
    Run second(*this, Local());
    ASSERT_TRUE(second.initialized);
    EXPECT_EQ(second.properties.GetProperty<int>("score", 0, "Local")->Value(), 42);
    EXPECT_EQ(second.properties.GetPropertyData("score")->LoadingDataContainerKey, "Local");
}

TEST_F(DataContainerControllerTest,
       DataOfAnOlderDefinitionMigratesIntoTheCurrentOneAfterADumpOfTheUnreadable) {
    DataContainerDefinition older{DataConfigNode::ProviderTypeName,
                                  DataConfigNode::DictionaryFormatterTypeName, SerializationFormat::Json,
                                  true};
    DataContainerConfiguration previous = Local();
    previous.dataContainerDefinitionHistory = {older};
    {
        Run release1(*this, previous);
        ASSERT_TRUE(release1.initialized);
        release1.properties.GetProperty<int>("score", 0, "Local")->Value(7);
        ASSERT_TRUE(release1.Save());
    }
    // The history runs from oldest to current, so the older definition goes in front; at the back
    // it would be taken for the current one.
    Local().dataContainerDefinitionHistory.insert(Local().dataContainerDefinitionHistory.begin(), older);
    {
        // The stored JSON does not fit the current form, which produces the dump, and the older
        // definition then reads it. That first failure must not count as corruption.
        Run release2(*this, Local());
        ASSERT_TRUE(release2.initialized);
        EXPECT_TRUE(release2.errors.empty());
        EXPECT_EQ(release2.properties.GetProperty<int>("score", 0, "Local")->Value(), 7);
        EXPECT_FALSE(release2.controller->IsDataCorrupted());
    }
    EXPECT_TRUE(log.Contains("Saved invalid data dump at '"));
    // The next start reads the current form directly, also without the older definition.
    Local().dataContainerDefinitionHistory.erase(Local().dataContainerDefinitionHistory.begin());
    // release2 did not call Save, so reading 7 with the current definition alone shows that its
    // start had already rewritten the data.
    Run release3(*this, Local());
    ASSERT_TRUE(release3.initialized);
    EXPECT_EQ(release3.properties.GetProperty<int>("score", 0, "Local")->Value(), 7);
}

TEST_F(DataContainerControllerTest, UnreadableDataMarksTheContainerCorruptedOnceAndIsNeverOverwritten) {
    Store().SetString("dict_formatter_meta_0", "chunk_0_0");
    Store().SetString("chunk_0_0", "not base64 at all!");
    Run run(*this, Local());
    EXPECT_FALSE(run.initialized);
    EXPECT_TRUE(run.controller->IsDataCorrupted());
    EXPECT_FALSE(run.controller->IsInitialized());
    EXPECT_EQ(run.errors, std::vector<std::string>{"Local"});
    EXPECT_EQ(log.Count("Unable to load data from container 'Local'. Marking container as corrupted."), 1u);
    EXPECT_EQ(log.Count("Saved invalid data dump at '"), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder / "persistent" / "DataContainerDump"));

    // A property can still be created and changed in memory; the refusal comes at the save, and
    // the damaged text stays as it was.
    run.properties.GetProperty<int>("score", 0, "Local")->Value(1);
    EXPECT_FALSE(run.Save());
    EXPECT_EQ(
        run.lastError,
        "Trying to save properties of data container 'Local'. Saving is not possible after data has been "
        "corrupted.");
    EXPECT_EQ(Store().GetString("chunk_0_0"), "not base64 at all!");
}

TEST_F(DataContainerControllerTest, AnUnavailableProviderFallsBackToTheDefaultContainer) {
    // back() is the current definition. Clearing its formatter name makes it unusable, yet the
    // start reports success because the default container takes over; IsFallbackProvider is what
    // tells the two apart.
    Local().dataContainerDefinitionHistory.back().formatterTypeName.clear();
    Run run(*this, Local());
    EXPECT_TRUE(run.initialized);
    EXPECT_TRUE(run.controller->IsFallbackProvider());
    EXPECT_TRUE(log.Contains("Invalid formatter type."));
    EXPECT_TRUE(log.Contains("will use default data dataContainerKey"));
}

TEST_F(DataContainerControllerTest, AContainerWithoutProfileSupportCountsAsEmptyForEveryProfile) {
    Run run(*this, *config.internalDataContainer);
    ASSERT_TRUE(run.initialized);
    std::pair<bool, bool> answer{false, false};
    run.controller->IsProfileEmpty("P", [&](bool success, bool empty) { answer = {success, empty}; });
    EXPECT_EQ(answer, std::make_pair(true, true));
}

TEST_F(DataContainerControllerTest, DeletingAllRemovesTheContainersPropertiesFromTheRegistry) {
    Run run(*this, Local());
    ASSERT_TRUE(run.initialized);
    (void)run.properties.GetProperty<int>("a", 1, "Local");
    (void)run.properties.GetProperty<int>("i", 1, "Internal");
    ASSERT_TRUE(run.Save());
    bool deleted = false;
    // The registry holds properties of several containers: a belongs to Local and goes, while i
    // belongs to Internal and stays, because this controller serves Local.
    run.controller->DeleteAllProperties([&](bool success) { deleted = success; });
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(run.properties.ContainsPropertyKey("a"));
    EXPECT_TRUE(run.properties.ContainsPropertyKey("i"));
}

TEST_F(DataContainerControllerTest, StoredValuesGoThroughTheConvertersFromTheirVersionOn) {
    // Property definitions refer to converters by these names; the last case below lists one that
    // is not registered.
    registry.types.Record<AddTen>("Tests.AddTen", "Tests").Implements<ISmartPropertyConverter>();
    registry.types.Record<Double>("Tests.Double", "Tests").Implements<ISmartPropertyConverter>();
    struct Case {
        std::vector<std::string> whenStored;
        std::vector<std::string> whenLoaded;
        int expectedValue;
        std::uint32_t expectedVersion;
    };
    // The stored version equals the number of converters listed at save time, and loading runs the
    // ones after it. Case one runs both: (5 + 10) * 2 = 30. Case two starts at version 1 and just
    // doubles: 10. Case three is already at 2 and keeps 5. In the last case the first converter
    // cannot be created, so Double is not run either, and value and version stay at 5 and 0.
    const std::vector<Case> cases = {
        {{}, {"Tests.AddTen", "Tests.Double"}, (5 + 10) * 2, 2},
        {{"Tests.AddTen"}, {"Tests.AddTen", "Tests.Double"}, 5 * 2, 2},
        {{"Tests.AddTen", "Tests.Double"}, {"Tests.AddTen", "Tests.Double"}, 5, 2},
        {{}, {"Tests.Missing", "Tests.Double"}, 5, 0},
    };
    for (const Case& c : cases) {
        Store().DeleteAll();
        Local().propertiesDefinitions = {{"score", c.whenStored}};
        {
            // The inner scope ends the storing run before the definitions are replaced, as its
            // controller was given the address of the same configuration.
            Run stored(*this, Local());
            stored.properties.GetProperty<int>("score", 0, "Local")->Value(5);
            ASSERT_TRUE(stored.Save());
        }
        Local().propertiesDefinitions = {{"score", c.whenLoaded}};
        Run loaded(*this, Local());
        ASSERT_TRUE(loaded.initialized);
        EXPECT_EQ(loaded.properties.GetProperty<int>("score", 0, "Local")->Value(), c.expectedValue);
        EXPECT_EQ(loaded.properties.GetPropertyData("score")->version, c.expectedVersion);
    }
    EXPECT_TRUE(log.Contains(
        "Unable to create converter 'Tests.Missing'. Data of property 'score' will not be updated"));
}

} // namespace
