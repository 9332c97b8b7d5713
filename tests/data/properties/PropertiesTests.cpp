/*
 * Exercises the registry that hands out shared value cells by key and keeps a record for each one,
 * naming the container it belongs to. The fixture configures containers A and B and pins one
 * property to A; the tests then request, load, move, overwrite and remove properties. Results are
 * read from three sides: the returned cell, the record behind it, and the events and log messages
 * raised on the way. A cell that has been handed out must stay the same object through later
 * requests and loads, because callers hold on to it.
 */
#include "data/properties/Properties.h"

#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::Data;
using Velmora::SmartProperty;

class PropertiesTest : public ::testing::Test {
protected:
    // A is filled in completely before B is added, since a second emplace_back may invalidate the
    // reference to the first element if the container is a vector. The three entries given for the
    // pinned property are what its version of 3 is checked against later.
    PropertiesTest() {
        auto& a = config.dataContainers.emplace_back();
        a.key = "A";
        a.uniqueDataIdentifier = "1";
        a.propertiesDefinitions.push_back({"pinned", {"C1", "C2", "C3"}});
        auto& b = config.dataContainers.emplace_back();
        b.key = "B";
        b.uniqueDataIdentifier = "2";
        properties.Initialize(&config);
        created = properties.PropertyCreated.Add(
            [this](PropertyData& record) { createdKeys.push_back(record.Key); });
    }

    // Declaration order matters: properties is built from registry.types, and the created
    // connection is destroyed before the key list its handler writes to and before the event it is
    // attached to. The log capture exists before the constructor body runs, so it also sees
    // messages from Initialize.
    DataTesting::DataTypes registry;
    DataConfigNode config;
    Properties properties{registry.types};
    std::vector<std::string> createdKeys;
    Velmora::ScopedConnection created;
    Testing::LogCapture log;
};

TEST_F(PropertiesTest, TheFirstRequestCreatesTheCellAndLaterOnesShareIt) {
    const auto first = properties.GetProperty<int>("k", 5);
    // The default of 9 is ignored because the cell already exists with 5.
    const auto second = properties.GetProperty<int>("k", 9);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->Value(), 5);
    EXPECT_EQ(createdKeys, std::vector<std::string>{"k"});
    EXPECT_EQ(properties.GetPropertyData("k")->CurrentDataContainerKey(), "Local");
    EXPECT_TRUE(
        log.Contains("Create Property data 'k' with default value '5', Data Container 'Local', version '0'"));
    // Compares addresses, so the registry has to return the same type object for int on both
    // paths.
    EXPECT_EQ(properties.GetPropertyValueType("k"), &registry.types.Of<int>());
    EXPECT_EQ(properties.GetPropertyValueType("unknown"), nullptr);
}

TEST_F(PropertiesTest, AnotherCellTypeOrAKeyWithASemicolonGivesNone) {
    ASSERT_TRUE(properties.GetProperty<std::string>("k"));
    // A type mismatch gives an empty pointer and does not replace the existing string cell.
    EXPECT_FALSE(properties.GetProperty<int>("k"));
    EXPECT_TRUE(log.Contains("Property with Key 'k' was already created with different type "
                             "'Velmora.SmartProperty`1[[System.String, mscorlib]]'."));
    // Stored key indexes use ';' as their separator, so such a key could not be read back as one
    // key. It is refused before a record is made.
    EXPECT_FALSE(properties.GetProperty<int>("a;b"));
    EXPECT_FALSE(properties.ContainsPropertyKey("a;b"));
    EXPECT_TRUE(log.Contains("Property key 'a;b' contains ';'"));
}

TEST_F(PropertiesTest, ContainersAreSettledByConfigurationAndRequest) {
    // The configured container wins over the requested one: B is asked for, A is used, and the
    // caller still gets a working cell.
    const auto pinned = properties.GetProperty<int>("pinned", 0, "B");
    EXPECT_TRUE(
        log.Contains("Trying to get property 'pinned' from container 'B', but it is configured in Data "
                     "Config with container 'A'. Container 'A' will be used for this property."));
    EXPECT_EQ(properties.GetPropertyData("pinned")->CurrentDataContainerKey(), "A");
    EXPECT_EQ(properties.GetPropertyData("pinned")->version, 3u);
    EXPECT_EQ(properties.GetProperty<int>("pinned", 0, "B"), pinned);
    EXPECT_TRUE(
        log.Contains("You are trying to access property 'pinned' from two different data containers: 'A' "
                     "and 'B'."));

    // An unknown container still yields a cell, but its record has an empty container key, which
    // keeps it from being saved.
    ASSERT_TRUE(properties.GetProperty<int>("loose", 1, "Nowhere"));
    EXPECT_EQ(properties.GetPropertyData("loose")->CurrentDataContainerKey(), "");
    EXPECT_TRUE(
        log.Contains("Attempting to GetProperty 'loose' from data container 'Nowhere', but 'Nowhere' is "
                     "not valid data container. Property will not be saved."));
}

