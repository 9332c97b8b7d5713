// Any bytes (and any text as Base64) as the stored save record, read the way the data service
// reads it; and, so that the search starts deep inside valid streams, the stored form of a full
// record overwritten by the input at an offset it names. What reads must write again, read again
// and give the same bytes a second time.
#include "core/diagnostics/Exceptions.h"
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/serialization/BinarySerializer.h"
#include "data/DataTypes.h"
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
    auto& serializer = Serializer();
    Stored first;
    std::string error;
    if (!serializer.TryDeserialize(bytes, first, error))
        return;
    const std::vector<std::uint8_t> written = serializer.Serialize(first);
    Stored second;
    if (!serializer.TryDeserialize(std::span<const std::uint8_t>(written), second, error))
        __builtin_trap();
    if (serializer.Serialize(second) != written)
        __builtin_trap();
    if (first && second && !(*first == *second))
        __builtin_trap();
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
    Check(std::span<const std::uint8_t>(data, size));
    if (size >= 3) {
        std::vector<std::uint8_t> edited = Seed();
        const std::size_t at = ((std::size_t{data[1]} << 8) | data[2]) % edited.size();
        if (data[0] % 2 == 0) {
            edited.resize(std::max(edited.size(), at + size - 3));
            std::copy(data + 3, data + size, edited.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            edited.resize(at);
            edited.insert(edited.end(), data + 3, data + size);
        }
        Check(edited);
    }
    try {
        Check(Velmora::Serialization::BinarySerializer::FromBase64(
            std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const Velmora::CoreException&) {
    }
    return 0;
}
