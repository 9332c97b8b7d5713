/*
 * Checks how a cloud provider's updates and conflicts travel through the data service to the
 * application, and what each choice leaves behind. For every case the test builds a server copy
 * and a differing device copy, subscribes to the service's signals, triggers the provider, and
 * compares the recorded events in exact order. It then compares the live properties and the
 * server's own content. CloudTestProvider::server is static and shared by all providers, so each
 * case replaces it before starting a service. Everything runs synchronously, so results are read
 * as soon as the trigger returns.
 */
#include "data/DataService.h"

#include "data/containers/DictionaryDataContainer.h"
#include "tests/data/support/DataServiceFixture.h"
#include "tests/data/support/MemoryDataProviders.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Velmora::Data;
using DataTesting::CloudTestProvider;
using DataTesting::MapDataProvider;

// The cloud container over the test provider, beside the default local one.
class DataConflictChainTest : public DataTesting::DataServiceFixture {
protected:
    DataConflictChainTest() {
        // The container definition below refers to the provider by type name, so the type has to
        // be registered before a service is started.
        DataTesting::RegisterMemoryDataProviders(registry.types);
        auto& cloud = node->dataContainers.emplace_back();
        cloud.key = "Cloud";
        cloud.uniqueDataIdentifier = "1";
        // Saves then finish inside the call that asks for them, which keeps the event order fixed
        // and lets the handlers write to a plain vector.
        cloud.serializeOnThread = false;
        // The conflict handler reads the alternative side, so that container must already be
        // initialized when it is handed over.
        cloud.initializeConflictingContainers = true;
        cloud.dataContainerDefinitionHistory = {{"Tests.CloudTestProvider",
                                                 DataConfigNode::DictionaryFormatterTypeName,
                                                 SerializationFormat::Json, true}};
        node->defaultCloudDataContainerKey = "Cloud";
    }
    // The coins the server's copy holds, read through a container of its own.
    int ServerCoins() {
        // Goes round the service to the shared server entries, so the result is what was really
        // stored there and not a value the service still holds. Identifier, formatter and format
        // must match the container set up in the constructor, or the data would not be found or
        // read.
        auto provider = std::make_shared<MapDataProvider>(CloudTestProvider::server);
        provider->DataIdentifier("1");
        auto container = std::make_shared<DictionaryDataContainer>(registry.types);
        container->SetupProvider(provider, DataConfigNode::DictionaryFormatterTypeName,
                                 SerializationFormat::Json);
        // Initialization completes within the call, so the value can be read on the next line.
        container->Initialize([](bool) {});
        return container->GetPropertyValue<int>("coins");
    }
};

