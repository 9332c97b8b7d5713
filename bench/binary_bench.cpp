// Binary serialize and deserialize of a record the size of the game's saved record (about 60
// fields with lists and dictionaries) beside the JSON object writer and reader on the same graph;
// Base64 encode and decode throughput.
#include "core/json/Json.h"
#include "core/reflection/TypeRegistry.h"
#include "core/serialization/Base64.h"
#include "core/serialization/BinarySerializer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Save() fills this from a brace list in declaration order, so moving a member changes which value
// it receives.
struct Mission {
    std::string id;
    std::int32_t progress = 0;
    std::int32_t target = 0;
    bool done = false;
};
// Also filled by position from a brace list. It is the value type of a map below and holds a list
// itself, which gives the graph its deepest nesting: record, map, record, list.
struct Vehicle {
    std::int32_t level = 0;
    float armour = 0;
    bool unlocked = false;
    std::vector<std::int32_t> upgrades;
};
// Has 54 members: 48 single values, then three lists and three maps. A new member needs a Field
// line in Types() to be registered and a line in Save() to hold anything but its default.
struct SaveData {
    std::int32_t int0 = 0;
    std::int32_t int1 = 0;
    std::int32_t int2 = 0;
    std::int32_t int3 = 0;
    std::int32_t int4 = 0;
    std::int32_t int5 = 0;
    std::int32_t int6 = 0;
    std::int32_t int7 = 0;
    std::int32_t int8 = 0;
    std::int32_t int9 = 0;
    std::int32_t int10 = 0;
    std::int32_t int11 = 0;
    std::int32_t int12 = 0;
    std::int32_t int13 = 0;
    std::int32_t int14 = 0;
    std::int32_t int15 = 0;
    std::int32_t int16 = 0;
    std::int32_t int17 = 0;
    std::int32_t int18 = 0;
    std::int32_t int19 = 0;
    float float0 = 0;
    float float1 = 0;
    float float2 = 0;
    float float3 = 0;
    float float4 = 0;
    float float5 = 0;
    float float6 = 0;
    float float7 = 0;
    float float8 = 0;
    float float9 = 0;
    bool bool0 = false;
    bool bool1 = false;
    bool bool2 = false;
    bool bool3 = false;
    bool bool4 = false;
    bool bool5 = false;
    bool bool6 = false;
    bool bool7 = false;
    std::string text0;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
    std::string text5;
    std::int64_t long0 = 0;
    std::int64_t long1 = 0;
    std::int64_t long2 = 0;
    std::int64_t long3 = 0;
    std::vector<std::int32_t> unlockedVehicles;
    std::vector<float> bestTimes;
    std::vector<Mission> missions;
    std::map<std::string, std::int32_t> upgrades;
    std::map<std::string, bool> flags;
    // Keyed by integer, unlike the two maps above, so both kinds of key are exercised.
    std::map<std::int32_t, Vehicle> vehicles;
};

// Returns the one registry that the binary and the JSON benchmarks share, so both formats work
// from the same field lists.
Velmora::TypeRegistry& Types() {
    static Velmora::TypeRegistry types;
    // The initialiser of a local static runs once, on the first call, so later calls do not
    // register the records again. The registry is declared above it and therefore exists before
    // the lambda uses it.
    static const bool registered = [] {
        types.Record<Mission>("Bench.Mission", "Bench")
            .Field("id", &Mission::id)
            .Field("progress", &Mission::progress)
            .Field("target", &Mission::target)
            .Field("done", &Mission::done);
        types.Record<Vehicle>("Bench.Vehicle", "Bench")
            .Field("level", &Vehicle::level)
            .Field("armour", &Vehicle::armour)
            .Field("unlocked", &Vehicle::unlocked)
            .Field("upgrades", &Vehicle::upgrades);
        // Registered last, after the two record types that its missions and vehicles hold.
        types.Record<SaveData>("Bench.SaveData", "Bench")
            .Field("int0", &SaveData::int0)
            .Field("int1", &SaveData::int1)
            .Field("int2", &SaveData::int2)
            .Field("int3", &SaveData::int3)
            .Field("int4", &SaveData::int4)
            .Field("int5", &SaveData::int5)
            .Field("int6", &SaveData::int6)
            .Field("int7", &SaveData::int7)
            .Field("int8", &SaveData::int8)
            .Field("int9", &SaveData::int9)
            .Field("int10", &SaveData::int10)
            .Field("int11", &SaveData::int11)
            .Field("int12", &SaveData::int12)
            .Field("int13", &SaveData::int13)
            .Field("int14", &SaveData::int14)
            .Field("int15", &SaveData::int15)
            .Field("int16", &SaveData::int16)
            .Field("int17", &SaveData::int17)
            .Field("int18", &SaveData::int18)
            .Field("int19", &SaveData::int19)
            .Field("float0", &SaveData::float0)
            .Field("float1", &SaveData::float1)
            .Field("float2", &SaveData::float2)
            .Field("float3", &SaveData::float3)
            .Field("float4", &SaveData::float4)
            .Field("float5", &SaveData::float5)
            .Field("float6", &SaveData::float6)
            .Field("float7", &SaveData::float7)
            .Field("float8", &SaveData::float8)
            .Field("float9", &SaveData::float9)
            .Field("bool0", &SaveData::bool0)
            .Field("bool1", &SaveData::bool1)
            .Field("bool2", &SaveData::bool2)
            .Field("bool3", &SaveData::bool3)
            .Field("bool4", &SaveData::bool4)
            .Field("bool5", &SaveData::bool5)
            .Field("bool6", &SaveData::bool6)
            .Field("bool7", &SaveData::bool7)
            .Field("text0", &SaveData::text0)
            .Field("text1", &SaveData::text1)
            .Field("text2", &SaveData::text2)
            .Field("text3", &SaveData::text3)
            .Field("text4", &SaveData::text4)
            .Field("text5", &SaveData::text5)
            .Field("long0", &SaveData::long0)
            .Field("long1", &SaveData::long1)
            .Field("long2", &SaveData::long2)
            .Field("long3", &SaveData::long3)
            .Field("unlockedVehicles", &SaveData::unlockedVehicles)
            .Field("bestTimes", &SaveData::bestTimes)
            .Field("missions", &SaveData::missions)
            .Field("upgrades", &SaveData::upgrades)
            .Field("flags", &SaveData::flags)
            .Field("vehicles", &SaveData::vehicles);
        return true;
    }();
    (void)registered;
    // The registry is static, so the reference stays valid after the return.
    return types;
}

