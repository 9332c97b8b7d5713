/*
 * Saves typed properties through data containers into the preferences store, then checks what
 * comes back and what the store holds. The fixture opens a store in a temporary folder and builds
 * containers from the default configuration, whose first entry uses the binary form and whose
 * internal entry uses JSON. Answers come through callbacks that may arrive later, so a helper
 * pumps the main-thread queue until they do. Writing and reading mostly use separate containers,
 * so values have to travel through the store. One test swaps in a serializer that withholds its
 * results to control the order in which saves finish.
 */
#include "data/containers/DataContainerUtility.h"

#include "core/utility/ThreadUtility.h"
#include "data/containers/StringSerializedDataContainer.h"
#include "data/properties/SmartPropertyTypes.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataFolders.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/FileText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace Velmora::Data;
using Velmora::DateTime;
using Velmora::SmartProperty;

enum class Gear : std::int32_t { Low = 1, High = 7 };

struct Upgrades {
    std::int32_t level = 0;
    std::string name;
    std::vector<std::int64_t> history;
    bool operator==(const Upgrades&) const = default;
};

class DataContainerTest : public ::testing::Test {
protected:
    DataContainerTest() {
        registry.types.Enum<Gear>("Tests.Gear", "Tests").Member("Low", Gear::Low).Member("High", Gear::High);
        registry.types.Record<Upgrades>("Tests.Upgrades", "Tests")
            .Field("level", &Upgrades::level)
            .Field("name", &Upgrades::name)
            .Field("history", &Upgrades::history);
        RegisterSmartPropertyType<Gear>(registry.types);
        RegisterSmartPropertyType<Upgrades>(registry.types);
        // The store is a shared instance, so what an earlier test left is dropped before Open.
        // EXPECT is used because the ASSERT macros return from the function and do not compile in
        // a constructor.
        Runtime::PreferencesStore::ResetInstance();
        EXPECT_TRUE(Store().Open(folder / "data"));
        DataTesting::UseFoldersBelow(folder.Path());
    }
    // The body runs before the members are destroyed, so the store is let go while its folder
    // still exists.
    ~DataContainerTest() override { Runtime::PreferencesStore::ResetInstance(); }

    static Runtime::PreferencesStore& Store() { return Runtime::PreferencesStore::Instance(); }

    std::shared_ptr<DataContainer> Container(const DataContainerConfiguration& configuration,
                                             const std::string& profile = "") {
        auto container =
            DataContainerUtility::CreateFromConfiguration(configuration, profile, registry.types);
        bool initialized = false;
        // The callback writes to a local, so the answer has to come before Initialize returns; a
        // later one would fail the check below.
        container->Initialize(false, [&](bool success) { initialized = success; });
        EXPECT_TRUE(initialized);
        return container;
    }
    const DataContainerConfiguration& Local() const { return config.dataContainers.front(); }
    const DataContainerConfiguration& Internal() const { return *config.internalDataContainer; }

