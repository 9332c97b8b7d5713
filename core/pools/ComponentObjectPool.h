#pragma once

#include "core/pools/ObjectPool.h"
#include "core/services/ServiceTypeName.h"
#include "runtime/objects/World.h"

#include <string>
#include <type_traits>
#include <typeinfo>

namespace Velmora {

// A pool of components of type T, all on one root scene object named after the pool's class with
// "Root" appended (a derived pool passes its own class name). The root belongs to the pool: it is
// made again when something destroyed it, and it goes away with the pool.
template <typename T>
requires std::is_base_of_v<Runtime::Component, T>
class ComponentObjectPool : public IObjectPool<Runtime::Ref<T>> {
public:
    using Element = Runtime::Ref<T>;

    ComponentObjectPool() : ComponentObjectPool(ServiceTypeName(typeid(ComponentObjectPool))) {}
    explicit ComponentObjectPool(std::string poolTypeName)
        : rootName_(std::move(poolTypeName) + "Root"),
          objectPool_([this] { return CreateNewComponent(); },
                      [](const Element& component) { Runtime::Destroy(component); }) {
        EnsureRoot();
    }
    ~ComponentObjectPool() override {
        if (sceneObject_)
            Runtime::Destroy(sceneObject_);
    }
    ComponentObjectPool(const ComponentObjectPool&) = delete;
    ComponentObjectPool& operator=(const ComponentObjectPool&) = delete;

    [[nodiscard]] const Runtime::Ref<Runtime::GameObject>& SceneObject() const { return sceneObject_; }

    [[nodiscard]] std::int32_t Count() const final { return objectPool_.Count(); }
    [[nodiscard]] std::int32_t Active() const final { return objectPool_.Active(); }
    [[nodiscard]] std::int32_t Inactive() const final { return objectPool_.Inactive(); }
    [[nodiscard]] std::uint32_t MaximumInactiveElements() const final {
        return objectPool_.MaximumInactiveElements();
    }
    void MaximumInactiveElements(std::uint32_t maximum) final {
        objectPool_.MaximumInactiveElements(maximum);
    }
    [[nodiscard]] Element Get() final { return objectPool_.Get(); }
    void Release(const Element& element) final { objectPool_.Release(element); }
    void Clear() final { objectPool_.Clear(); }
    void Populate(std::int32_t size) final { objectPool_.Populate(size); }

private:
    void EnsureRoot() {
        if (!sceneObject_)
            sceneObject_ = &Runtime::World::Current().CreateGameObject(rootName_);
    }
    [[nodiscard]] Element CreateNewComponent() {
        EnsureRoot();
        return &sceneObject_->template AddComponent<T>();
    }

    std::string rootName_;
    Runtime::Ref<Runtime::GameObject> sceneObject_;
    ObjectPool<Element> objectPool_;
};

} // namespace Velmora
