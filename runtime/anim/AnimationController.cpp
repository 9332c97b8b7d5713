/*
 * Answers lookups on an animation set by linear search, without changing the set.
 */
#include "runtime/anim/AnimationController.h"

#include <algorithm>

namespace Runtime {

float AnimationClip::Length() const {
    // With length 1.0, a track from 0.8 lasting 0.5 and an event at 1.2, the result is 1.3.
    float end = length;
    for (const auto& track : tracks)
        end = std::max(end, track.start + track.duration);
    for (const auto& event : events)
        end = std::max(end, event.time);
    return end;
}

// The first of several states with the same name wins. The pointer leads into `states`, so it
// holds only while that list is unchanged.
const AnimatorState* AnimationController::FindState(std::string_view stateName) const {
    for (const auto& state : states)
        if (state.name == stateName)
            return &state;
    return nullptr;
}

const AnimatorState* AnimationController::DefaultState() const {
    // A default name that matches no state falls back to the first state, just like an empty one.
    if (!defaultState.empty())
        if (const auto* found = FindState(defaultState))
            return found;
    return states.empty() ? nullptr : &states.front();
}

bool AnimationController::HasParameter(std::string_view parameterName) const {
    return std::any_of(parameters.begin(), parameters.end(),
                       [&](const AnimatorParameter& parameter) { return parameter.name == parameterName; });
}

} // namespace Runtime
