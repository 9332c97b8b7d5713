/*
 * Drives a data container controller through in-memory providers and checks how it reacts to them:
 * to an update of the stored data, and to a provider's verdict on a finished load. The controller
 * gets its provider through a type name in the configuration, so the tests share state with it
 * through static members that the fixture resets. Property values flow from the registry through
 * the controller into the provider and, after an update, back again. Starts and saves are expected
 * to answer during the call, since nothing here pumps a queue.
 */
#include "data/controllers/DataContainerController.h"

#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/data/support/MemoryDataProviders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora::Data;
using DataTesting::CloudTestProvider;
using DataTesting::MapDataProvider;

// A provider with one store for every run that has the last word on each load: it reads the
// loaded coins through the controller, saves them back at once, and answers as the test says.
class DecidingProvider : public MapDataProvider, public IDataContainerControllerPropertiesLoadedCallback {
public:
    static inline std::shared_ptr<Entries> stored;
    static inline bool accept = true;
    static inline std::vector<std::string> seen;

    // Each instance takes the map that stored points to at construction, so stored must be set
    // before a controller starts; the data then survives from one controller to the next.
    DecidingProvider() : MapDataProvider(stored) {}

    void OnPropertiesLoaded(IDataContainerController& controller,
                            std::function<void(bool)> callback) override {
        const auto coins = controller.GetProperty<int>("coins");
        seen.push_back("coins " + std::to_string(coins ? coins->Value() : -1));
        // The registry holds coins but not unknown, so one save reports true and the other false.
        // Both are requested before the verdict is given.
        for (const char* key : {"coins", "unknown"})
            controller.SaveProperty(key, [](const std::string& saved, bool success) {
                seen.push_back("saved " + saved + (success ? " true" : " false"));
            });
        callback(accept);
    }
};

class DataContainerControllerNoticesTest : public ::testing::Test {
protected:
    DataContainerControllerNoticesTest() {
        DataTesting::UseFoldersBelow(folder.Path());
        DataTesting::RegisterMemoryDataProviders(registry.types);
        registry.types.Record<DecidingProvider>("Tests.DecidingProvider", "Tests").Base<MapDataProvider>();
        // Statics outlive a fixture, so without new maps and a cleared list a test would see what
        // the previous one left.
        CloudTestProvider::server = std::make_shared<MapDataProvider::Entries>();
        DecidingProvider::stored = std::make_shared<MapDataProvider::Entries>();
        DecidingProvider::seen.clear();
        DecidingProvider::accept = true;
        configuration.key = "Cloud";
        configuration.uniqueDataIdentifier = "1";
        configuration.serializeOnThread = false;
        Use("Tests.CloudTestProvider");
        properties.Initialize(&node);
    }
    void Use(const char* providerTypeName) {
        configuration.dataContainerDefinitionHistory = {
            {providerTypeName, DataConfigNode::DictionaryFormatterTypeName, SerializationFormat::Json, true}};
    }
    // A started controller whose stored coins are 5; the server's copy holds `serverText` for them.
    std::unique_ptr<DataContainerController> Start() {
        auto controller =
            std::make_unique<DataContainerController>(&configuration, "", &properties, registry.types);
        // Handlers are attached before Initialize, so events raised during the start are counted
        // as well.
        errors =
            controller->DataFormatError.Add([this](const std::string& key) { formatErrors.push_back(key); });
        failures = controller->InitializationFailed.Add([this](DataContainerController&) { ++failed; });
        controller->Initialize([this](bool success) { initialized = success; });
        return controller;
    }
    CloudTestProvider& Provider(DataContainerController& controller) {
        return dynamic_cast<CloudTestProvider&>(*controller.DataProvider());
    }
    bool Save(DataContainerController& controller) {
        bool result = false;
        controller.SaveAllProperties(true, [&](bool success, const std::string& error) {
            result = success;
            lastError = error;
        });
        return result;
    }

    DataTesting::DataTypes registry;
    Testing::TempDir folder;
    Testing::LogCapture log;
    DataConfigNode node;
    // This refers to an element inside node, so node must be declared before it. Controllers get
    // its address, so a change made through Use reaches the next one started.
    DataContainerConfiguration& configuration{node.dataContainers.emplace_back()};
    Properties properties{registry.types};
    Velmora::ScopedConnection errors;
    Velmora::ScopedConnection failures;
    std::vector<std::string> formatErrors;
    int failed = 0;
    bool initialized = false;
    std::string lastError;
};

