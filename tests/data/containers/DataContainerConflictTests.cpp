/*
 * Checks how containers work over in-memory providers: building a sibling over another provider,
 * turning a provider's conflict into one between containers, passing its notices on, and loading
 * conflicting sources one after another. In the fixture, Provider fills a map provider through a
 * temporary container, and Over sets up and initializes a container on a given provider. The
 * entries belong to the provider, so a value saved through one container can be read through
 * another.
 */
#include "data/containers/DataContainerUtility.h"
#include "data/containers/DictionaryDataContainer.h"
#include "data/containers/StringSerializedDataContainer.h"

#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/data/support/MemoryDataProviders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace Velmora::Data;
using DataTesting::MapDataProvider;
using Velmora::SmartProperty;

class DataContainerConflictTest : public ::testing::Test {
protected:
    DataContainerConflictTest() { DataTesting::UseFoldersBelow(folder.Path()); }

    // A provider over its own entries holding coins = `coins` (none for a negative number).
    std::shared_ptr<MapDataProvider> Provider(int coins) {
        auto provider = std::make_shared<MapDataProvider>();
        provider->DataIdentifier("1");
        // Zero still writes an entry. A negative number leaves the provider empty and without a
        // container ever having been set up on it, so it has just its identifier.
        if (coins >= 0) {
            auto writer = Over<DictionaryDataContainer>(provider, SerializationFormat::Json);
            auto record = std::make_shared<PropertyData>();
            record->Key = "coins";
            record->property = std::make_shared<SmartProperty<int>>(coins);
            // The writer goes out of scope after this, but the entry stays in the provider, where
            // a container built later by a test finds it.
            writer->SaveAll({{"coins", record}}, true, [](bool, const std::string&) {});
        }
        return provider;
    }
    template <typename C>
    std::shared_ptr<DataContainer> Over(std::shared_ptr<IDataProvider> provider, SerializationFormat format) {
        auto container = std::make_shared<C>(registry.types);
        container->SetupProvider(std::move(provider),
                                 std::is_same_v<C, DictionaryDataContainer>
                                     ? DataConfigNode::DictionaryFormatterTypeName
                                     : DataConfigNode::StringFormatterTypeName,
                                 format);
        container->Initialize(false, [](bool) {});
        return container;
    }

    DataTesting::DataTypes registry;
    Testing::TempDir folder;
    Testing::LogCapture log;
};

TEST_F(DataContainerConflictTest, AContainerOverAnotherProviderIsOfTheSameClassFormatterAndFormat) {
    for (const bool dictionary : {true, false}) {
        SCOPED_TRACE(dictionary ? "dictionary" : "whole string");
        const auto format = dictionary ? SerializationFormat::Json : SerializationFormat::Binary;
        auto container = dictionary ? Over<DictionaryDataContainer>(Provider(-1), format)
                                    : Over<StringSerializedDataContainer>(Provider(-1), format);
        container->Key = "Cloud";
        auto other = std::make_shared<MapDataProvider>();
        other->DataIdentifier("1");
        const auto copy = container->CreateDataContainer(other);
        ASSERT_NE(copy, nullptr);
        // The container is held through its base type, so typeid on the dereferenced pointer is
        // what reveals the actual class.
        EXPECT_EQ(typeid(*copy), typeid(*container));
        EXPECT_EQ(copy->Key, "Cloud");
        EXPECT_EQ(copy->Provider(), other);
        // The test gave the other provider nothing but an identifier, so finding the format and
        // formatter here shows that CreateDataContainer also sets up the provider it is handed.
        EXPECT_EQ(other->SerializationFormat(), format);
        EXPECT_EQ(typeid(*other->Formatter()),
                  typeid(*std::dynamic_pointer_cast<MapDataProvider>(container->Provider())->Formatter()));

        log.Clear();
        // Without a provider the result is null, and the log names the concrete class that could
        // not be built.
        EXPECT_EQ(container->CreateDataContainer(nullptr), nullptr);
        EXPECT_TRUE(log.Contains(std::string("Unable to create instance of '") +
                                 (dictionary ? "DictionaryDataContainer" : "StringSerializedDataContainer") +
                                 "'."));
    }
}

