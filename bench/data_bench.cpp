// Saving a record through the default "Local" container (binary, Base64, chunks, one store
// transaction) beside a truncating write of the same bytes to a file with one fsync, over records
// of about 4 KB, 36 KB (the game's), 360 KB and 3.6 MB of stored text; then loading one back.
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "data/DataTypes.h"
#include "data/containers/DataContainerUtility.h"
#include "data/properties/SmartPropertyTypes.h"
#include "runtime/prefs/PreferencesStore.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace Velmora::Data;

// One element of SaveRecord::vehicles. The defaulted comparison is needed here because
// SaveRecord's own defaulted == compares the two vectors element by element.
struct Vehicle {
    std::int32_t id = 0;
    bool unlocked = false;
    std::int64_t unlockTime = 0;
    std::vector<std::int32_t> upgrades;
    bool operator==(const Vehicle&) const = default;
};

// The value that is saved and loaded, registered below through its member pointers. Equality takes
// in currency, so adding one to it is enough to make two records differ.
struct SaveRecord {
    std::int64_t currency = 0;
    std::int32_t level = 0;
    std::vector<Vehicle> vehicles;
    std::vector<std::string> hints;
    std::map<std::string, std::int32_t> missions;
    bool operator==(const SaveRecord&) const = default;
};

// Set up once and shared by the three benchmarks. Members are destroyed in reverse order, so types
// outlives the container that was created with it.
struct Fixture {
    Fixture() {
        Velmora::RegisterCoreTypes(types);
        RegisterDataTypes(types);
        types.Record<Vehicle>("Bench.Vehicle", "Bench")
            .Field("id", &Vehicle::id)
            .Field("unlocked", &Vehicle::unlocked)
            .Field("unlockTime", &Vehicle::unlockTime)
            .Field("upgrades", &Vehicle::upgrades);
        // Registered after Vehicle, which its vehicles field holds; the property type that wraps
        // the whole record comes last.
        types.Record<SaveRecord>("Bench.SaveRecord", "Bench")
            .Field("currency", &SaveRecord::currency)
            .Field("level", &SaveRecord::level)
            .Field("vehicles", &SaveRecord::vehicles)
            .Field("hints", &SaveRecord::hints)
            .Field("missions", &SaveRecord::missions);
        RegisterSmartPropertyType<SaveRecord>(types);

        // The process id in the name gives two runs at the same time separate folders.
        folder =
            std::filesystem::temp_directory_path() / ("rovanto-data-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Drops the instance the process held before, so the store opened next works in the
        // temporary folder.
        Runtime::PreferencesStore::ResetInstance();
        (void)Runtime::PreferencesStore::Instance().Open(folder);

        const DataConfigNode config;
        container = DataContainerUtility::CreateFromConfiguration(config.dataContainers.front(), "", types);
        container->Initialize(false, nullptr);
    }
    // The container goes first, while the store still exists, and the store is reset before its
    // folder is deleted.
    ~Fixture() {
        container.reset();
        Runtime::PreferencesStore::ResetInstance();
        std::filesystem::remove_all(folder);
    }

    // The record of about `bytes` of stored text: its lists grow together.
    PropertiesDataMap& Data(std::int64_t bytes) {
        // Records are built once per size and then reused, with the value the last benchmark left
        // in them. The returned reference stays valid when other sizes are added, since std::map
        // does not move its elements.
        auto [at, added] = records.try_emplace(bytes);
        if (!added)
            return at->second;
        // 36'000 gives a scale of 120: 120 vehicles, 180 hints and 360 missions. 4'000 gives 13,
        // 19 and 39, the hints rounded down. The lower bound of 1 keeps the lists filled for sizes
        // under 300.
        const std::int64_t scale = std::max<std::int64_t>(1, bytes / 300);
        SaveRecord save;
        save.currency = 123'456'789;
        save.level = 87;
        for (std::int64_t i = 0; i < scale; ++i)
            save.vehicles.push_back({static_cast<std::int32_t>(i), i % 3 == 0, 638'000'000'000'000'000 + i,
                                     {static_cast<std::int32_t>(i), 1, 2, 3}});
        for (std::int64_t i = 0; i < scale * 3 / 2; ++i)
            save.hints.push_back("hint_" + std::to_string(i));
        for (std::int64_t i = 0; i < scale * 3; ++i)
            save.missions.emplace("mission_" + std::to_string(i), static_cast<std::int32_t>(i * 7));
        auto record = std::make_shared<PropertyData>();
        record->Key = "Game-SaveData4";
        record->property = std::make_shared<Velmora::SmartProperty<SaveRecord>>(save);
        at->second.emplace(record->Key, record);
        return at->second;
    }

    // What the last save stored, every chunk in order.
    [[nodiscard]] static std::string StoredText() {
        std::string text;
        const auto& store = Runtime::PreferencesStore::Instance();
        // Chunks are numbered from 0 without gaps; the first number that has no key ends the text.
        for (int chunk = 0; store.HasKey("chunk_0_" + std::to_string(chunk)); ++chunk)
            text += store.GetString("chunk_0_" + std::to_string(chunk));
        return text;
    }

    Velmora::TypeRegistry types;
    std::filesystem::path folder;
    std::map<std::int64_t, PropertiesDataMap> records;
    std::shared_ptr<DataContainer> container;
};

// Built on the first call, inside whichever benchmark runs first but before its timed loop, and
// torn down at process exit.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void SaveThroughLocalContainer(benchmark::State& state) {
    Fixture& fixture = Shared();
    PropertiesDataMap& data = fixture.Data(state.range(0));
    // Data puts exactly one property in each map, so begin() is that record. The reference cast
    // throws if the property holds another type.
    auto& cell = dynamic_cast<Velmora::SmartProperty<SaveRecord>&>(*data.begin()->second->property);
    for (auto _ : state) {
        // Copying and changing the record grows with its size, so it is kept out of the measured
        // time.
        state.PauseTiming();
        SaveRecord changed = cell.Value(); // a new value each time, so the store really writes
        ++changed.currency;
        cell.Value(std::move(changed));
        state.ResumeTiming();
        bool saved = false;
        fixture.container->SaveAll(data, true, [&](bool success, const std::string&) { saved = success; });
        benchmark::DoNotOptimize(saved);
    }
    // Read back from the store, so it reports the real stored size and not the nominal argument.
    state.counters["bytes"] = static_cast<double>(Fixture::StoredText().size());
}

