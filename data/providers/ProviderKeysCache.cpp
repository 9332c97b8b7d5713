/*
 * Keeps a profile's key index as a sorted set between the store's joined text and the provider's
 * saves. The set is read on first need, changed in memory by adding and removing keys, and written
 * by SetKeys, which must run before the provider persists. Methods that take a profile identifier
 * read or delete in the store directly and bypass the set.
 */
#include "data/providers/ProviderKeysCache.h"

#include "core/text/Format.h"
#include "data/formatters/DictionaryProviderFormatter.h"
#include "data/providers/DictionaryDataProvider.h"

namespace Velmora::Data {

std::set<std::string, std::less<>>& ProviderKeysCache::EnsureKeys() {
    // An unset optional means not loaded yet; a loaded index without keys is an empty set and is
    // not read again.
    if (!keys_)
        LoadKeys();
    return *keys_;
}

const std::set<std::string, std::less<>>& ProviderKeysCache::Keys() {
    return EnsureKeys();
}

// Replaces the cached set and drops changes not yet written. After a change of profile, the old
// set stays in use until this is called.
void ProviderKeysCache::LoadKeys() {
    isKeysDirty_ = false;
    const auto stored = LoadProfileKeys(dictionaryDataProvider_.ProfileIdentifier());
    keys_.emplace(stored.begin(), stored.end());
}

std::vector<std::string> ProviderKeysCache::LoadProfileKeys(std::string_view profileIdentifier) const {
    return DeserializeMetadataKeys(
        dictionaryDataProvider_.GetRawString(GetProfileMetadataKey(profileIdentifier)));
}

std::vector<std::string> ProviderKeysCache::DeserializeMetadataKeys(std::string_view text) {
    std::vector<std::string> keys;
    // Without this, empty text would give one empty key instead of none.
    if (text.empty())
        return keys;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(MetaSeparator[0], start);
        // For the last key `end` is npos, and substr cuts the oversized length to what is left:
        // "a;b" gives "a", then "b".
        keys.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return keys;
}

std::string ProviderKeysCache::SerializeKeys() {
    std::string text;
    for (const std::string& key : EnsureKeys()) {
        // Testing `text` alone would lose the separator after an empty first key: the set {"",
        // "a"} must give ";a".
        if (!text.empty() || &key != &*keys_->begin())
            text += MetaSeparator;
        text += key;
    }
    return text;
}

void ProviderKeysCache::AddNewKey(std::string_view key) {
    // Adding a known key leaves the index clean, which spares a write.
    if (EnsureKeys().emplace(key).second)
        isKeysDirty_ = true;
}

void ProviderKeysCache::RemoveExistingKey(std::string_view key) {
    auto& keys = EnsureKeys();
    if (const auto found = keys.find(key); found != keys.end()) {
        keys.erase(found);
        isKeysDirty_ = true;
    }
    if (keys.empty())
        dictionaryDataProvider_.DeleteRawKey(GetProfileMetadataKey());
}

void ProviderKeysCache::RemoveUnusedKeys() {
    IDictionaryProviderFormatter* formatter = dictionaryDataProvider_.KeysFormatter();
    if (formatter == nullptr || formatter->KeysToRemove().empty())
        return;
    auto& keys = EnsureKeys();
    // Only the index forgets these keys; their stored entries are not deleted here.
    for (const std::string& key : formatter->KeysToRemove())
        keys.erase(key);
    isKeysDirty_ = true;
}

void ProviderKeysCache::SetKeys() {
    if (!isKeysDirty_)
        return;
    // An empty index is deleted rather than stored, so ProfileMetadataKeyExists reads it as
    // absent.
    if (EnsureKeys().empty())
        dictionaryDataProvider_.DeleteRawKey(GetProfileMetadataKey());
    else
        dictionaryDataProvider_.SetRawString(GetProfileMetadataKey(), SerializeKeys());
    isKeysDirty_ = false;
}

bool ProviderKeysCache::ProfileMetadataKeyExists(std::string_view profileIdentifier) const {
    return !dictionaryDataProvider_.GetRawString(GetProfileMetadataKey(profileIdentifier)).empty();
}

void ProviderKeysCache::DeleteProfileKeys(std::string_view profileIdentifier) {
    for (const std::string& key : LoadProfileKeys(profileIdentifier))
        dictionaryDataProvider_.DeleteRawKey(
            DictionaryDataProvider::CreateProfileString(key, profileIdentifier));
    // The index goes last, since it is what names the entries to delete.
    dictionaryDataProvider_.DeleteRawKey(GetProfileMetadataKey(profileIdentifier));
}

std::string ProviderKeysCache::GetProfileMetadataKey() const {
    return GetProfileMetadataKey(dictionaryDataProvider_.ProfileIdentifier());
}

std::string ProviderKeysCache::GetProfileMetadataKey(std::string_view profileIdentifier) const {
    return GetProfileMetadataKey(profileIdentifier, dictionaryDataProvider_.DataIdentifier());
}

std::string ProviderKeysCache::GetProfileMetadataKey(std::string_view profileIdentifier,
                                                     std::string_view dataIdentifier) {
    // Profile "p1" and data "save" give "p1#dict_formatter_meta_save", so containers with
    // different data identifiers keep separate indexes within a profile.
    return DictionaryDataProvider::CreateProfileString(GetMetadataKey(dataIdentifier), profileIdentifier);
}

std::string ProviderKeysCache::GetMetadataKey(std::string_view dataIdentifier) {
    return Format(MetadataKeyFormat, dataIdentifier);
}

} // namespace Velmora::Data
