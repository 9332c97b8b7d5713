// The stored save record, read the way the data service reads it, from any bytes, from the stored
// form of a full record edited by the input, and from any text as Base64; both reads must also be
// equal as records.
#include "core/diagnostics/Exceptions.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/serialization/BinarySerializer.h"
#include "data/DataTypes.h"
#include "fuzz/BinaryRecordFuzz.h"
#include "game/GameTypes.h"
#include "game/records/SaveData.h"
#include "runtime/base/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Stored = std::shared_ptr<Game::SaveData>;

Velmora::Serialization::BinarySerializer& Serializer() {
    static Velmora::TypeRegistry types;
    static Velmora::Serialization::BinarySerializer serializer = [] {
        Runtime::SetLogSink([](Runtime::LogLevel, std::string_view, void*) {}, nullptr);
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        Game::RegisterGameTypes(types);
        Velmora::Exceptions::Initialize(std::make_shared<Velmora::SmartProperty<std::string>>("false"));
        return Velmora::Serialization::BinarySerializer(types);
    }();
    return serializer;
}

void Check(std::span<const std::uint8_t> bytes) {
    FuzzSupport::CheckBinaryRoundTrip<Stored>(Serializer(), bytes, [](const Stored& first, const Stored& second) {
        return !first == !second && (!first || *first == *second);
    });
}

const std::vector<std::uint8_t>& Seed() {
    static const std::vector<std::uint8_t> seed = [] {
        auto save = std::make_shared<Game::SaveData>();
        save->currentLevel = 4;
        save->currencyCount = 123456789012LL;
        save->unlockedVehicles = {"jeep", "buggy"};
        save->missions = std::make_shared<std::vector<Game::MissionSaveData>>(
            std::vector<Game::MissionSaveData>{{"cars_5", 3, false, 200}, {"shop_1", 1, true, 200}});
        save->rents = {{"tank", Velmora::DateTime{638400000000000000}}};
        save->freeUpgrades = {0, 1, 0};
        return Serializer().Serialize(Stored(save));
    }();
    return seed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DriveBinaryInput(data, size, Seed(), Check);
    return 0;
}
