// Any bytes as the rows of a stored whole-string record: its key index and its chunks, each a text,
// a number or absent, through the preferences-store provider and the chunking formatter into a
// container, in the binary and the JSON format. A record whose index names a chunk that is not a
// text with content must never load; a load that succeeds must succeed again with the same keys.
//
// Input: lines; the first is the index row "dict_formatter_meta_0", the next ones are the rows
// chunk_0_0, chunk_0_1, ... Each line starts with its kind: 's' text, 'i' whole number, 'f' float,
// anything else absent; the rest of the line is the value. An input starting with 'J' is read as
// JSON instead of binary.
#include "core/reflection/CoreTypes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "data/DataTypes.h"
#include "data/config/DataConfigNode.h"
#include "data/containers/DataContainerUtility.h"
#include "runtime/prefs/PreferencesStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Velmora::Data;

const DataConfigNode& Node() {
    static const DataConfigNode* node = [] {
        Velmora::RegisterCoreTypes(Velmora::TypeRegistry::Global());
        RegisterDataTypes(Velmora::TypeRegistry::Global());
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        auto* made = new DataConfigNode();
        auto json = made->dataContainers.front();
        json.key = "Json";
        json.dataContainerDefinitionHistory.back().serializationFormat = SerializationFormat::Json;
        made->dataContainers.push_back(json);
        return made;
    }();
    return *node;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

void Put(Runtime::PreferencesStore& store, const std::string& key, std::string_view line) {
    if (line.empty())
        return;
    const std::string value(line.substr(1));
    switch (line[0]) {
    case 's':
        store.SetString(key, value);
        break;
    case 'i':
        store.SetInt(key, static_cast<int>(value.size()));
        break;
    case 'f':
        store.SetFloat(key, static_cast<float>(value.size()) / 3.0f);
        break;
    default:
        break;
    }
}

std::set<std::string> KeysOf(const PropertiesDataMap& map) {
    std::set<std::string> keys;
    for (const auto& [key, property] : map)
        keys.insert(key);
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const DataConfigNode& node = Node();
    const bool json = text.starts_with('J');
    if (json)
        text.remove_prefix(1);
    auto& store = Runtime::PreferencesStore::Instance();
    store.DeleteAll();
    const auto lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        Put(store, i == 0 ? "dict_formatter_meta_0" : "chunk_0_" + std::to_string(i - 1), lines[i]);

    // What the index names, read apart from the provider.
    bool damaged = false;
    if (store.KindOf("dict_formatter_meta_0") == static_cast<int>(Runtime::PreferenceKind::String)) {
        const std::string index = store.GetString("dict_formatter_meta_0");
        for (std::size_t at = 0; at <= index.size();) {
            const std::size_t end = std::min(index.find(';', at), index.size());
            if (const std::string key = index.substr(at, end - at); !key.empty() && store.GetString(key).empty())
                damaged = true;
            at = end + 1;
        }
    }

    auto container = DataContainerUtility::CreateFromConfiguration(node.dataContainers[json ? 1 : 0], "",
                                                                   Velmora::TypeRegistry::Global());
    if (!container)
        __builtin_trap();
    container->Initialize(false, [](bool) {});
    // Unreadable data is not dumped here: the handler drops it.
    const auto drop = [](const std::string&, const DataContainer::Signal& signal) { signal(false); };
    PropertiesDataMap first;
    const bool loaded = container->TryLoadAll(first, drop);
    if (loaded && damaged)
        __builtin_trap();
    PropertiesDataMap second;
    if (container->TryLoadAll(second, drop) != loaded || (loaded && KeysOf(first) != KeysOf(second)))
        __builtin_trap();
    store.DeleteAll();
    return 0;
}
