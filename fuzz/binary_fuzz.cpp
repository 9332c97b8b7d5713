// Any bytes (and any text as Base64) into the binary reader of a registered record graph with
// derived types, shared objects, lists and dictionaries; and, so that the search starts deep
// inside valid streams, the stored form of a full record overwritten by the input at an offset it
// names. What reads must write again, read again and give the same bytes a second time.
#include "core/reflection/TypeRegistry.h"
#include "core/serialization/BinarySerializer.h"
#include "fuzz/BinaryRecordFuzz.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class Mood : std::int32_t { Calm = 0, Angry = 1 };
struct Part {
    virtual ~Part() = default;
    std::int32_t hp = 0;
    std::string name;
};
struct Gun : Part {
    double rate = 0;
    std::vector<std::int32_t> ammo;
};
struct Save {
    std::int32_t level = 0;
    std::int64_t coins = 0;
    bool flag = false;
    float speed = 0;
    Velmora::Decimal money;
    Velmora::DateTime when;
    Mood mood = Mood::Calm;
    char16_t letter = 0;
    std::vector<std::shared_ptr<Part>> parts;
    std::map<std::string, std::shared_ptr<Part>> slots;
    std::map<std::int32_t, std::vector<std::string>> lists;
    Part inPlace;
};

Velmora::Serialization::BinarySerializer& Serializer() {
    static Velmora::TypeRegistry types;
    static Velmora::Serialization::BinarySerializer serializer = [] {
        types.Enum<Mood>("Fuzz.Mood", "Fuzz").Member("Calm", Mood::Calm).Member("Angry", Mood::Angry);
        types.Record<Part>("Fuzz.Part", "Fuzz").Field("hp", &Part::hp).Field("name", &Part::name);
        types.Record<Gun>("Fuzz.Gun", "Fuzz")
            .Base<Part>()
            .Field("rate", &Gun::rate)
            .Field("ammo", &Gun::ammo);
        types.Record<Save>("Fuzz.Save", "Fuzz")
            .FormerlyKnownAs("Fuzz.OldSave, Fuzz")
            .Field("level", &Save::level)
            .Field("coins", &Save::coins)
            .Field("flag", &Save::flag)
            .Field("speed", &Save::speed)
            .Field("money", &Save::money)
            .Field("when", &Save::when)
            .Field("mood", &Save::mood)
            .Field("letter", &Save::letter)
            .Field("parts", &Save::parts)
            .Field("slots", &Save::slots)
            .Field("lists", &Save::lists)
            .Field("inPlace", &Save::inPlace);
        return Velmora::Serialization::BinarySerializer(types);
    }();
    return serializer;
}

void Check(std::span<const std::uint8_t> bytes) {
    FuzzSupport::CheckBinaryRoundTrip<Save>(Serializer(), bytes);
}

const std::vector<std::uint8_t>& Seed() {
    static const std::vector<std::uint8_t> seed = [] {
        Save save;
        save.level = 300;
        save.coins = -1;
        save.money = *Velmora::Decimal::Parse("12.50");
        save.when.ticks = 638000000000000000;
        save.mood = Mood::Angry;
        auto gun = std::make_shared<Gun>();
        gun->name = "minigun";
        gun->ammo = {1, 2, 300};
        save.parts = {gun, std::make_shared<Part>(), nullptr};
        save.slots["front"] = gun;
        save.lists[7] = {"a", ""};
        return Serializer().Serialize(save);
    }();
    return seed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DriveBinaryInput(data, size, Seed(), Check);
    return 0;
}
