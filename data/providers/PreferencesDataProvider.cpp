#include "data/providers/PreferencesDataProvider.h"

#include "core/logging/Log.h"
#include "runtime/prefs/PreferencesStore.h"

namespace Velmora::Data {

PreferencesDataProvider::PreferencesDataProvider(Runtime::PreferencesStore* store)
    : store_(store != nullptr ? *store : Runtime::PreferencesStore::Instance()) {}

std::string PreferencesDataProvider::GetString(std::string_view key) const {
    return store_.GetString(key);
}

void PreferencesDataProvider::SetString(std::string_view key, std::string_view value) {
    store_.SetString(key, value);
}

void PreferencesDataProvider::DeleteKey(std::string_view key) {
    store_.DeleteKey(key);
}

void PreferencesDataProvider::PersistAll(Callback callback) {
    const Runtime::PreferencesResult result = store_.Save();
    if (!result)
        Log::ErrorFormat("Unable to write the preferences store for data '{0}': {1}", DataIdentifier(),
                         result.message);
    if (callback)
        callback(result.succeeded);
}

} // namespace Velmora::Data