TEST_F(DataContainerConflictTest, AProvidersConflictBecomesContainersOverBothSourcesWithItsActions) {
    const auto current = Provider(5);
    const auto alternative = Provider(9);
    const auto container = Over<DictionaryDataContainer>(current, SerializationFormat::Json);
    // The default profile's pair starts with the provider that container already uses, while P2's
    // pair holds two fresh ones. This decides below which container stands for the current side.
    const IDataProvider::ConflictingProviders providers = {
        {"", std::make_shared<ConflictingDataProviders>(current, alternative)},
        {"P2", std::make_shared<ConflictingDataProviders>(Provider(1), Provider(2))}};
    std::string chosen;
    const auto raise = [&] {
        current->DataUpdateConflict().Raise(
            providers, [&] { chosen = "current"; }, [&] { chosen = "alternative"; },
            [&] { chosen = "failed"; });
    };
    raise(); // nobody listens: nothing is built

    DataContainer::ConflictingContainers received;
    DataContainer::Action useAlternative;
    Velmora::ScopedConnection watch = container->DataConflict.Add(
        [&](const DataContainer::ConflictingContainers& containers, const DataContainer::Action&,
            const DataContainer::Action& alternativeAction, const DataContainer::Action&) {
            // Copies are kept because the arguments are references, and both the containers and
            // the action are used after the signal has returned.
            received = containers;
            useAlternative = alternativeAction;
        });
    raise();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received.at("").CurrentDataContainer, container)
        << "the container itself stands for its provider";
    ASSERT_NE(received.at("").AlternativeDataContainer, nullptr);
    // The containers built for the other sources are initialized before their values are read. The
    // 9 comes from alternative and the 1 further down from P2's first provider, so swapped sides
    // or profiles would show up as a wrong number.
    received.at("").AlternativeDataContainer->Initialize([](bool) {});
    EXPECT_EQ(received.at("").AlternativeDataContainer->GetPropertyValue<int>("coins"), 9);
    ASSERT_NE(received.at("P2").CurrentDataContainer, nullptr);
    EXPECT_NE(received.at("P2").CurrentDataContainer, container);
    received.at("P2").CurrentDataContainer->Initialize([](bool) {});
    EXPECT_EQ(received.at("P2").CurrentDataContainer->GetPropertyValue<int>("coins"), 1);
    useAlternative();
    EXPECT_EQ(chosen, "alternative");
}

TEST_F(DataContainerConflictTest, NoticesAreSubscribedAtTheProviderAndIgnoredWithoutOne) {
    // With no provider there is no signal to subscribe to, so the returned connection reports that
    // it is not connected.
    DictionaryDataContainer bare(registry.types);
    EXPECT_FALSE(bare.AddDataUpdated([] {}).Connected());
    EXPECT_FALSE(bare.AddPropertyDataUpdated([](const std::string&) {}).Connected());

    const auto provider = Provider(-1);
    const auto container = Over<DictionaryDataContainer>(provider, SerializationFormat::Json);
    std::vector<std::string> heard;
    std::vector<Velmora::ScopedConnection> watches;
    watches.emplace_back(container->AddDataUpdated([&] { heard.push_back("updated"); }));
    watches.emplace_back(container->AddPropertyDataUpdated(
        [&](const std::string& key) { heard.push_back("updated " + key); }));
    watches.emplace_back(container->AddWillCheckDataConflict([&] { heard.push_back("checking"); }));
    watches.emplace_back(container->AddDataConflictChecked([&] { heard.push_back("checked"); }));
    watches.emplace_back(
        container->AddDataConflictResolutionFinished([&](bool restart, const std::string& error) {
            heard.push_back(restart ? "restart " + error : error);
        }));
    // The handler sits on the provider's own signal, which is why raising the provider's signals
    // directly reaches it.
    EXPECT_EQ(provider->DataUpdated().Count(), 1u);
    provider->DataUpdated().Raise();
    provider->PropertyDataUpdated().Raise("coins");
    provider->WillCheckDataConflict().Raise();
    provider->DataConflictChecked().Raise();
    provider->DataConflictResolutionFinished().Raise(true, "late");
    EXPECT_EQ(heard,
              (std::vector<std::string>{"updated", "updated coins", "checking", "checked", "restart late"}));
    // Destroying the scoped connections must take the handlers off the provider again, because
    // they refer to local variables of the subscriber.
    watches.clear();
    EXPECT_EQ(provider->DataUpdated().Count(), 0u);
}

