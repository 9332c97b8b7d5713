// The data service end to end: SaveAll of a game-sized record (registry, save controller, container
// controller, binary text, chunks, one store transaction), and one property save that goes through
// the batcher (a batching container whose window ends at once).
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "data/DataService.h"
#include "data/DataTypes.h"
#include "data/properties/SmartPropertyTypes.h"
#include "runtime/base/Log.h"
#include "runtime/prefs/PreferencesStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace Velmora::Data;

// The game-sized record, held in a property of the "Cloud" container. A changed first counter
// makes it unequal to the value before.
struct Progress {
    std::vector<std::int64_t> counters;
    std::vector<std::string> unlocked;
    bool operator==(const Progress&) const = default;
};

// Runs a whole service over three containers: the default one, "Cloud" for the large record and
// "Batched" for the single counter. The benchmarks reach the two properties through record and
// counter.
struct Fixture {
    Fixture() {
        // Messages below Warning are dropped, so that logging them does not add to the measured
        // time.
        Runtime::SetMinimumLogLevel(static_cast<int>(Runtime::LogLevel::Warning));
        Velmora::RegisterCoreTypes(types);
        RegisterDataTypes(types);
        types.Record<Progress>("Bench.Progress", "Bench")
            .Field("counters", &Progress::counters)
            .Field("unlocked", &Progress::unlocked);
        RegisterSmartPropertyType<Progress>(types);

        folder = std::filesystem::temp_directory_path() /
                 ("rovanto-dataservice-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Runtime::PreferencesStore::ResetInstance();
        (void)Runtime::PreferencesStore::Instance().Open(folder);

        auto node = std::make_shared<DataConfigNode>();
        // Both new containers start as copies of the first, then get their own key and identifier.
        // Finish with the cloud reference before the next emplace_back, which may move the
        // elements.
        auto& cloud = node->dataContainers.emplace_back(node->dataContainers.front());
        cloud.key = "Cloud";
        cloud.uniqueDataIdentifier = "1";
        auto& batched = node->dataContainers.emplace_back(node->dataContainers.front());
        batched.key = "Batched";
        batched.uniqueDataIdentifier = "2";
        batched.enableSaveBatching = true;
        batched.saveBatchingDuration = 0.0f;
        // Runs after both copies are added, so it covers all three containers. With manual saving,
        // the saves measured are the ones the benchmarks ask for.
        for (auto& container : node->dataContainers) {
            container.savingMode = SavingMode::ManualOnly;
            container.serializeOnThread = false; // the whole save inside the measured call
        }
        service = std::make_unique<DataService>(types);
        // The configuration has to be in place before Initialize, and the properties are fetched
        // after it.
        service->UseConfigNode(node);
        service->Initialize();

        Progress progress;
        // The list must not be empty: SaveAllOfAGameRecord increments its first element.
        for (int i = 0; i < 1500; ++i)
            progress.counters.push_back(638'000'000'000'000'000 + i);
        for (int i = 0; i < 200; ++i)
            progress.unlocked.push_back("vehicle_or_mission_" + std::to_string(i));
        // Fetched with an empty default and then given the large value. The last argument is the
        // key of a container configured above.
        record = service->GetProperty<Progress>("Game-SaveData4", Progress{}, "Cloud");
        record->Value(progress);
        counter = service->GetProperty<std::int32_t>("sfxVolumeTurns", 0, "Batched");
    }
    // The service is shut down and released while the store is still open; the folder is deleted
    // last.
    ~Fixture() {
        service->Deinitialize();
        service.reset();
        Runtime::PreferencesStore::ResetInstance();
        std::filesystem::remove_all(folder);
    }

    Velmora::TypeRegistry types;
    std::filesystem::path folder;
    std::unique_ptr<DataService> service;
    std::shared_ptr<Velmora::SmartProperty<Progress>> record;
    std::shared_ptr<Velmora::SmartProperty<std::int32_t>> counter;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Copying the record, with its 1500 counters and 200 strings, happens inside the timed loop and is
// part of the result.
void SaveAllOfAGameRecord(benchmark::State& state) {
    Fixture& fixture = Shared();
    for (auto _ : state) {
        Progress changed = fixture.record->Value(); // a new value each time, so the store really writes
        ++changed.counters.front();
        fixture.record->Value(std::move(changed));
        bool saved = false;
        fixture.service->SaveAllImmediately([&](bool success) { saved = success; });
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(SaveAllOfAGameRecord)->Unit(benchmark::kMillisecond);

// The counter goes up by one before each save, so the value differs from the one saved before. The
// key must be the one the fixture used to fetch the counter.
void OneBatchedPropertySave(benchmark::State& state) {
    Fixture& fixture = Shared();
    for (auto _ : state) {
        fixture.counter->Value(fixture.counter->Value() + 1);
        bool saved = false;
        fixture.service->SaveProperty("sfxVolumeTurns",
                                      [&](const std::string&, bool success) { saved = success; });
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(OneBatchedPropertySave)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