TEST_F(DataContainerControllerNoticesTest, AnUpdateToUnreadableDataMarksTheContainerCorrupted) {
    struct Case {
        std::string label;
        bool whole;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"whole data", true,
         "Unable to load data from container 'Cloud' on data update. Marking container as corrupted."},
        {"one property", false,
         "Unable to load data of property 'coins' from container 'Cloud'. Marking container as corrupted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        formatErrors.clear();
        log.Clear();
        auto controller = Start();
        ASSERT_TRUE(initialized);
        const auto coins = properties.GetProperty<int>("coins", 0, "Cloud");
        coins->Value(5);
        ASSERT_TRUE(Save(*controller));
        auto& provider = Provider(*controller);
        // Push puts the saved 5 on the server. Breaking the server's copy afterwards means the
        // container started on good data and meets the bad text during the update.
        provider.Push();
        (*CloudTestProvider::server)["coins"] = "{not json";
        if (c.whole)
            provider.UpdateAll();
        else
            provider.UpdateProperty("coins");
        EXPECT_EQ(formatErrors, std::vector<std::string>{"Cloud"});
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(controller->IsDataCorrupted());
        // The failed update leaves the value in memory at 5, and the save below is refused even
        // though it is forced.
        EXPECT_EQ(coins->Value(), 5);
        EXPECT_FALSE(Save(*controller));
        EXPECT_EQ(
            lastError,
            "Trying to save properties of data container 'Cloud'. Saving is not possible after data has "
            "been corrupted.");
        // Both cases share the same registry, so coins is removed to let the next round begin
        // without it.
        properties.RemoveProperty("coins");
    }
}

TEST_F(DataContainerControllerNoticesTest, UpdatesAreFollowedOnlyWhileTheContainerIsInitialized) {
    auto controller = Start();
    const auto coins = properties.GetProperty<int>("coins", 0, "Cloud");
    coins->Value(5);
    ASSERT_TRUE(Save(*controller));
    auto& provider = Provider(*controller);
    provider.Push();
    // 6 is saved but not pushed, so the server still has 5 and the update below must bring the
    // value back from 6 to 5.
    coins->Value(6);
    ASSERT_TRUE(Save(*controller));

    provider.UpdateProperty("coins");
    EXPECT_EQ(coins->Value(), 5);
    EXPECT_TRUE(log.Contains("Set Property data 'coins' in Data Container 'Cloud'"));
    coins->Value(7);
    // If updates were still followed after this, UpdateAll would replace 7 with the server's 5.
    controller->Deinitialize();
    provider.UpdateAll();
    EXPECT_EQ(coins->Value(), 7);
    EXPECT_TRUE(formatErrors.empty());
}

TEST_F(DataContainerControllerNoticesTest, AProviderToldOfTheLoadSeesTheControllerAndDecidesTheOutcome) {
    Use("Tests.DecidingProvider");
    {
        auto first = Start();
        ASSERT_TRUE(initialized);
        properties.GetProperty<int>("coins", 0, "Cloud")->Value(7);
        ASSERT_TRUE(Save(*first));
    }
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        DecidingProvider::accept = accept;
        DecidingProvider::seen.clear();
        failed = 0;
        // The new registry holds no coins yet, so the 7 that the provider sees has to come from
        // the stored map. Start is not used because it binds the fixture's own registry.
        Properties fresh(registry.types);
        fresh.Initialize(&node);
        DataContainerController controller(&configuration, "", &fresh, registry.types);
        failures = controller.InitializationFailed.Add([this](DataContainerController&) { ++failed; });
        // Starting with the opposite of the expected answer makes a callback that did not run fail
        // in both rounds.
        bool result = !accept;
        controller.Initialize([&](bool success) { result = success; });
        EXPECT_EQ(result, accept);
        EXPECT_EQ(failed, accept ? 0 : 1);
        // The list is the same for both verdicts, as the provider asks for the saves before it
        // answers.
        EXPECT_EQ(DecidingProvider::seen,
                  (std::vector<std::string>{"coins 7", "saved coins true", "saved unknown false"}));
    }
}

} // namespace