TEST_F(DataContainerConflictTest, TheSourcesStillToLoadAreLoadedInTurnUntilOneFails) {
    const auto loaded = Over<DictionaryDataContainer>(Provider(5), SerializationFormat::Json);
    // Unlike Over, this stops before Initialize, so the container has a provider but is not loaded
    // yet.
    const auto fresh = [this] {
        auto container = std::make_shared<DictionaryDataContainer>(registry.types);
        container->SetupProvider(Provider(-1), DataConfigNode::DictionaryFormatterTypeName,
                                 SerializationFormat::Json);
        return std::shared_ptr<DataContainer>(container);
    };
    const auto a = fresh();
    const auto b = fresh();
    const auto c = fresh();
    // The first pair contributes b, its alternative, and then a; the second contributes c and
    // skips loaded; the third adds nothing because both of its sides are loaded.
    const DataContainer::ConflictingContainers conflict = {
        {"", {a, b}}, {"P2", {loaded, c}}, {"P3", {loaded, loaded}}};
    const auto pending = DataContainerUtility::SelectUninitializedDataContainers(conflict);
    EXPECT_EQ(pending, (std::vector<std::shared_ptr<DataContainer>>{b, a, c})) << "alternative first";

    std::vector<bool> results;
    // The null entry is skipped and does not count as a failure. The callback comes once for the
    // whole walk, so loading b and a adds a single true to results.
    DataContainerUtility::InitializeContainersSequentially({b, nullptr, a}, true,
                                                           [&](bool success) { results.push_back(success); });
    EXPECT_TRUE(a->IsInitialized());
    EXPECT_TRUE(b->IsInitialized());
    const auto unset = std::make_shared<DictionaryDataContainer>(registry.types); // no provider: fails
    DataContainerUtility::InitializeContainersSequentially(
        std::vector<std::shared_ptr<DataContainer>>{unset, c},
        [&](bool success) { results.push_back(success); });
    EXPECT_FALSE(c->IsInitialized()) << "the walk ends at the first failure";
    // The failed walk left c untouched, so it can still be loaded, this time from a list of
    // read-only containers. Three walks give three results, however many containers each one held.
    DataContainerUtility::InitializeContainersSequentially(
        std::vector<std::shared_ptr<IReadonlyDataContainer>>{c},
        [&](bool success) { results.push_back(success); });
    EXPECT_TRUE(c->IsInitialized());
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
}

TEST_F(DataContainerConflictTest, AReadOnlyViewOfAConfiguredContainerReadsAnyProvider) {
    DataConfigNode node;
    auto& cloud = node.dataContainers.emplace_back();
    cloud.key = "Cloud";
    // The definition names a provider type, but the calls below bring their own provider. The
    // formatter and format match those Provider used for saving, so the entry can be read back.
    cloud.dataContainerDefinitionHistory = {{"Tests.MapDataProvider",
                                             DataConfigNode::DictionaryFormatterTypeName,
                                             SerializationFormat::Json, true}};
    const auto view =
        DataContainerUtility::CreateAndSetupDataContainer("Cloud", Provider(9), &node, registry.types);
    ASSERT_NE(view, nullptr);
    view->Initialize([](bool) {});
    EXPECT_EQ(view->GetPropertyValue<int>("coins"), 9);

    EXPECT_EQ(
        DataContainerUtility::CreateAndSetupDataContainer("Nowhere", Provider(9), &node, registry.types),
        nullptr);
    EXPECT_TRUE(log.Contains("Data Container Config with key 'Nowhere' not found."));
    // The node is passed by address, so emptying the history through this reference changes what
    // the next call looks up: the key is still found, but it has no definition to build from.
    cloud.dataContainerDefinitionHistory.clear();
    EXPECT_EQ(DataContainerUtility::CreateAndSetupDataContainer("Cloud", Provider(9), &node, registry.types),
              nullptr);
    EXPECT_TRUE(log.Contains("Could not create data container from provided config."));
}

} // namespace