// Deterministic: the same graph on every run.
const SaveData& Save() {
    // Built on the first call and then only returned by reference, so later calls inside a timed
    // loop do not pay for filling it.
    static const SaveData save = [] {
        std::uint32_t seed = 12345;
        // Each draw steps the seed and returns it. Unsigned arithmetic wraps at 2^32, so the
        // sequence is the same on every platform: the first draw is 87628868, which makes int0
        // 28868. Adding or moving a draw changes all the values drawn after it.
        const auto next = [&] {
            return seed = seed * 1664525u + 1013904223u;
        };
        // This local hides the static of the same name, which is still being initialised while the
        // lambda runs.
        SaveData save;
        save.int0 = static_cast<std::int32_t>(next() % 100000);
        save.int1 = static_cast<std::int32_t>(next() % 100000);
        save.int2 = static_cast<std::int32_t>(next() % 100000);
        save.int3 = static_cast<std::int32_t>(next() % 100000);
        save.int4 = static_cast<std::int32_t>(next() % 100000);
        save.int5 = static_cast<std::int32_t>(next() % 100000);
        save.int6 = static_cast<std::int32_t>(next() % 100000);
        save.int7 = static_cast<std::int32_t>(next() % 100000);
        save.int8 = static_cast<std::int32_t>(next() % 100000);
        save.int9 = static_cast<std::int32_t>(next() % 100000);
        save.int10 = static_cast<std::int32_t>(next() % 100000);
        save.int11 = static_cast<std::int32_t>(next() % 100000);
        save.int12 = static_cast<std::int32_t>(next() % 100000);
        save.int13 = static_cast<std::int32_t>(next() % 100000);
        save.int14 = static_cast<std::int32_t>(next() % 100000);
        save.int15 = static_cast<std::int32_t>(next() % 100000);
        save.int16 = static_cast<std::int32_t>(next() % 100000);
        save.int17 = static_cast<std::int32_t>(next() % 100000);
        save.int18 = static_cast<std::int32_t>(next() % 100000);
        save.int19 = static_cast<std::int32_t>(next() % 100000);
        // Dividing by 7 gives values from 0 to about 142.7, and unless the draw is a multiple of 7
        // the result has no finite decimal form: 10 becomes 1.428571 and so on. The number text is
        // therefore rarely short in JSON.
        save.float0 = static_cast<float>(next() % 1000) / 7.0f;
        save.float1 = static_cast<float>(next() % 1000) / 7.0f;
        save.float2 = static_cast<float>(next() % 1000) / 7.0f;
        save.float3 = static_cast<float>(next() % 1000) / 7.0f;
        save.float4 = static_cast<float>(next() % 1000) / 7.0f;
        save.float5 = static_cast<float>(next() % 1000) / 7.0f;
        save.float6 = static_cast<float>(next() % 1000) / 7.0f;
        save.float7 = static_cast<float>(next() % 1000) / 7.0f;
        save.float8 = static_cast<float>(next() % 1000) / 7.0f;
        save.float9 = static_cast<float>(next() % 1000) / 7.0f;
        // The multiplier and the increment are both odd, so the lowest bit flips with every draw.
        // The 30 draws above leave bool0 true, bool1 false, and so on in turn up to bool7.
        save.bool0 = next() % 2 == 0;
        save.bool1 = next() % 2 == 0;
        save.bool2 = next() % 2 == 0;
        save.bool3 = next() % 2 == 0;
        save.bool4 = next() % 2 == 0;
        save.bool5 = next() % 2 == 0;
        save.bool6 = next() % 2 == 0;
        save.bool7 = next() % 2 == 0;
        save.text0 = "value " + std::to_string(next());
        save.text1 = "value " + std::to_string(next());
        save.text2 = "value " + std::to_string(next());
        save.text3 = "value " + std::to_string(next());
        save.text4 = "value " + std::to_string(next());
        save.text5 = "value " + std::to_string(next());
        // The draw is widened before the multiplication, so the product does not wrap at 32 bits:
        // the largest draw, 4294967295, gives 4294967295000.
        save.long0 = static_cast<std::int64_t>(next()) * 1000;
        save.long1 = static_cast<std::int64_t>(next()) * 1000;
        save.long2 = static_cast<std::int64_t>(next()) * 1000;
        save.long3 = static_cast<std::int64_t>(next()) * 1000;
        // Thirty draws from 0 to 49 with no check for repeats, so the list may name one vehicle
        // more than once.
        for (int i = 0; i < 30; ++i)
            save.unlockedVehicles.push_back(static_cast<std::int32_t>(next() % 50));
        // Gives values from 0 to 999.99 in steps of a hundredth.
        for (int i = 0; i < 50; ++i)
            save.bestTimes.push_back(static_cast<float>(next() % 100000) / 100.0f);
        // A brace list is evaluated from left to right, so progress takes its draw before done
        // does. The target is 10 for each mission, and progress stays between 0 and 9.
        for (int i = 0; i < 20; ++i)
            save.missions.push_back({"mission_" + std::to_string(i), static_cast<std::int32_t>(next() % 10),
                                     10, next() % 2 == 0});
        for (int i = 0; i < 10; ++i)
            save.upgrades["upgrade_" + std::to_string(i)] = static_cast<std::int32_t>(next() % 20);
        // The map orders its keys as text, so "flag_10" comes before "flag_2" when the entries are
        // walked.
        for (int i = 0; i < 40; ++i)
            save.flags["flag_" + std::to_string(i)] = next() % 2 == 0;
        // The keys are 0 to 11. Each vehicle takes three draws, for level, armour and unlocked,
        // and the same four upgrades.
        for (int i = 0; i < 12; ++i)
            save.vehicles[i] = {static_cast<std::int32_t>(next() % 30),
                                static_cast<float>(next() % 100),
                                next() % 2 == 0,
                                {1, 2, 3, 4}};
        return save;
    }();
    return save;
}

