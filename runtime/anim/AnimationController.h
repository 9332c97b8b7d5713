#pragma once

#include "runtime/tween/Ease.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// What a clip track changes on its node.
enum class AnimatedProperty : int {
    LocalPosition = 0,
    LocalEuler = 1, // degrees, the shortest way
    LocalScale = 2,
};

// One short tween of a clip: the node at `path` below the animator's object ("" is the object
// itself) goes to `to` over `duration` seconds, `start` seconds into the clip. Without `from` it
// starts where the node stands when the track begins. A `relative` track's values are offsets
// from the node's rest pose (where it stood when the animator took the set; scales multiply), so
// one set serves figures built at different sizes.
struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    glm::vec3 to{0.0f};
    std::optional<glm::vec3> from;
    float start = 0.0f;
    float duration = 0.1f;
    Ease ease = Ease::OutQuad;
    bool relative = false;
};

// A named call made `time` seconds into a clip to the animation-event receivers of the animator's
// object ("ThrowGrenade", "EnableProjectile").
struct AnimationEvent {
    float time = 0.0f;
    std::string function;
};

// A clip is as long as its longest track or latest event, or `length` when that is longer.
struct AnimationClip {
    std::string name;
    float length = 0.0f;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    [[nodiscard]] float Length() const;
};

// A state plays its clip once; when the clip ends the animator moves on to `next` (none: it stays
// in the clip's last pose). A final state (a death) is left by no transition.
struct AnimatorState {
    std::string name;
    AnimationClip clip;
    std::string next;
    bool final = false;
};

enum class AnimatorParameterType : int { Trigger = 0, Bool = 1, Int = 2, Float = 3 };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
};

// When a transition is taken: on a set trigger (which it consumes; it may restart the state that
// plays), or while a bool reads true or false (never into a state it leads to, so a held bool
// enters its state once).
enum class TransitionCondition : int { Trigger = 0, BoolTrue = 1, BoolFalse = 2 };

// From `fromState` (empty: any state that is not final) to one of `states`: the first, or the one
// the int parameter `variantParameter` names (clamped to the list).
struct AnimatorTransition {
    std::string parameter;
    TransitionCondition condition = TransitionCondition::Trigger;
    std::vector<std::string> states;
    std::string variantParameter;
    std::string fromState;
};

// An animation set: parameters, states and the transitions between them, checked in list order
// once a frame. Shared by every animator that plays it; never changed once in use.
class AnimationController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState; // empty: the first state

    [[nodiscard]] const AnimatorState* FindState(std::string_view stateName) const;
    [[nodiscard]] const AnimatorState* DefaultState() const;
    [[nodiscard]] bool HasParameter(std::string_view parameterName) const;
};

using AnimationControllerPtr = std::shared_ptr<const AnimationController>;

} // namespace Runtime
