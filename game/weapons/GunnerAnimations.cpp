/*
 * Builds one animation controller for each of three gunner kinds and hands them out by name. Find
 * fills a static map through MakeSets on its first call; MakeSets gives Build a separate Fire
 * state per kind, and Build adds the idle, duck, flinch and death states with their transitions.
 * States, parameters and transitions refer to each other by string, so a rename has to reach each
 * use.
 */
#include "game/weapons/GunnerAnimations.h"

#include <map>
#include <memory>
#include <string>

namespace Game::GunnerAnimations {
namespace {

using Runtime::AnimatedProperty;
using Runtime::AnimationClip;
using Runtime::AnimationTrack;
using Runtime::AnimatorState;
using Runtime::AnimatorTransition;
using Runtime::TransitionCondition;

// The track is marked relative, so a target of zero brings the node back to its rest pose.
AnimationTrack Track(std::string path, AnimatedProperty property, glm::vec3 to, float start, float duration) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = property;
    track.to = to;
    track.start = start;
    track.duration = duration;
    track.relative = true;
    return track;
}

AnimatorState State(std::string name, std::vector<AnimationTrack> tracks, std::string next, bool final = false,
                    std::vector<Runtime::AnimationEvent> events = {}) {
    AnimatorState state;
    // Copied before the next line moves the string away; in the other order the state could lose
    // its name.
    state.name = name;
    state.clip.name = std::move(name);
    state.clip.tracks = std::move(tracks);
    state.clip.events = std::move(events);
    state.next = std::move(next);
    state.final = final;
    return state;
}

AnimatorTransition Transition(std::string parameter, TransitionCondition condition, std::vector<std::string> states,
                              std::string variant = {}, std::string from = {}) {
    AnimatorTransition transition;
    transition.parameter = std::move(parameter);
    transition.condition = condition;
    transition.states = std::move(states);
    transition.variantParameter = std::move(variant);
    transition.fromState = std::move(from);
    return transition;
}

// `fire` has to be named "Fire", since the last transition asks for it by that name. With `figure`
// set the flinch turns the "Body" child, otherwise the same node that ducks and falls.
std::shared_ptr<Runtime::AnimationController> Build(const std::string& name, AnimatorState fire, bool figure) {
    auto set = std::make_shared<Runtime::AnimationController>();
    set->name = name;
    using Type = Runtime::AnimatorParameterType;
    set->parameters = {{"Fire", Type::Trigger}, {"Hide", Type::Bool},  {"Hit", Type::Trigger},
                       {"HitVariant", Type::Int}, {"Died", Type::Trigger}, {"DeathVariant", Type::Int}};
    constexpr auto Pos = AnimatedProperty::LocalPosition;
    constexpr auto Rot = AnimatedProperty::LocalEuler;
    set->states.push_back(State("Idle", {}, ""));
    set->states.push_back(std::move(fire));
    // No next state is given, so the gunner stays 0.8 down until Hide turns false and Show lifts
    // it back.
    set->states.push_back(State("Hidden", {Track("", Pos, {0, -0.8f, 0}, 0.0f, 0.25f)}, ""));
    set->states.push_back(State("Show", {Track("", Pos, {0, 0, 0}, 0.0f, 0.25f)}, "Idle"));
    const std::string body = figure ? "Body" : "";
    // The index is the number in the state name: Hit0 tips about x, Hit1 and Hit2 roll to opposite
    // sides about z. Each goes out in 0.08 and back in 0.15, ending at 0.23.
    const glm::vec3 flinch[] = {{-12, 0, 0}, {0, 0, 12}, {0, 0, -12}};
    for (int i = 0; i < 3; ++i)
        set->states.push_back(State("Hit" + std::to_string(i),
                                    {Track(body, Rot, flinch[i], 0.0f, 0.08f), Track(body, Rot, {0, 0, 0}, 0.08f, 0.15f)},
                                    "Idle"));
    set->states.push_back(State("Death0", {Track("", Rot, {-85, 0, 0}, 0.0f, 0.5f)}, "", true));
    set->states.push_back(State("Death1", {Track("", Rot, {0, 0, 85}, 0.0f, 0.5f)}, "", true));
    // The BoolFalse entry is tied to Hidden because Hide is also false while the gunner just
    // stands there.
    set->transitions = {
        Transition("Died", TransitionCondition::Trigger, {"Death0", "Death1"}, "DeathVariant"),
        Transition("Hide", TransitionCondition::BoolTrue, {"Hidden"}),
        Transition("Hide", TransitionCondition::BoolFalse, {"Show"}, "", "Hidden"),
        Transition("Hit", TransitionCondition::Trigger, {"Hit0", "Hit1", "Hit2"}, "HitVariant"),
        Transition("Fire", TransitionCondition::Trigger, {"Fire"}),
    };
    return set;
}

std::map<std::string, Runtime::AnimationControllerPtr, std::less<>> MakeSets() {
    constexpr auto Pos = AnimatedProperty::LocalPosition;
    constexpr auto Rot = AnimatedProperty::LocalEuler;
    std::map<std::string, Runtime::AnimationControllerPtr, std::less<>> sets;
    sets["Rifle"] = Build("Rifle",
                          State("Fire",
                                {Track("Weapon", Pos, {0, 0, -0.12f}, 0.0f, 0.04f),
                                 Track("Weapon", Pos, {0, 0, 0}, 0.04f, 0.08f)},
                                "Idle"),
                          true);
    // The weapon swings to -110 degrees by 0.3, when ThrowGrenade is due, rests until 0.35 and is
    // back at 0.65. EnableProjectile follows at 0.7, after the motion.
    sets["Grenadier"] = Build("Grenadier",
                              State("Fire",
                                    {Track("Weapon", Rot, {-110, 0, 0}, 0.0f, 0.3f),
                                     Track("Weapon", Rot, {0, 0, 0}, 0.35f, 0.3f)},
                                    "Idle", false, {{0.3f, "ThrowGrenade"}, {0.7f, "EnableProjectile"}}),
                              true);
    sets["Turret"] = Build("Turret",
                           State("Fire",
                                 {Track("Weapon", Pos, {0, 0, -0.08f}, 0.0f, 0.03f),
                                  Track("Weapon", Pos, {0, 0, 0}, 0.03f, 0.06f)},
                                 "Idle"),
                           false);
    return sets;
}

} // namespace

Runtime::AnimationControllerPtr Find(std::string_view name) {
    // Callers asking for the same name share one controller. The map's std::less<> lets the lookup
    // take a string_view without building a string.
    static const auto sets = MakeSets();
    const auto found = sets.find(name);
    return found != sets.end() ? found->second : nullptr;
}

} // namespace Game::GunnerAnimations
