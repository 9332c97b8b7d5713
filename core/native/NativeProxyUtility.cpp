/*
 * Keeps the receivers of native messages in a map from component type to name to component.
 * GetOrAddNativeProxy first asks Find, then has CreateProxyObject make an inactive child of the
 * shared parent, and records the new component in the map. An entry whose component was destroyed
 * stays until it is overwritten or removed, and Find answers null for it.
 */
#include "core/native/NativeProxyUtility.h"

#include <glm/gtc/quaternion.hpp>

namespace Velmora::Native {
namespace {

Runtime::Ref<Runtime::GameObject>& Parent() {
    static Runtime::Ref<Runtime::GameObject> parent;
    return parent;
}

// An object already marked for destruction counts as gone, so a replacement can be made before it
// disappears.
[[nodiscard]] bool Alive(const Runtime::Object* object) {
    return object != nullptr && !object->IsDestroying();
}

} // namespace

NativeProxyUtility::ProxyMap& NativeProxyUtility::Proxies() {
    static ProxyMap proxies;
    return proxies;
}

Runtime::GameObject& NativeProxyUtility::NativeProxyParent() {
    if (Runtime::GameObject* existing = Parent().Get(); Alive(existing))
        return *existing;
    Runtime::GameObject& parent = Runtime::World::Current().CreateGameObject(NativeProxyParentName);
    Runtime::DontDestroyOnLoad(parent);
    parent.transform().SetPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
    Parent() = &parent;
    return parent;
}

Runtime::GameObject& NativeProxyUtility::CreateProxyObject(std::string_view name) {
    Runtime::GameObject& parent = NativeProxyParent();
    Runtime::GameObject& object = parent.world().CreateGameObject(std::string(name));
    object.SetActive(false);
    object.transform().SetParent(&parent.transform(), false);
    object.transform().SetLocalPosition(glm::vec3(0.0f));
    return object;
}

Runtime::Component* NativeProxyUtility::Find(std::type_index type, std::string_view name) {
    const auto byType = Proxies().find(type);
    if (byType == Proxies().end())
        return nullptr;
    // The map's transparent comparator lets the string_view be looked up without building a
    // std::string.
    const auto byName = byType->second.find(name);
    if (byName == byType->second.end())
        return nullptr;
    Runtime::Component* component = byName->second.Get();
    return Alive(component) ? component : nullptr;
}

void NativeProxyUtility::Remove(std::type_index type, std::string_view name) {
    const auto byType = Proxies().find(type);
    if (byType == Proxies().end())
        return;
    const auto byName = byType->second.find(name);
    if (byName == byType->second.end())
        return;
    // The pointer is read before the erase, which invalidates byName. Destroying the game object
    // takes the additional components with it.
    Runtime::Component* component = byName->second.Get();
    byType->second.erase(byName);
    if (Alive(component))
        Runtime::Destroy(&component->gameObject());
}

} // namespace Velmora::Native
