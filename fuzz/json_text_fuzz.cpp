// Any bytes to the JSON text parser, then the tree to the object reader of a small registered
// record. Format errors are expected; crashes, leaks and undefined behaviour are not, nor a tree
// that differs from the lenient reader's alone.
#include "core/diagnostics/CoreException.h"
#include "core/json/InvalidJsonFormatException.h"
#include "core/json/Json.h"
#include "core/json/JsonParser.h"
#include "core/reflection/CoreTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::Serialization::Json;

enum class Mode : std::int32_t { Off = 0, On = 1 };

struct Item {
    virtual ~Item() = default;
    std::string name;
    double weight = 0;
};
struct Special : Item {
    char16_t code = 0;
};
struct Record {
    std::int32_t count = 0;
    Mode mode = Mode::Off;
    std::vector<std::int64_t> values;
    std::map<std::string, float> limits;
    std::shared_ptr<Item> item;
    std::vector<std::shared_ptr<Item>> items;
    DateTime when;
    TimeSpan span;
    Decimal price;
};

const TypeRegistry& Types() {
    static TypeRegistry* types = [] {
        auto* registry = new TypeRegistry();
        RegisterCoreTypes(*registry);
        registry->Enum<Mode>("Fuzz.Mode", "Fuzz").Member("Off", Mode::Off).Member("On", Mode::On);
        registry->Record<Item>("Fuzz.Item", "Fuzz").Field("name", &Item::name).Field("weight", &Item::weight);
        registry->Record<Special>("Fuzz.Special", "Fuzz").Base<Item>().Field("code", &Special::code);
        registry->Record<Record>("Fuzz.Record", "Fuzz")
            .Field("count", &Record::count)
            .Field("mode", &Record::mode)
            .Field("values", &Record::values)
            .Field("limits", &Record::limits)
            .Field("item", &Record::item)
            .Field("items", &Record::items)
            .Field("when", &Record::when)
            .Field("span", &Record::span)
            .Field("price", &Record::price);
        return registry;
    }();
    return *types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto tree = Json::GetPropertyTreeFromJson(text);
        (void)Json::GetJsonFromPropertyTree(*tree, true);
        if (JsonParser::GetJsonFromPropertyTree(*tree) !=
            JsonParser::GetJsonFromPropertyTree(*JsonParser::ParseWithLenientReader(text)))
            __builtin_trap();
        if (const auto record = Json::DeserializeFromPropertyTree<Record>(tree, Types()))
            (void)Json::SerializeToString(*record, false, Types());
    } catch (const InvalidJsonFormatException&) {
    } catch (const CoreException&) {
        // Duplicate dictionary keys and similar programming-error reports under the throwing policy.
    }
    return 0;
}
