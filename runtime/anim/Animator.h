#pragma once

#include "runtime/anim/AnimationController.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Runtime {

class Sequence;
class Transform;

// Implemented by components that take a clip's events; the animator calls those on its own object.
class AnimationEventReceiver {
public:
    virtual void OnAnimationEvent(std::string_view function) = 0;

protected:
    ~AnimationEventReceiver() = default;
};

// Plays an animation set on its object: parameters set by game code (triggers, bools, ints and
// floats by name or by `StringToHash` id) pick states once a frame, in Update, and each state's
// clip runs as a tween sequence on game time over the current TweenEngine (a clip's tracks move
// child nodes; its events call the object's receivers). Without a tween engine a clip jumps to its
// end at once: its events are called in time order, so game logic waiting on them goes on.
// A disabled animator takes no transitions and stops its clip where it stands.
class Animator final : public Cloneable<Animator> {
public:
    Animator() = default;
    // A copy plays the same set from its default state, with fresh parameters.
    Animator(const Animator& other) : Cloneable(other), controller_(other.controller_) {}
    ~Animator() override;

    // A stable id of a parameter name (32-bit FNV-1a), for static identifiers.
    [[nodiscard]] static int StringToHash(std::string_view name);

    [[nodiscard]] const AnimationControllerPtr& runtimeAnimatorController() const { return controller_; }
    // Takes the set and enters its default state (parameters start again at their defaults).
    void SetController(AnimationControllerPtr controller);

    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    [[nodiscard]] bool GetBool(int id) const;
    [[nodiscard]] bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    [[nodiscard]] int GetInteger(int id) const;
    [[nodiscard]] int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    void SetFloat(int id, float value);
    [[nodiscard]] float GetFloat(int id) const;
    // Whether a trigger is set and not yet taken by a transition.
    [[nodiscard]] bool IsTriggerSet(int id) const;

    // The state playing now; empty without a set.
    [[nodiscard]] const std::string& currentState() const { return current_; }
    // Every state entered, in order (tests and the event log read it).
    Event<const std::string&> StateEntered;
    // Every clip event, before the receivers of the object hear it: for listeners on other nodes.
    Event<const std::string&> EventCalled;

    // Takes the transitions that hold now (what Update does each frame).
    void Evaluate();

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Enter(const AnimatorState& state);
    void StopClip();
    void CallEvent(const std::string& function);
    void ClipEnded(std::uint64_t play);
    [[nodiscard]] bool Holds(const AnimatorTransition& transition) const;
    // The track with its values made absolute for this animator's nodes.
    [[nodiscard]] AnimationTrack Resolved(const AnimationTrack& track, Transform& node);

    struct RestPose {
        glm::vec3 position{0.0f};
        glm::vec3 euler{0.0f};
        glm::vec3 scale{1.0f};
    };
    std::map<std::string, RestPose, std::less<>> restPoses_; // by track path, taken on first use

    AnimationControllerPtr controller_;
    std::map<int, bool> triggers_; // set and not yet taken
    std::map<int, bool> bools_;
    std::map<int, int> ints_;
    std::map<int, float> floats_;
    std::string current_;
    std::shared_ptr<Sequence> clip_;
    std::uint64_t play_ = 0; // counts clips played, so a stale completion is ignored
};

} // namespace Runtime