void SameBytesToFileWithOneFsync(benchmark::State& state) {
    Fixture& fixture = Shared();
    // Saved once before the loop so that the store holds the record of this size, whose text is
    // then copied out.
    fixture.container->SaveAll(fixture.Data(state.range(0)), true, [](bool, const std::string&) {});
    const std::string text = Fixture::StoredText();
    const auto path = fixture.folder / "raw.bin";
    for (auto _ : state) {
        // O_TRUNC empties the file on each pass, so the whole text is written again. Opening and
        // closing are timed along with the write and the fsync.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        benchmark::DoNotOptimize(::write(file, text.data(), text.size()));
        ::fsync(file);
        ::close(file);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Each size saved, then the same bytes written, so the two of one size run back to back.
void RecordSizes(benchmark::internal::Benchmark* bench) {
    // Wall time is used because waiting for the disk in fsync takes hardly any CPU time.
    bench->ArgName("text")->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(SaveThroughLocalContainer)->Apply(RecordSizes)->Arg(4'000)->Arg(36'000)->Arg(360'000)->Arg(3'600'000);
BENCHMARK(SameBytesToFileWithOneFsync)
    ->Apply(RecordSizes)
    ->Arg(4'000)
    ->Arg(36'000)
    ->Arg(360'000)
    ->Arg(3'600'000);

void LoadFromLocalContainer(benchmark::State& state) {
    Fixture& fixture = Shared();
    fixture.container->SaveAll(fixture.Data(36'000), true, [](bool, const std::string&) {});
    for (auto _ : state) {
        // A fresh map for each pass, so no pass finds entries loaded by the one before; destroying
        // it is timed too.
        PropertiesDataMap loaded;
        benchmark::DoNotOptimize(fixture.container->TryLoadAll(loaded, nullptr));
    }
}
BENCHMARK(LoadFromLocalContainer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