// Each case: the server holds coins 9 and name "remote", the device coins 5 and name "local";
// then the provider reports what the case says, and the application picks a side inside its
// conflict handler, reading both sides first.
TEST_F(DataConflictChainTest, UpdatesAndConflictsOfAProviderReachTheApplicationInOrder) {
    // None belongs to the update cases, where no conflict is expected and the handler has nothing
    // to choose.
    enum class Choice { None, Current, Alternative, Failed };
    struct Case {
        std::string label;
        std::function<void(CloudTestProvider&, IDataService&)> trigger;
        Choice choice;
        std::vector<std::string> events;
        int coins;
        std::string name;
        int serverCoins;
    };
    const auto conflict = [](CloudTestProvider& provider, IDataService&) {
        provider.ReportConflict();
    };
    // The flag only arms the provider; the save that follows runs into the conflict, so the whole
    // resolution takes place inside SaveImmediately.
    const auto conflictDuringSave = [](CloudTestProvider& provider, IDataService& data) {
        provider.conflictOnNextSave = true;
        data.SaveImmediately("Cloud");
    };
    // Current is the device side with 5 coins, alternative the server side with 9, and the service
    // must already report that it is resolving while the handler runs.
    const std::string handedOut = "conflict Cloud: current 5, alternative 9, resolving";
    // Keeping current overwrites the server, so its coins go from 9 to 5. Taking the alternative
    // changes both properties before the end is reported, and asks for a restart. Giving up leaves
    // both sides as they were, 5 on the device and 9 on the server. If the conflict came up during
    // a save, that save counts as succeeded when current is kept and as failed when its data was
    // replaced.
    const std::vector<Case> cases = {
        {"a property update",
         [](CloudTestProvider& provider, IDataService&) { provider.UpdateProperty("coins"); },
         Choice::None,
         {"coins=9"},
         9,
         "local",
         9},
        {"a whole-data update",
         [](CloudTestProvider& provider, IDataService&) { provider.UpdateAll(); },
         Choice::None,
         {"coins=9", "name=remote"},
         9,
         "remote",
         9},
        {"a conflict kept current", conflict, Choice::Current, {handedOut, "finished: ok"}, 5, "local", 5},
        {"a conflict taken from the alternative",
         conflict,
         Choice::Alternative,
         {handedOut, "coins=9", "name=remote", "finished: ok, restart"},
         9,
         "remote",
         9},
        {"a conflict given up",
         conflict,
         Choice::Failed,
         {handedOut, "finished: Cloud failed with 'Conflict resolution failed.'"},
         5,
         "local",
         9},
        {"a conflict during a save kept current",
         conflictDuringSave,
         Choice::Current,
         {"saving Cloud", handedOut, "saved Cloud", "finished: ok"},
         5,
         "local",
         5},
        {"a conflict during a save taken from the alternative",
         conflictDuringSave,
         Choice::Alternative,
         {"saving Cloud", handedOut, "coins=9", "name=remote", "save failed Cloud", "finished: ok, restart"},
         9,
         "remote",
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh map per case, set before Start, so the service does not load what the previous
        // case left on the server.
        CloudTestProvider::server = std::make_shared<MapDataProvider::Entries>();
        const auto service = Start();
        IDataService& data = *service;
        ASSERT_TRUE(data.IsContainerInitialized("Cloud"));
        // The cast reaches the test provider's own hooks, such as Push and ReportConflict, which
        // the service interface does not offer.
        const auto provider = std::dynamic_pointer_cast<CloudTestProvider>(data.GetDataProvider("Cloud"));
        ASSERT_NE(provider, nullptr);
        const auto coins = data.GetProperty<int>("coins", 0, "Cloud");
        const auto name = data.GetProperty<std::string>("name", "", "Cloud");
        // Builds the two sides. The first save is pushed, so the server gets 9 and `remote`; the
        // second is not, so 5 and `local` stay on the device.
        coins->Value(9);
        name->Value("remote");
        data.SaveImmediately("Cloud");
        provider->Push();
        coins->Value(5);
        name->Value("local");
        data.SaveImmediately("Cloud");

        std::vector<std::string> events;
        // Subscribed only now, so the changes and saves of the set-up are not recorded. Declared
        // after `events`, the connections are destroyed before the vector their handlers write to.
        std::vector<Velmora::ScopedConnection> watches;
        watches.emplace_back(coins->ValueChanged().Add(
            [&](const int& value) { events.push_back("coins=" + std::to_string(value)); }));
        watches.emplace_back(
            name->ValueChanged().Add([&](const std::string& value) { events.push_back("name=" + value); }));
        watches.emplace_back(
            data.WillSaveContainer().Add([&](const std::string& key) { events.push_back("saving " + key); }));
        watches.emplace_back(data.SavingContainerSucceeded().Add(
            [&](const std::string& key) { events.push_back("saved " + key); }));
        watches.emplace_back(data.SavingContainerFailed().Add(
            [&](const std::string& key) { events.push_back("save failed " + key); }));
        // No case lists a format error, so if one is raised the comparison of events fails.
        watches.emplace_back(data.DataFormatError().Add(
            [&](const std::string& key) { events.push_back("format error " + key); }));
        watches.emplace_back(data.DataConflict().Add([&](IDataConflict& handed) {
            const auto current = handed.GetCurrentReadOnlyDataContainer("Cloud");
            const auto alternative = handed.GetAlternativeReadOnlyDataContainer("Cloud");
            // A failed ASSERT leaves only this handler, not the test; no side is then chosen and
            // the checks after the trigger still run.
            ASSERT_NE(current, nullptr);
            ASSERT_NE(alternative, nullptr);
            EXPECT_TRUE(alternative->IsInitialized());
            events.push_back("conflict Cloud: current " +
                             std::to_string(current->GetPropertyValue<int>("coins")) + ", alternative " +
                             std::to_string(alternative->GetPropertyValue<int>("coins")) +
                             (data.IsResolvingConflict() ? ", resolving" : ""));
            // The choice is made while the signal is still being raised, and the service finishes
            // the resolution from there.
            if (c.choice == Choice::Current)
                handed.UseCurrentData();
            else if (c.choice == Choice::Alternative)
                handed.UseAlternativeData();
            else if (c.choice == Choice::Failed)
                handed.ConflictResolutionFailed();
        }));
        watches.emplace_back(
            data.DataConflictResolutionFinished().Add([&](IDataConflictResolutionStatus& status) {
                std::string text = "finished: ";
                if (status.IsSuccessful())
                    text += "ok";
                // Adds text only for containers that failed, so a success reads `finished: ok` and
                // giving up reads `finished: Cloud failed with` followed by the quoted error.
                for (const auto& key : status.ConflictingDataContainersKeys())
                    if (!status.IsDataContainerConflictResolutionSuccessful(key))
                        text += key + " failed with '" + status.GetDataContainerConflictResolutionError(key) +
                                "'";
                if (status.IsCoreRestartRequired())
                    text += ", restart";
                events.push_back(text);
            }));

        c.trigger(*provider, data);
        // Compares the full list, so a missing, extra or misplaced event fails the case.
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(data.IsResolvingConflict());
        EXPECT_TRUE(data.IsContainerInitialized("Cloud")) << "the container is not marked corrupted";
        // The properties were fetched before the conflict and must show the outcome without being
        // fetched again.
        EXPECT_EQ(coins->Value(), c.coins);
        EXPECT_EQ(name->Value(), c.name);
        EXPECT_EQ(ServerCoins(), c.serverCoins);
        // Stops this case's service before the next round replaces the shared server map.
        service->Deinitialize();
    }
}

} // namespace
