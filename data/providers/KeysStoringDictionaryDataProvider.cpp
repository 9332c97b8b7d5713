/*
 * Keeps the stored key index in step with the entries that saves write. A save first drops the
 * keys its formatter marks for removal, then writes entries, which adds their keys to the cached
 * index, then writes the index if it changed, and persists last so that both go out together. A
 * refused key does not stop the persist; it turns the reported result to false.
 */
#include "data/providers/KeysStoringDictionaryDataProvider.h"

#include "core/logging/Log.h"

namespace Velmora::Data {

// Judged by the stored index alone: keys added to the cache but not yet written by SetKeys do not
// count.
void KeysStoringDictionaryDataProvider::IsProfileEmpty(std::string_view profileIdentifier,
                                                       ProfileEmptyCallback callback) {
    if (callback)
        callback(true, !providerKeysCache_.ProfileMetadataKeyExists(profileIdentifier));
}

void KeysStoringDictionaryDataProvider::DeleteProfileData(std::string_view profileIdentifier,
                                                          Callback callback) {
    providerKeysCache_.DeleteProfileKeys(profileIdentifier);
    PersistAll(std::move(callback));
}

// Returns a copy, so a caller may delete keys while walking it.
std::vector<std::string> KeysStoringDictionaryDataProvider::GetAllDataKeys() {
    const auto& keys = providerKeysCache_.Keys();
    return {keys.begin(), keys.end()};
}

bool KeysStoringDictionaryDataProvider::SetProfileString(std::string_view key, std::string_view value) {
    // Checked before anything changes: "a;b" in the index would read back as the two keys "a" and
    // "b".
    if (key.find(ProviderKeysCache::MetaSeparator[0]) != std::string_view::npos) {
        Log::ErrorFormat("Key '{0}' contains ';', which separates the keys of the key index '{1}'. It is not "
                         "saved.",
                         key, providerKeysCache_.GetProfileMetadataKey());
        return false;
    }
    providerKeysCache_.AddNewKey(key);
    SetString(CreateProfileString(key), value);
    return true;
}

void KeysStoringDictionaryDataProvider::DeleteProfileKey(std::string_view key) {
    providerKeysCache_.RemoveExistingKey(key);
    DeleteKey(CreateProfileString(key));
}

void KeysStoringDictionaryDataProvider::SaveAll(Callback callback) {
    // Must precede the writes: a key both marked for removal and written again is then put back by
    // AddNewKey.
    providerKeysCache_.RemoveUnusedKeys();
    const bool written = SetAllData();
    providerKeysCache_.SetKeys();
    PersistAll(AndThen(written, std::move(callback)));
}

void KeysStoringDictionaryDataProvider::SaveProperties(const std::vector<std::string>& keys,
                                                       Callback callback) {
    providerKeysCache_.RemoveUnusedKeys();
    const bool written = SetSelectedData(keys);
    providerKeysCache_.SetKeys();
    std::vector<std::string> stored;
    for (const std::string& key : keys)
        stored.push_back(CreateProfileString(key));
    PersistSelectedKeys(stored, AndThen(written, std::move(callback)));
}

void KeysStoringDictionaryDataProvider::SaveProperty(std::string_view key, Callback callback) {
    providerKeysCache_.RemoveUnusedKeys();
    // A key without data is stored as an empty string and still indexed.
    const bool written = SetProfileString(key, Formatter()->GetData(key).value_or(std::string()));
    providerKeysCache_.SetKeys();
    PersistKey(CreateProfileString(key), AndThen(written, std::move(callback)));
}

} // namespace Velmora::Data
