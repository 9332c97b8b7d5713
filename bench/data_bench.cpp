// Saving a game-sized record through the default "Local" container (binary, Base64, chunks, one
// store transaction) beside writing the same bytes to a file with one fsync; then loading it back.
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "data/DataTypes.h"
#include "data/containers/DataContainerUtility.h"
#include "data/properties/SmartPropertyTypes.h"
#include "runtime/prefs/PreferencesStore.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace Velmora::Data;

struct Vehicle {
    std::int32_t id = 0;
    bool unlocked = false;
    std::int64_t unlockTime = 0;
    std::vector<std::int32_t> upgrades;
    bool operator==(const Vehicle&) const = default;
};

struct SaveRecord {
    std::int64_t currency = 0;
    std::int32_t level = 0;
    std::vector<Vehicle> vehicles;
    std::vector<std::string> hints;
    std::map<std::string, std::int32_t> missions;
    bool operator==(const SaveRecord&) const = default;
};

struct Fixture {
    Fixture() {
        Velmora::RegisterCoreTypes(types);
        RegisterDataTypes(types);
        types.Record<Vehicle>("Bench.Vehicle", "Bench")
            .Field("id", &Vehicle::id)
            .Field("unlocked", &Vehicle::unlocked)
            .Field("unlockTime", &Vehicle::unlockTime)
            .Field("upgrades", &Vehicle::upgrades);
        types.Record<SaveRecord>("Bench.SaveRecord", "Bench")
            .Field("currency", &SaveRecord::currency)
            .Field("level", &SaveRecord::level)
            .Field("vehicles", &SaveRecord::vehicles)
            .Field("hints", &SaveRecord::hints)
            .Field("missions", &SaveRecord::missions);
        RegisterSmartPropertyType<SaveRecord>(types);

        folder =
            std::filesystem::temp_directory_path() / ("rovanto-data-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Runtime::PreferencesStore::ResetInstance();
        (void)Runtime::PreferencesStore::Instance().Open(folder);

        SaveRecord save;
        save.currency = 123'456'789;
        save.level = 87;
        for (int i = 0; i < 40; ++i)
            save.vehicles.push_back({i, i % 3 == 0, 638'000'000'000'000'000 + i, {i, i + 1, i + 2, i + 3}});
        for (int i = 0; i < 60; ++i)
            save.hints.push_back("hint_" + std::to_string(i));
        for (int i = 0; i < 120; ++i)
            save.missions.emplace("mission_" + std::to_string(i), i * 7);
        auto record = std::make_shared<PropertyData>();
        record->Key = "Game-SaveData4";
        record->property = std::make_shared<Velmora::SmartProperty<SaveRecord>>(save);
        data.emplace(record->Key, record);

        const DataConfigNode config;
        container = DataContainerUtility::CreateFromConfiguration(config.dataContainers.front(), "", types);
        container->Initialize(false, nullptr);
    }
    ~Fixture() {
        container.reset();
        Runtime::PreferencesStore::ResetInstance();
        std::filesystem::remove_all(folder);
    }

    Velmora::TypeRegistry types;
    std::filesystem::path folder;
    PropertiesDataMap data;
    std::shared_ptr<DataContainer> container;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void SaveThroughLocalContainer(benchmark::State& state) {
    Fixture& fixture = Shared();
    auto& cell = dynamic_cast<Velmora::SmartProperty<SaveRecord>&>(*fixture.data.begin()->second->property);
    for (auto _ : state) {
        SaveRecord changed = cell.Value(); // a new value each time, so the store really writes
        ++changed.currency;
        cell.Value(std::move(changed));
        bool saved = false;
        fixture.container->SaveAll(fixture.data, true,
                                   [&](bool success, const std::string&) { saved = success; });
        benchmark::DoNotOptimize(saved);
    }
    state.counters["bytes"] =
        static_cast<double>(Runtime::PreferencesStore::Instance().GetString("chunk_0_0").size());
}
BENCHMARK(SaveThroughLocalContainer)->Unit(benchmark::kMillisecond);

void SameBytesToFileWithOneFsync(benchmark::State& state) {
    Fixture& fixture = Shared();
    bool saved = false;
    fixture.container->SaveAll(fixture.data, true,
                               [&](bool success, const std::string&) { saved = success; });
    const std::string text = Runtime::PreferencesStore::Instance().GetString("chunk_0_0");
    const auto path = fixture.folder / "raw.bin";
    for (auto _ : state) {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        benchmark::DoNotOptimize(::write(file, text.data(), text.size()));
        ::fsync(file);
        ::close(file);
    }
}
BENCHMARK(SameBytesToFileWithOneFsync)->Unit(benchmark::kMillisecond);

void LoadFromLocalContainer(benchmark::State& state) {
    Fixture& fixture = Shared();
    fixture.container->SaveAll(fixture.data, true, [](bool, const std::string&) {});
    for (auto _ : state) {
        PropertiesDataMap loaded;
        benchmark::DoNotOptimize(fixture.container->TryLoadAll(loaded, nullptr));
    }
}
BENCHMARK(LoadFromLocalContainer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
