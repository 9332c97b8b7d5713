/*
 * Hands out the observable properties behind volumes, mutes and fades, and logs each fetch.
 * Persistent getters ask the installed store and otherwise wrap the default in a new property;
 * temporary getters go through one process-wide map per value type. The key builders at the end
 * give the names under which tag and type values are found.
 */
#include "audio/AudioProperties.h"

#include "audio/AudioService.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"

#include <map>

namespace Velmora::Audio {

namespace {
// Returns a reference to the pointer itself, so that the setter can assign through it. It is null
// until a store is installed.
IAudioPropertyStore*& Store() {
    static IAudioPropertyStore* store = nullptr;
    return store;
}

// Each value type has its own map, so a float and a routine may use the same key without clashing.
template <typename T> std::map<std::string, std::shared_ptr<SmartProperty<T>>, std::less<>>& Temporaries() {
    static std::map<std::string, std::shared_ptr<SmartProperty<T>>, std::less<>> properties;
    return properties;
}

// The default counts only on the first call for a key. After a first call with 1, a call with 0
// returns the same property with whatever value it holds by then.
template <typename T>
std::shared_ptr<SmartProperty<T>> Temporary(const std::string& key, const T& defaultValue) {
    auto& properties = Temporaries<T>();
    auto found = properties.find(key);
    if (found == properties.end())
        found = properties.emplace(key, std::make_shared<SmartProperty<T>>(defaultValue)).first;
    return found->second;
}
} // namespace

void AudioProperties::SetPersistentStore(IAudioPropertyStore* store) {
    Store() = store;
}
IAudioPropertyStore* AudioProperties::PersistentStore() {
    return Store();
}

std::shared_ptr<SmartProperty<float>> AudioProperties::GetPersistentFloatProperty(const std::string& key,
                                                                                  float defaultValue) {
    // The log line below reads the value, so an installed store must return a property for every
    // key, never null.
    auto property = Store() != nullptr ? Store()->GetFloat(key, defaultValue)
                                       : std::make_shared<SmartProperty<float>>(defaultValue);
    Log::InfoFormat("Audio Properties got persistent float property with a key: '{0}' and a value: '{1}'.",
                    key, property->Value());
    return property;
}

std::shared_ptr<SmartProperty<std::int32_t>>
AudioProperties::GetPersistentIntProperty(const std::string& key, std::int32_t defaultValue) {
    auto property = Store() != nullptr ? Store()->GetInt(key, defaultValue)
                                       : std::make_shared<SmartProperty<std::int32_t>>(defaultValue);
    Log::InfoFormat("Audio Properties got persistent int property with a key: '{0}' and a value: '{1}'.", key,
                    property->Value());
    return property;
}

std::shared_ptr<SmartProperty<bool>> AudioProperties::GetPersistentBoolProperty(const std::string& key,
                                                                                bool defaultValue) {
    auto property = Store() != nullptr ? Store()->GetBool(key, defaultValue)
                                       : std::make_shared<SmartProperty<bool>>(defaultValue);
    Log::InfoFormat("Audio Properties got persistent bool property with a key: '{0}' and a value: '{1}'.",
                    key, property->Value());
    return property;
}

std::shared_ptr<SmartProperty<float>> AudioProperties::GetTemporaryFloatProperty(const std::string& key,
                                                                                 float defaultValue) {
    auto property = Temporary<float>(key, defaultValue);
    Log::InfoFormat("Audio Properties got temporary float property with a key: '{0}' and a value: '{1}'.",
                    key, property->Value());
    return property;
}

std::shared_ptr<SmartProperty<Runtime::RoutineHandle>>
AudioProperties::GetTemporaryRoutineProperty(const std::string& key, Runtime::RoutineHandle defaultValue) {
    auto property = Temporary<Runtime::RoutineHandle>(key, defaultValue);
    Log::InfoFormat("Audio Properties got temporary routine property with a key: '{0}' and a value: '{1}'.",
                    key, property->Value().id);
    return property;
}

// A tag "ui" gives "AudioTagProperty_ui_Volume". Stored values are looked up by this text, so
// changing it would leave saved settings behind.
std::string AudioProperties::TagVolumeKey(const std::string& tag) {
    return "AudioTagProperty_" + tag + "_Volume";
}
std::string AudioProperties::TagMuteKey(const std::string& tag) {
    return "AudioTagProperty_" + tag + "_Mute";
}
// The different prefix keeps the fade factor apart from the stored volume of the same tag: "ui"
// gives "AudioMutedFadeTagProperty_ui_Volume".
std::string AudioProperties::TagFadeKey(const std::string& tag) {
    return "AudioMutedFadeTagProperty_" + tag + "_Volume";
}
std::string AudioProperties::TypeFadeKey(SoundType type) {
    return Format("AudioMutedFadeTypeProperty_{0}_Volume", SoundTypeName(type));
}

} // namespace Velmora::Audio