    // T comes from the argument: 5 gives SmartProperty<int>, so a 64-bit number or a string has to
    // be spelled as that type or the stored type changes.
    template <typename T> static std::shared_ptr<PropertyData> Record(std::string key, T value) {
        auto record = std::make_shared<PropertyData>();
        record->Key = std::move(key);
        record->property = std::make_shared<SmartProperty<T>>(std::move(value));
        return record;
    }
    // Waits (pumping the main-thread queue) until `done`.
    static void PumpUntil(const bool& done) {
        // The awaited callback sets done through the reference, so it is read again on each pass.
        // Up to 2000 passes with a 1 ms sleep give at least about two seconds; a callback that
        // already ran skips the loop.
        for (int i = 0; i < 2000 && !done; ++i) {
            Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
            if (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done);
    }
    static bool SaveAll(DataContainer& container, const PropertiesDataMap& data, bool force = true) {
        bool done = false;
        bool result = false;
        container.SaveAll(data, force, [&](bool success, const std::string&) {
            result = success;
            done = true;
        });
        PumpUntil(done);
        return result;
    }

    DataTesting::DataTypes registry;
    DataConfigNode config;
    Testing::TempDir folder;
};

TEST_F(DataContainerTest, ValuesOfEveryKindRoundTripInBothForms) {
    for (const bool threaded : {false, true})
        for (const DataContainerConfiguration* configuration : {&Local(), &Internal()}) {
            SCOPED_TRACE(configuration->key + (threaded ? " on a thread" : ""));
            // JSON text keeps 15 significant digits and whole seconds; the binary form keeps every bit.
            const bool binary = configuration == &Local();
            const double precise = binary ? 1.0 / 3.0 : 0.125;
            DateTime moment;
            ASSERT_TRUE(DateTime::FromParts(2024, 5, 1, 13, 45, 10, binary ? 1234 : 0, moment));
            // The big value is -(2^53 + 1), which a double cannot hold, so a detour through
            // floating point would change its last digit from 3 to 2. The text mixes a non-ASCII
            // letter, quotes, a semicolon and a hash to exercise escaping.
            const PropertiesDataMap data{
                {"flag", Record("flag", true)},
                {"big", Record("big", std::int64_t{-9'007'199'254'740'993})},
                {"ratio", Record("ratio", 0.1f)},
                {"precise", Record("precise", precise)},
                {"when", Record("when", moment)},
                {"gear", Record("gear", Gear::High)},
                {"text", Record("text", std::string("naïve \"quoted\" ; # text"))},
                {"upgrades", Record("upgrades", Upgrades{3, "armour", {1, 2, 3}})},
            };
            auto writer = Container(*configuration);
            writer->SerializeOnThread = threaded;
            ASSERT_TRUE(SaveAll(*writer, data, false));

            auto reader = Container(*configuration);
            PropertiesDataMap loaded;
            ASSERT_TRUE(reader->TryLoadAll(loaded, nullptr));
            ASSERT_EQ(loaded.size(), data.size());
            EXPECT_TRUE(reader->GetPropertyValue<bool>("flag"));
            EXPECT_EQ(reader->GetPropertyValue<std::int64_t>("big"), -9'007'199'254'740'993);
            EXPECT_EQ(reader->GetPropertyValue<float>("ratio"), 0.1f);
            EXPECT_EQ(reader->GetPropertyValue<double>("precise"), precise);
            EXPECT_EQ(reader->GetPropertyValue<DateTime>("when"), moment);
            EXPECT_EQ(reader->GetPropertyValue<Gear>("gear"), Gear::High);
            EXPECT_EQ(reader->GetPropertyValue<std::string>("text"), "naïve \"quoted\" ; # text");
            EXPECT_EQ(reader->GetPropertyValue<Upgrades>("upgrades"), (Upgrades{3, "armour", {1, 2, 3}}));
            // The rounds reuse the same keys, so without this the second pass over a container
            // could succeed on values left by the first.
            Store().DeleteAll();
        }
}

TEST_F(DataContainerTest, TheDefaultContainersStoreTheirExactLayout) {
    const PropertiesDataMap data{{"score", Record("score", 5)}};
    for (const std::string profile : {"", "P"}) {
        SCOPED_TRACE("profile '" + profile + "'");
        Store().DeleteAll();
        // For profile P the index key becomes P#dict_formatter_meta_0, while the chunk name stored
        // under it stays chunk_0_0 without the prefix.
        const std::string prefix = profile.empty() ? "" : profile + "#";
        ASSERT_TRUE(SaveAll(*Container(Local(), profile), data));
        ASSERT_TRUE(SaveAll(*Container(Internal(), profile), data));

        EXPECT_EQ(Store().GetString(prefix + "dict_formatter_meta_0"), "chunk_0_0");
        const std::string chunk = Store().GetString(prefix + "chunk_0_0");
        EXPECT_FALSE(chunk.empty());
        EXPECT_EQ(
            chunk.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
        // The internal container has no profile support: bare keys whatever the profile.
        EXPECT_EQ(Store().GetString("dict_formatter_meta_-1"), "score");
        // The literal pins field order, type name and version text, so a change to the stored form
        // of any of them shows up here.
        EXPECT_EQ(
            Store().GetString("score"),
            R"({"property":{"core_InstanceType":"Velmora.SmartProperty`1[[System.Int32, mscorlib]], Core",)"
            R"("storedValue":5},"version":0})");
        // With an empty profile the prefix is empty and the key does exist, so the second operand
        // lets that round pass; the check bites for P, where P#dict_formatter_meta_-1 must be
        // absent.
        EXPECT_FALSE(Store().HasKey(prefix + "dict_formatter_meta_-1") && !profile.empty());
    }
}

TEST_F(DataContainerTest, UnreadableTextIsDumpedPrivatelyAndFailsTheLoadWithoutBeingOverwritten) {
    Testing::LogCapture log;
    // The index is valid and names an existing chunk, so the failure comes from decoding the chunk
    // and not from a missing key.
    Store().SetString("dict_formatter_meta_0", "chunk_0_0");
    Store().SetString("chunk_0_0", "not base64 at all!");
    auto container = Container(Local());
    PropertiesDataMap loaded;
    EXPECT_FALSE(container->TryLoadAll(loaded, nullptr));
    EXPECT_TRUE(log.Contains("Saved invalid data dump at '"));

    const auto dumps = folder / "persistent" / "DataContainerDump";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dumps))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("StringSerializedDataContainer_Local_"));
    struct stat info {};
    ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves read and write to the owner and nothing to
    // the group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Starting at true makes the check fail as well when the callback does not run during the
    // call.
    bool reported = true;
    container->SaveProperty(
        Record("score", 1), true,
        [&](const std::shared_ptr<PropertyData>&, bool success, const std::string&) { reported = success; });
    EXPECT_FALSE(reported);
    EXPECT_EQ(Store().GetString("chunk_0_0"), "not base64 at all!");

    // The same damage found again adds no dump; new damage does, up to the cap of this
    // container, which never prunes its first dump nor counts another container's.
    const std::string first = files[0].filename().string();
    for (int i = 0; i < 15; ++i)
        (void)container->TryLoadAll(loaded, nullptr);
    const auto count = [&] {
        return std::distance(std::filesystem::directory_iterator(dumps), std::filesystem::directory_iterator());
    };
    EXPECT_EQ(count(), 1);
    Testing::WriteFile(dumps / "StringSerializedDataContainer_Cloud_2020-01-01T00:00:00_1.txt", "other");
    for (int i = 0; i < 15; ++i) {
        Store().SetString("chunk_0_0", "damage number " + std::to_string(i));
        (void)container->TryLoadAll(loaded, nullptr);
    }
    // The 15 new texts and the first one make 16 candidates for this container; the extra 1 is the
    // Cloud file, which lies outside its cap.
    EXPECT_EQ(count(), static_cast<long>(DataContainer::MaxDumpFiles) + 1);
    EXPECT_EQ(Testing::ReadFile(dumps / first), "not base64 at all!");
    EXPECT_TRUE(std::filesystem::exists(dumps / "StringSerializedDataContainer_Cloud_2020-01-01T00:00:00_1.txt"));
}

// Hands asynchronous results out only when the test says so, in the order it chooses.
class HeldSerializer : public IContainerSerializer {
public:
    explicit HeldSerializer(std::shared_ptr<IContainerSerializer> inner) : inner_(std::move(inner)) {}
    Result Serialize(const void* value, const Velmora::TypeInfo& type) override {
        return inner_->Serialize(value, type);
    }
    // The value is serialized at once and just the delivery waits, so a held entry carries the
    // value, and the effect of fail, as they were at the call. Callback and result are copied into
    // the closure because the call's own objects are gone when it runs.
    void SerializeAsync(const void* value, const Velmora::TypeInfo& type, Callback callback) override {
        Result result = fail ? Result{false, {}, "worker failed"} : inner_->Serialize(value, type);
        held.emplace_back([callback, result] { callback(result); });
    }
    bool SupportsThreads() const override { return true; }
    Velmora::Instance Deserialize(std::string_view text, const Velmora::TypeInfo& type,
                                  std::string& error) override {
        return inner_->Deserialize(text, type, error);
    }

    bool fail = false;
    // Entry 0 is the oldest request. Running an entry does not remove it, so a test clears the
    // queue itself.
    std::deque<std::function<void()>> held;

private:
    std::shared_ptr<IContainerSerializer> inner_;
};

TEST_F(DataContainerTest, OverlappingSavesNeverLeaveOlderDataAndWorkerFailuresReportFalse) {
    auto container = Container(Local());
    container->SerializeOnThread = true;
    auto held = std::make_shared<HeldSerializer>(
        MakeContainerSerializer(SerializationFormat::Binary, registry.types));
    container->SetSerializer(held);

    std::vector<bool> results;
    // This calls the container directly: the fixture's SaveAll would pump until the answer came,
    // and none comes before the test runs a held entry.
    const auto save = [&](int value) {
        container->SaveAll({{"score", Record("score", value)}}, false,
                           [&](bool success, const std::string&) { results.push_back(success); });
    };
    save(1);
    save(2);
    held->held.back()();  // the newer completes first
    held->held.front()(); // then the older one
    // Both saves report success, although the older result arrives last and must not replace 2
    // with 1.
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(Container(Local())->GetPropertyValue<int>("score"), 2);

    held->fail = true;
    // The two delivered entries are still queued; clearing them makes front() the entry of
    // save(3).
    held->held.clear();
    save(3);
    held->held.front()();
    EXPECT_EQ(results.back(), false);
    EXPECT_EQ(Container(Local())->GetPropertyValue<int>("score"), 2);
}

TEST_F(DataContainerTest, AFailingStoreWriteReportsFailure) {
    Runtime::PreferencesStore::ResetInstance(); // closed: nothing can reach a file
    for (const DataContainerConfiguration* configuration : {&Local(), &Internal()}) {
        SCOPED_TRACE(configuration->key);
        auto container = Container(*configuration);
        std::string error;
        bool result = true;
        // The fixture's SaveAll drops the error text, so the container is called directly. No
        // queue is pumped, which means the answer has to arrive during the call.
        container->SaveAll({{"score", Record("score", 1)}}, true, [&](bool success, const std::string& text) {
            result = success;
            error = text;
        });
        EXPECT_FALSE(result);
        EXPECT_EQ(error, DataContainer::ProviderSaveError);
    }
}

} // namespace
