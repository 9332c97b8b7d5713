#pragma once

#include "core/facade/IAudioService.h"
#include "core/values/SmartProperty.h"
#include "runtime/routines/Routine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::Audio {

// Where stored audio settings live: the shared, saved property of a key in the data service's
// default local container. Installed by whoever brings the data service up.
class IAudioPropertyStore {
public:
    virtual ~IAudioPropertyStore() = default;
    [[nodiscard]] virtual std::shared_ptr<SmartProperty<float>> GetFloat(const std::string& key,
                                                                         float defaultValue) = 0;
    [[nodiscard]] virtual std::shared_ptr<SmartProperty<std::int32_t>> GetInt(const std::string& key,
                                                                              std::int32_t defaultValue) = 0;
    [[nodiscard]] virtual std::shared_ptr<SmartProperty<bool>> GetBool(const std::string& key,
                                                                       bool defaultValue) = 0;
};

// The audio service's property access. Persistent properties come from the installed store: one
// shared object per key, saved by its rules. Without a store each call gives a new private
// property holding the default, neither stored nor shared. Temporary properties (fade factors and
// running fades) live for the whole process, across service restarts, and are never stored.
class AudioProperties {
public:
    AudioProperties() = delete;

    // Not owned; null removes it.
    static void SetPersistentStore(IAudioPropertyStore* store);
    [[nodiscard]] static IAudioPropertyStore* PersistentStore();

    [[nodiscard]] static std::shared_ptr<SmartProperty<float>>
    GetPersistentFloatProperty(const std::string& key, float defaultValue);
    [[nodiscard]] static std::shared_ptr<SmartProperty<std::int32_t>>
    GetPersistentIntProperty(const std::string& key, std::int32_t defaultValue);
    [[nodiscard]] static std::shared_ptr<SmartProperty<bool>>
    GetPersistentBoolProperty(const std::string& key, bool defaultValue);

    [[nodiscard]] static std::shared_ptr<SmartProperty<float>>
    GetTemporaryFloatProperty(const std::string& key, float defaultValue);
    [[nodiscard]] static std::shared_ptr<SmartProperty<Runtime::RoutineHandle>>
    GetTemporaryRoutineProperty(const std::string& key, Runtime::RoutineHandle defaultValue = {});

    // Keys of a tag's stored volume and mute, and of the temporary fade factors of a tag and a type.
    [[nodiscard]] static std::string TagVolumeKey(const std::string& tag);
    [[nodiscard]] static std::string TagMuteKey(const std::string& tag);
    [[nodiscard]] static std::string TagFadeKey(const std::string& tag);
    [[nodiscard]] static std::string TypeFadeKey(SoundType type);
};

} // namespace Velmora::Audio
