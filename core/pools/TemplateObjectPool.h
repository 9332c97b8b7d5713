/*
 * Pools copies of a template scene object, handed out either as whole objects or as one component
 * of each copy. The void specialization does the copying on top of BaseObjectPool; the general
 * template wraps one such pool and translates between components and objects. Its Get takes an
 * object from the inner pool, looks up the component and records the pair, and Release uses that
 * record to find the object to give back. Callbacks for both views run through lambdas that the
 * wrapper installs in the inner pool.
 */
#pragma once

#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/pools/BaseObjectPool.h"
#include "core/services/ServiceTypeName.h"
#include "core/text/Format.h"
#include "runtime/objects/World.h"

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Velmora {

// Declared ahead because the void specialization comes first: the general definition holds a
// TemplateObjectPool<> member and needs that type complete.
template <typename T = void> class TemplateObjectPool;

// Optional callbacks of a template pool: a copy made, about to be destroyed, handed out, returned.
template <typename Element> struct TemplatePoolCallbacks {
    // Each callback defaults to an empty function, which the pools skip, so a caller sets just the
    // ones it needs.
    std::function<void(const Element&)> objectCreated = {};
    std::function<void(const Element&)> willDestroyObject = {};
    std::function<void(const Element&)> objectTaken = {};
    std::function<void(const Element&)> objectReturned = {};
};

// A pool of copies of a template scene object, given directly or loaded by resource path
// (`Engine::SceneObjectTemplates`). A copy starts at the origin without rotation, below `parent`
// when there is one (keeping its world position), with the template's local scale when
// `applyTemplateScale` is set. The pool neither activates nor deactivates copies.
template <> class TemplateObjectPool<void> : public BaseObjectPool<Runtime::Ref<Runtime::GameObject>> {
public:
    using Element = Runtime::Ref<Runtime::GameObject>;
    using Callbacks = TemplatePoolCallbacks<Element>;

    TemplateObjectPool(std::string_view resourcePath, bool applyTemplateScale, Callbacks callbacks = {});
    TemplateObjectPool(std::string_view resourcePath, Runtime::GameObject* parentSceneObject,
                       bool applyTemplateScale, Callbacks callbacks = {});
    TemplateObjectPool(Runtime::GameObject* sceneObjectTemplate, bool applyTemplateScale,
                       Callbacks callbacks = {});
    TemplateObjectPool(Runtime::GameObject* sceneObjectTemplate, Runtime::GameObject* parentSceneObject,
                       bool applyTemplateScale, Callbacks callbacks = {});

    // Null when the template failed to load or was destroyed.
    [[nodiscard]] Runtime::GameObject* Template() const { return template_.Get(); }

protected:
    // A pool without a template makes empty elements, which it drops again on release.
    [[nodiscard]] Element CreateElement() override;
    void DestroyElement(const Element& element) override;
    void OnObjectTaken(const Element& element) override;
    void OnObjectReturned(const Element& element) override;

private:
    // This class destroys neither the template nor the parent. Either may disappear while the pool
    // lives: without the template new elements are empty, without the parent new copies simply get
    // no parent.
    Element template_;
    Element parent_;
    bool applyScale_ = false;
    Callbacks callbacks_;
};

// The same pool handing out the T component of each copy; the template must carry one.
template <typename T> class TemplateObjectPool : public IObjectPool<Runtime::Ref<T>> {
public:
    using Element = Runtime::Ref<T>;
    using Callbacks = TemplatePoolCallbacks<Element>;
    using ObjectCallbacks = TemplatePoolCallbacks<Runtime::Ref<Runtime::GameObject>>;

    // The typed callbacks receive the T component of a copy, objectCallbacks the copy itself.
    // Validation waits for the constructor body because it reads the template from the finished
    // pool_.
    TemplateObjectPool(std::string_view resourcePath, bool applyTemplateScale, Callbacks callbacks = {},
                       ObjectCallbacks objectCallbacks = {})
        : typed_(std::move(callbacks)),
          pool_(resourcePath, applyTemplateScale, Forward(std::move(objectCallbacks))) {
        ValidateTemplate();
    }
    TemplateObjectPool(std::string_view resourcePath, Runtime::GameObject* parentSceneObject,
                       bool applyTemplateScale, Callbacks callbacks = {},
                       ObjectCallbacks objectCallbacks = {})
        : typed_(std::move(callbacks)),
          pool_(resourcePath, parentSceneObject, applyTemplateScale, Forward(std::move(objectCallbacks))) {
        ValidateTemplate();
    }
    TemplateObjectPool(Runtime::GameObject* sceneObjectTemplate, bool applyTemplateScale,
                       Callbacks callbacks = {}, ObjectCallbacks objectCallbacks = {})
        : typed_(std::move(callbacks)),
          pool_(sceneObjectTemplate, applyTemplateScale, Forward(std::move(objectCallbacks))) {
        ValidateTemplate();
    }
    TemplateObjectPool(Runtime::GameObject* sceneObjectTemplate, Runtime::GameObject* parentSceneObject,
                       bool applyTemplateScale, Callbacks callbacks = {},
                       ObjectCallbacks objectCallbacks = {})
        : typed_(std::move(callbacks)), pool_(sceneObjectTemplate, parentSceneObject, applyTemplateScale,
                                              Forward(std::move(objectCallbacks))) {
        ValidateTemplate();
    }
    // The component serves only to find its scene object. The delegated constructor then checks
    // that object for a T, and later copies are searched for their own T.
    TemplateObjectPool(T* componentTemplate, bool applyTemplateScale, Callbacks callbacks = {},
                       ObjectCallbacks objectCallbacks = {})
        : TemplateObjectPool(ObjectOf(componentTemplate), applyTemplateScale, std::move(callbacks),
                             std::move(objectCallbacks)) {}
    TemplateObjectPool(T* componentTemplate, Runtime::GameObject* parentSceneObject, bool applyTemplateScale,
                       Callbacks callbacks = {}, ObjectCallbacks objectCallbacks = {})
        : TemplateObjectPool(ObjectOf(componentTemplate), parentSceneObject, applyTemplateScale,
                             std::move(callbacks), std::move(objectCallbacks)) {}

    [[nodiscard]] Runtime::GameObject* Template() const { return pool_.Template(); }

    // Counts and the limit come straight from the inner pool, where one object stands for one
    // component; handedOut_ plays no part in them.
    [[nodiscard]] std::int32_t Count() const final { return pool_.Count(); }
    [[nodiscard]] std::int32_t Active() const final { return pool_.Active(); }
    [[nodiscard]] std::int32_t Inactive() const final { return pool_.Inactive(); }
    [[nodiscard]] std::uint32_t MaximumInactiveElements() const final {
        return pool_.MaximumInactiveElements();
    }
    void MaximumInactiveElements(std::uint32_t maximum) final { pool_.MaximumInactiveElements(maximum); }

    // The pair is stored because a component that has since been destroyed can no longer lead to
    // its object. It is stored for an empty component as well, as when the template is gone and
    // the inner pool makes an empty object.
    [[nodiscard]] Element Get() final {
        Runtime::Ref<Runtime::GameObject> object = pool_.Get();
        Element component = ComponentOf(object);
        handedOut_.emplace_back(component, object);
        return component;
    }
    // Releases the copy the component was handed out with, also when the component is gone.
    void Release(const Element& element) final {
        // A linear search, so the cost grows with the number of components handed out. With A and
        // B out, releasing B passes A, then removes B's pair; releasing B again finds no pair and
        // does nothing.
        for (auto at = handedOut_.begin(); at != handedOut_.end(); ++at)
            if (at->first == element) {
                // A copy, not a reference: erase destroys the pair that the iterator points to.
                const Runtime::Ref<Runtime::GameObject> object = at->second;
                // Erased before the inner release, because callbacks run during that release may
                // call Get or Release on this pool and change the vector. The iterator is no
                // longer needed by then.
                handedOut_.erase(at);
                pool_.Release(object);
                return;
            }
    }
    // Leaves handedOut_ alone, so components still in use can be released afterwards.
    void Clear() final { pool_.Clear(); }
    void Populate(std::int32_t size) final { pool_.Populate(size); }

private:
    // Passes a null component on as a null object, so that RequireTemplate reports it instead of
    // the null being dereferenced here.
    [[nodiscard]] static Runtime::GameObject* ObjectOf(T* component) {
        return component != nullptr ? &component->gameObject() : nullptr;
    }
    // An empty object gives an empty component, as does an object that carries no T.
    [[nodiscard]] static Element ComponentOf(const Runtime::Ref<Runtime::GameObject>& object) {
        return object ? object->template GetComponent<T>() : nullptr;
    }
    // The two overloads are told apart by the callback's type. This one looks the component up at
    // the moment of the call, and only when a callback is set, so the callback may receive an
    // empty reference.
    static void Call(const std::function<void(const Element&)>& callback,
                     const Runtime::Ref<Runtime::GameObject>& object) {
        if (callback)
            callback(ComponentOf(object));
    }
    static void Call(const std::function<void(const Runtime::Ref<Runtime::GameObject>&)>& callback,
                     const Runtime::Ref<Runtime::GameObject>& object) {
        if (callback)
            callback(object);
    }

    // The copy's own callbacks run first, then the typed ones; for a destruction the typed one runs
    // first, while the component is still there to look at.
    [[nodiscard]] ObjectCallbacks Forward(ObjectCallbacks objects) {
        // The object callbacks move into the lambdas, while the typed ones are read from typed_
        // through the captured this at call time. The pool therefore has to stay at its address
        // for as long as the lambdas may run. The designated initializers must keep the order in
        // which TemplatePoolCallbacks declares its members.
        return {
            .objectCreated =
                [this, forward = std::move(objects.objectCreated)](const auto& object) {
                    Call(forward, object);
                    Call(typed_.objectCreated, object);
                },
            .willDestroyObject =
                [this, forward = std::move(objects.willDestroyObject)](const auto& object) {
                    Call(typed_.willDestroyObject, object);
                    Call(forward, object);
                },
            .objectTaken =
                [this, forward = std::move(objects.objectTaken)](const auto& object) {
                    Call(forward, object);
                    Call(typed_.objectTaken, object);
                },
            .objectReturned =
                [this, forward = std::move(objects.objectReturned)](const auto& object) {
                    Call(forward, object);
                    Call(typed_.objectReturned, object);
                },
        };
    }

    // Checking the template once at construction reports a missing T before any copy is made. A
    // null template is passed over, since the inner pool's constructor has already reported it.
    void ValidateTemplate() const {
        const Runtime::GameObject* sceneObjectTemplate = pool_.Template();
        if (sceneObjectTemplate != nullptr && sceneObjectTemplate->GetComponent<T>() == nullptr)
            Exceptions::Throw(ArgumentException(Format(
                "TemplateObjectPool<{0}> requires component of {0} type attached to template. Validate ",
                ServiceTypeName(typeid(T)))));
    }

    // Must stay declared before pool_: the lambdas installed there read it, so it has to be
    // constructed earlier and destroyed later.
    Callbacks typed_;
    TemplateObjectPool<> pool_;
    // One pair for each component handed out, added by Get and removed by Release, in the order of
    // the Get calls.
    std::vector<std::pair<Element, Runtime::Ref<Runtime::GameObject>>> handedOut_;
};

} // namespace Velmora
