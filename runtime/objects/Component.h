#pragma once

#include "runtime/objects/Object.h"
#include "runtime/routines/Routine.h"

#include <memory>
#include <string>

namespace Runtime {

class GameObject;
class Transform;
class World;

// A piece of behaviour attached to a game object. The world calls the hooks below, all on the
// main thread:
//   Awake        once, when the object is first active in the hierarchy (even if not enabled)
//   OnEnable     each time the component becomes active and enabled
//   Start        once, before the first FixedUpdate/Update after the first OnEnable
//   FixedUpdate  each fixed step;  Update, LateUpdate  each frame, in creation order
//   OnDisable    each time it stops being active and enabled, and before OnDestroy
//   OnDestroy    once, at the end of the frame it was destroyed in (only if it was awakened)
//   OnApplicationPause/Focus/Quit  to every active and enabled component
// Nothing is called on a component once its destruction was requested, except OnDisable and
// OnDestroy. An exception thrown by a hook is logged and does not leave the frame.
// Set-up belongs in Awake: the constructor runs before the component is attached.
class Component : public Object {
public:
    ~Component() override;

    [[nodiscard]] GameObject& gameObject() const { return *gameObject_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] const std::string& name() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const;

    // Routines owned by this component: they end when it is destroyed or its object deactivated
    // (not when only the component is disabled). Starting one on an inactive object fails.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // A copy of this component for `Instantiate`: settings copied, not attached, not awakened.
    // `Cloneable<Derived>` implements it with the copy constructor.
    [[nodiscard]] virtual std::unique_ptr<Component> Clone() const = 0;

protected:
    Component() = default;
    Component(const Component& other) : Object(&other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // OnEnable ran and OnDisable has not yet
};

// Implements `Clone` through the copy constructor of `Derived`:
//   class Spinner : public Runtime::Cloneable<Spinner> { ... };
//   class FastSpinner : public Runtime::Cloneable<FastSpinner, Spinner> { ... };
template <typename Derived, typename Base = Component> class Cloneable : public Base {
public:
    using Base::Base;
    [[nodiscard]] std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace Runtime
