/*
 * Serves the audio settings out of the data service's default local container. The three typed
 * getters differ only in value type and go through the Get template, which falls back to an
 * unstored property, so the caller receives a usable object either way.
 */
#include "audio/DataServiceAudioPropertyStore.h"

#include "core/facade/IDataService.h"
#include "core/logging/Log.h"

namespace Velmora::Audio {

template <typename T>
std::shared_ptr<SmartProperty<T>> DataServiceAudioPropertyStore::Get(const std::string& key,
                                                                     const T& defaultValue) {
    // A null result is taken to mean a clash of value types, so it leads to the error and the
    // fallback below.
    if (auto property =
            dataService_.GetProperty<T>(key, defaultValue, dataService_.DefaultLocalContainerKey()))
        return property;
    // The key is held with another value type: the setting still works, it is only not stored.
    Log::ErrorFormat("Audio Properties cannot use the stored property with a key: '{0}': it holds another "
                     "type of value. The setting will not be saved.",
                     key);
    // Made anew on each call: two callers that land here for one key do not see each other's
    // changes.
    return std::make_shared<SmartProperty<T>>(defaultValue);
}

std::shared_ptr<SmartProperty<float>> DataServiceAudioPropertyStore::GetFloat(const std::string& key,
                                                                              float defaultValue) {
    return Get(key, defaultValue);
}

std::shared_ptr<SmartProperty<std::int32_t>>
DataServiceAudioPropertyStore::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Get(key, defaultValue);
}

std::shared_ptr<SmartProperty<bool>> DataServiceAudioPropertyStore::GetBool(const std::string& key,
                                                                            bool defaultValue) {
    return Get(key, defaultValue);
}

} // namespace Velmora::Audio
