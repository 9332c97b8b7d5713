#pragma once

#include "core/reflection/TypeRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Initialization {

// One settable static property of the class that receives the services ("Core"): its name, the
// exact type it holds and how to set and clear it.
struct CoreProperty {
    std::string name;
    const TypeInfo* type = nullptr;
    // Stores the instance seen as `type`; a null instance clears the property.
    std::function<void(const Instance&)> set;

    template <typename T>
    [[nodiscard]] static CoreProperty Of(std::string name, const TypeRegistry& types,
                                         std::shared_ptr<T>& storage) {
        const TypeInfo* type = types.Find<T>();
        return CoreProperty{std::move(name), type, [&storage, type](const Instance& instance) {
                                void* object =
                                    instance && type != nullptr
                                        ? TypeRegistry::Upcast(instance.object.get(), *instance.type, *type)
                                        : nullptr;
                                storage = object != nullptr
                                              ? std::shared_ptr<T>(instance.object, static_cast<T*>(object))
                                              : nullptr;
                            }};
    }
};

// The class whose static properties receive the services, as the start-up sees it.
struct CoreClass {
    std::string fullName;
    std::vector<CoreProperty> properties;
};

} // namespace Velmora::Initialization
