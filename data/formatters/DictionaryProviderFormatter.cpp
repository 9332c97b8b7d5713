/*
 * Holds a provider's entries in memory, where replacing the whole set also records which keys have
 * disappeared, while the single and partial setters only add or overwrite.
 */
#include "data/formatters/DictionaryProviderFormatter.h"

namespace Velmora::Data {

void DictionaryProviderFormatter::SetAllData(StringDictionary data) {
    // The comparison must come before `data` is moved into the cache. Entries a, b replaced by b,
    // c mark a.
    for (const auto& [key, value] : cache_)
        if (!data.contains(key))
            keysToRemove_.push_back(key);
    cache_ = std::move(data);
}

void DictionaryProviderFormatter::SetSelectedData(const StringDictionary& data) {
    for (const auto& [key, value] : data)
        cache_.insert_or_assign(key, value);
}

void DictionaryProviderFormatter::SetData(std::string_view key, std::string value) {
    cache_.insert_or_assign(std::string(key), std::move(value));
}

std::optional<std::string> DictionaryProviderFormatter::GetData(std::string_view key) const {
    const auto found = cache_.find(key);
    if (found == cache_.end())
        return std::nullopt;
    return found->second;
}

} // namespace Velmora::Data