TEST_F(PropertiesTest, LoadedRecordsMoveWhenAskedForInAnotherContainer) {
    // Stands in for a record read from storage. Adding it must not raise PropertyCreated, which is
    // meant for new properties.
    auto loaded = std::make_shared<PropertyData>();
    loaded->Key = "score";
    loaded->LoadingDataContainerKey = "A";
    loaded->property = std::make_shared<SmartProperty<int>>(40);
    properties.SetPropertyData(loaded);
    EXPECT_TRUE(createdKeys.empty());

    // The loaded 40 beats the default of 0, and asking in B records a pending move from A to B
    // that counts for both containers.
    ASSERT_EQ(properties.GetProperty<int>("score", 0, "B")->Value(), 40);
    ASSERT_EQ(properties.MovedProperties().size(), 1u);
    EXPECT_TRUE(properties.WasPropertyMovedToOrFromContainer("A"));
    EXPECT_TRUE(properties.WasPropertyMovedToOrFromContainer("B"));
    EXPECT_FALSE(properties.WasPropertyMovedToOrFromContainer("Local"));

    // Going back to A and out to B again must end with one pending move, not a growing list.
    properties.MoveProperties("B", "A");
    properties.MoveProperties("A", "B");
    EXPECT_EQ(properties.MovedProperties().size(), 1u);

    // Requesting a temporary property by container turns it into a regular one of A. The cell is
    // kept and no move is recorded.
    auto temporary = properties.GetTemporaryProperty<bool>("t");
    EXPECT_EQ(properties.GetProperty<bool>("t", false, "A"), temporary);
    EXPECT_EQ(properties.GetPropertyData("t")->CurrentDataContainerKey(), "A");
    EXPECT_EQ(properties.MovedProperties().size(), 1u);
}

TEST_F(PropertiesTest, StoredValuesOfAnotherTypeAreSkippedAndTheCellKeepsItsValue) {
    const auto cell = properties.GetProperty<int>("k", 7);
    int changes = 0;
    Velmora::ScopedConnection counting = cell->ValueChanged().Add([&](const int&) { ++changes; });

    // A record of the wrong type must change nothing, neither the value nor the loading container,
    // which stays Local instead of becoming A.
    auto wrong = std::make_shared<PropertyData>();
    wrong->Key = "k";
    wrong->LoadingDataContainerKey = "A";
    wrong->property = std::make_shared<SmartProperty<std::string>>("text");
    properties.SetPropertyData(wrong);
    EXPECT_EQ(cell->Value(), 7);
    EXPECT_EQ(properties.GetPropertyData("k")->LoadingDataContainerKey, "Local");
    EXPECT_TRUE(log.Contains("Stored value of property 'k' is a"));

    auto right = std::make_shared<PropertyData>();
    right->Key = "k";
    right->LoadingDataContainerKey = "Local";
    right->property = std::make_shared<SmartProperty<int>>(8);
    properties.SetPropertyData(right);
    // The loaded value is written into the existing cell, so holders see 8. One change in total
    // shows that the rejected record raised none.
    EXPECT_EQ(cell->Value(), 8);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(properties.GetProperty<int>("k"), cell);
}

TEST_F(PropertiesTest, UntypedCreationChecksTheDefaultAndRemovalReportsIt) {
    const auto cell =
        properties.GetProperty("u", registry.types.Of<std::int64_t>(), std::any(std::int64_t{12}), "B");
    ASSERT_TRUE(cell);
    EXPECT_EQ(std::any_cast<std::int64_t>(cell->ValueObject()), 12);
    // std::any(1) holds an int, not an std::int64_t, and is not converted. The throw must also
    // leave no half-made record behind.
    EXPECT_THROW((void)properties.GetProperty("v", registry.types.Of<std::int64_t>(), std::any(1), "B"),
                 Velmora::CoreException);
    EXPECT_FALSE(properties.ContainsPropertyKey("v"));

    std::vector<std::string> removed;
    Velmora::ScopedConnection removing =
        properties.PropertyRemoved.Add([&](PropertyData& record) { removed.push_back(record.Key); });
    EXPECT_FALSE(properties.RemoveProperty("unknown"));
    EXPECT_TRUE(properties.RemoveProperty("u"));
    EXPECT_EQ(removed, std::vector<std::string>{"u"});
}

TEST_F(PropertiesTest, RecordsRaisePropertyUpdatedOnlyWhileSomeoneListens) {
    const auto cell = properties.GetProperty<int>("k");
    const auto record = properties.GetPropertyData("k");
    int updates = 0;
    // A plain Connection is used so that the test decides when listening ends; only the change to
    // 1 is counted, not the one to 2.
    Velmora::Connection listening = record->PropertyUpdated([&](PropertyData&) { ++updates; });
    cell->Value(1);
    listening.Disconnect();
    cell->Value(2);
    EXPECT_EQ(updates, 1);
}

} // namespace
