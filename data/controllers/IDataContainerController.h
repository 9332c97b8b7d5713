#pragma once

#include "core/values/SmartProperty.h"
#include "data/properties/Properties.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Data {

// What a provider sees of the controller that runs its container.
class IDataContainerController {
public:
    using KeyCallback = std::function<void(const std::string& key, bool success)>;

    virtual ~IDataContainerController() = default;

    // The registered cell of the key in this container, made with T's default when new; null for a
    // key registered with another type.
    template <typename T> [[nodiscard]] std::shared_ptr<SmartProperty<T>> GetProperty(std::string_view key) {
        return PropertyRegistry().template GetProperty<T>(key, T{}, ContainerKey());
    }
    // Saves the registered property of the key at once; an unregistered key reports false.
    virtual void SaveProperty(const std::string& propertyKey, KeyCallback callback) = 0;

protected:
    [[nodiscard]] virtual Properties& PropertyRegistry() const = 0;
    [[nodiscard]] virtual const std::string& ContainerKey() const = 0;
};

// A provider that decides, once its container's stored properties are in the registry, whether
// the container's initialization succeeds.
class IDataContainerControllerPropertiesLoadedCallback {
public:
    virtual ~IDataContainerControllerPropertiesLoadedCallback() = default;
    virtual void OnPropertiesLoaded(IDataContainerController& controller,
                                    std::function<void(bool)> callback) = 0;
};

} // namespace Velmora::Data