// One serializer serves both binary benchmarks. Types() is evaluated as its argument, so the
// registry is complete before the serializer is built and is destroyed after it.
Velmora::Serialization::BinarySerializer& Serializer() {
    static Velmora::Serialization::BinarySerializer serializer(Types());
    return serializer;
}

void BinarySerialize(benchmark::State& state) {
    // Summed over all iterations, because SetBytesProcessed expects the total for the run and not
    // the size of one output.
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto out = Serializer().Serialize(Save());
        bytes += out.size();
        // Marks the output as used, so the compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BinaryDeserialize(benchmark::State& state) {
    // Serialized once before the loop, so only the reading is timed.
    const auto stored = Serializer().Serialize(Save());
    for (auto _ : state)
        benchmark::DoNotOptimize(Serializer().Deserialize<SaveData>(std::span<const std::uint8_t>(stored)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored.size()));
}

// Same graph and registry as the binary writer. The two formats differ in length, so compare them
// by time per iteration: at equal times, the longer output shows the higher byte rate.
void JsonSerialize(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = Velmora::Serialization::Json::Json::SerializeToString(Save(), false, Types());
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void JsonDeserialize(benchmark::State& state) {
    // The reader is given the writer's own output, made with the same registry, before timing
    // starts.
    const std::string stored = Velmora::Serialization::Json::Json::SerializeToString(Save(), false, Types());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Velmora::Serialization::Json::Json::DeserializeFromString<SaveData>(stored, Types()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored.size()));
}

// Input for both Base64 benchmarks: 1048576 bytes, made once and then returned by reference.
const std::vector<std::uint8_t>& Megabyte() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out(1 << 20);
        // The cast keeps the low eight bits: index 2 gives 262, stored as 6, and index 128 gives
        // 16769, stored as 129. Without the shifted term the pattern would repeat every 256 bytes;
        // with it, every 32768.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
        return out;
    }();
    return bytes;
}

void Base64Encode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Velmora::Serialization::Base64::Encode(Megabyte()));
    // The rate counts the raw bytes going in, not the characters coming out.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Megabyte().size()));
}

void Base64Decode(benchmark::State& state) {
    const std::string text = Velmora::Serialization::Base64::Encode(Megabyte());
    for (auto _ : state)
        benchmark::DoNotOptimize(Velmora::Serialization::Base64::Decode(text));
    // The rate counts the characters of the encoded text. Base64 writes four characters for three
    // bytes, so this total is about a third larger per iteration than the one for encoding, and
    // the two rates have different bases.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The units only set how times are printed: microseconds for one record, milliseconds for a
// megabyte.
BENCHMARK(BinarySerialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BinaryDeserialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonSerialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonDeserialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64Decode)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, which has to be in the global namespace, so it stands outside the unnamed one.
BENCHMARK_MAIN();
