#pragma once

#include "runtime/objects/World.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Velmora::Native {

// Receivers of native plug-in messages: one hidden scene object per receiver, named as the plug-in
// addresses it, carrying a component of the receiving type, all below one parent object kept
// across scene loads. Messages reach them on the main thread. Main thread only.
class NativeProxyUtility {
public:
    static constexpr const char* NativeProxyParentName = "NativeProxyParent";

    // Adds a component of its type to the new receiver object.
    using ComponentAdder = std::function<Runtime::Component&(Runtime::GameObject&)>;
    template <typename C> [[nodiscard]] static ComponentAdder Add() {
        return [](Runtime::GameObject& object) -> Runtime::Component& {
            return object.AddComponent<C>();
        };
    }

    // The parent of all receivers, made again when it is gone.
    [[nodiscard]] static Runtime::GameObject& NativeProxyParent();

    // The receiver of type T named `proxySceneObjectName`, made when there is none (or it was
    // destroyed): an inactive object with T and then `additionalComponents`, `initializer` called
    // with T and all components of the object, then activated, so that its components start only
    // after initialization.
    template <typename T>
    static T&
    GetOrAddNativeProxy(std::string_view proxySceneObjectName,
                        const std::function<void(T&, std::vector<Runtime::Component*>)>& initializer = {},
                        const std::vector<ComponentAdder>& additionalComponents = {}) {
        if (T* existing = GetNativeProxy<T>(proxySceneObjectName))
            return *existing;
        Runtime::GameObject& object = CreateProxyObject(proxySceneObjectName);
        T& component = object.AddComponent<T>();
        for (const auto& add : additionalComponents)
            add(object);
        Proxies()[std::type_index(typeid(T))][std::string(proxySceneObjectName)] = &component;
        if (initializer) {
            std::vector<Runtime::Component*> components;
            for (const auto& each : object.components())
                components.push_back(each.get());
            initializer(component, std::move(components));
        }
        object.SetActive(true);
        return component;
    }
    template <typename T>
    static T& GetOrAddNativeProxy(std::string_view proxySceneObjectName,
                                  const std::vector<ComponentAdder>& additionalComponents) {
        return GetOrAddNativeProxy<T>(proxySceneObjectName, {}, additionalComponents);
    }

    // The live receiver, or null.
    template <typename T> [[nodiscard]] static T* GetNativeProxy(std::string_view proxySceneObjectName) {
        return static_cast<T*>(Find(std::type_index(typeid(T)), proxySceneObjectName));
    }
    // Forgets the receiver and destroys its object.
    template <typename T> static void RemoveNativeProxy(std::string_view proxySceneObjectName) {
        Remove(std::type_index(typeid(T)), proxySceneObjectName);
    }

private:
    using ProxyMap =
        std::map<std::type_index, std::map<std::string, Runtime::Ref<Runtime::Component>, std::less<>>>;
    [[nodiscard]] static ProxyMap& Proxies();
    [[nodiscard]] static Runtime::GameObject& CreateProxyObject(std::string_view name);
    [[nodiscard]] static Runtime::Component* Find(std::type_index type, std::string_view name);
    static void Remove(std::type_index type, std::string_view name);
};

} // namespace Velmora::Native
