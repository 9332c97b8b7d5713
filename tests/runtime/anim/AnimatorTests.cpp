/*
 * Tests the animator by setting parameters on it, running frames and checking the current state,
 * the node positions and the animation events received. GunnerSet builds the controller they
 * share, and Rig places it on a gunner with a child weapon and a tween engine, recording every
 * state entered. Parameters take effect when a frame runs, not when they are set, so each test
 * sets them first and then advances the host. The last test builds its own scene without tweening.
 */
#include "runtime/anim/Animator.h"

#include "runtime/objects/World.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Runtime {
namespace {

// Sits on the same object as the animator and keeps the names of the events in the order they
// arrive.
class EventLog final : public Cloneable<EventLog>, public AnimationEventReceiver {
public:
    std::vector<std::string> calls;
    void OnAnimationEvent(std::string_view function) override { calls.emplace_back(function); }
};

// A gunner's set: idle, a fire kick of the "Weapon" node with an event half-way, hide and unhide
// on a bool, hits and deaths picked by variant ints; death is final.
AnimationControllerPtr GunnerSet() {
    auto set = std::make_shared<AnimationController>();
    set->name = "Gunner";
    set->parameters = {{"Fire"}, {"Hide", AnimatorParameterType::Bool}, {"Hit"},
                       {"HitVariant", AnimatorParameterType::Int}, {"Died"},
                       {"DeathVariant", AnimatorParameterType::Int}};
    // The weapon moves from 0 to -0.2 on z during the first 0.1, then back to 0 from 0.1 to 0.2.
    // The second track gives no start value. The length is 0, yet the event at 0.2 still fires
    // before Idle returns, so the tracks and events keep the clip going.
    AnimationClip fire{"Fire", 0.0f,
                       {{"Weapon", AnimatedProperty::LocalPosition, {0, 0, -0.2f}, glm::vec3(0.0f), 0.0f, 0.1f,
                         Ease::Linear},
                        {"Weapon", AnimatedProperty::LocalPosition, {0, 0, 0}, std::nullopt, 0.1f, 0.1f,
                         Ease::Linear}},
                       {{0.1f, "ThrowGrenade"}, {0.2f, "EnableProjectile"}}};
    // An empty node name means the animator's own object, so hiding lowers the gunner itself to y
    // = -1.
    AnimationClip hide{"Hide", 0.0f, {{"", AnimatedProperty::LocalPosition, {0, -1, 0}, std::nullopt, 0.0f, 0.25f}}, {}};
    AnimationClip show{"Show", 0.0f, {{"", AnimatedProperty::LocalPosition, {0, 0, 0}, std::nullopt, 0.0f, 0.25f}}, {}};
    // An empty next keeps the machine in the state when its clip ends. Hidden relies on this to
    // hold until the bool changes.
    const auto state = [](const char* name, AnimationClip clip, const char* next, bool final = false) {
        AnimatorState made;
        made.name = name;
        made.clip = std::move(clip);
        made.next = next;
        made.final = final;
        return made;
    };
    const auto clip = [](const char* name, float length) {
        AnimationClip made;
        made.name = name;
        made.length = length;
        return made;
    };
    // The variant names an int parameter that picks among the states, and an empty from lets the
    // transition start in any state that is not final.
    const auto transition = [](const char* parameter, TransitionCondition condition,
                               std::vector<std::string> states, const char* variant = "", const char* from = "") {
        AnimatorTransition made;
        made.parameter = parameter;
        made.condition = condition;
        made.states = std::move(states);
        made.variantParameter = variant;
        made.fromState = from;
        return made;
    };
    // Idle stands first and is the state entered when the controller is set.
    set->states = {state("Idle", {}, ""),           state("Fire", fire, "Idle"),
                   state("Hidden", hide, ""),       state("Show", show, "Idle"),
                   state("Hit0", clip("Hit0", 0.2f), "Idle"), state("Hit1", clip("Hit1", 0.2f), "Idle"),
                   state("Death0", {}, "", true),   state("Death1", {}, "", true)};
    // Show may start only from Hidden. Hide is false by default, so without that limit the
    // BoolFalse transition would already apply in Idle. Fire is limited to Idle in the same way,
    // while a hit may interrupt other states.
    set->transitions = {transition("Died", TransitionCondition::Trigger, {"Death0", "Death1"}, "DeathVariant"),
                        transition("Hide", TransitionCondition::BoolTrue, {"Hidden"}),
                        transition("Hide", TransitionCondition::BoolFalse, {"Show"}, "", "Hidden"),
                        transition("Hit", TransitionCondition::Trigger, {"Hit0", "Hit1"}, "HitVariant"),
                        transition("Fire", TransitionCondition::Trigger, {"Fire"}, "", "Idle")};
    return set;
}

struct Rig {
    TestHost host;
    TweenEngine engine;
    GameObject& gunner;
    Transform& weapon;
    Animator& animator;
    EventLog& log;
    std::vector<std::string> states;
    ScopedConnection entered;

    // The comma expression creates the tween runner before the gunner. The weapon becomes a child
    // so that clips find it by name, and the listener is connected before SetController so that
    // the first entry into Idle is recorded.
    Rig()
        : gunner((CreateTweenRunner(host.world()), host.world().CreateGameObject("Gunner"))),
          weapon(host.world().CreateGameObject("Weapon").transform()), animator(gunner.AddComponent<Animator>()),
          log(gunner.AddComponent<EventLog>()) {
        weapon.SetParent(&gunner.transform(), false);
        entered = animator.StateEntered.Add([this](const std::string& state) { states.push_back(state); });
        animator.SetController(GunnerSet());
    }
};

TEST(AnimatorTest, TriggerPlaysTheClipOnItsChildWithEventsAtTheirTimesThenGoesBack) {
    Rig rig;
    // Triggers can be set by hash, as here, or by name, as in the tests below.
    rig.animator.SetTrigger(Animator::StringToHash("Fire"));
    rig.host.RunFrames(1);
    EXPECT_EQ(rig.animator.currentState(), "Fire");
    EXPECT_FALSE(rig.animator.IsTriggerSet(Animator::StringToHash("Fire"))); // taken
    // About halfway through the kick, z is near -0.1, well past the -0.05 checked, and the event
    // at 0.1 is not due yet. The next run stops near 0.15, between the two events, and the last
    // one goes beyond 0.2.
    rig.host.RunFor(0.05);
    EXPECT_LT(rig.weapon.localPosition().z, -0.05f); // kicked back
    EXPECT_TRUE(rig.log.calls.empty());
    rig.host.RunFor(0.1);
    EXPECT_EQ(rig.log.calls, std::vector<std::string>{"ThrowGrenade"});
    rig.host.RunFor(0.2);
    EXPECT_EQ(rig.log.calls, (std::vector<std::string>{"ThrowGrenade", "EnableProjectile"}));
    EXPECT_NEAR(rig.weapon.localPosition().z, 0.0f, 1e-4f);
    EXPECT_EQ(rig.states, (std::vector<std::string>{"Idle", "Fire", "Idle"}));
}

TEST(AnimatorTest, ClipsRunOnGameTimeAndStopDuringAFreeze) {
    Rig rig;
    rig.animator.SetTrigger("Fire");
    rig.host.RunFrames(1);
    Time::SetTimeScale(0.0f);
    // A full second is five times the clip's 0.2, so any progress during the freeze would have
    // fired both events.
    rig.host.RunFor(1.0);
    EXPECT_TRUE(rig.log.calls.empty());
    Time::SetTimeScale(1.0f);
    rig.host.RunFor(0.3);
    EXPECT_EQ(rig.log.calls.size(), 2u);
}

TEST(AnimatorTest, BoolsEnterTheirStateOnceAndVariantsPickTheState) {
    Rig rig;
    rig.animator.SetBool("Hide", true);
    // Twice the clip's 0.25, so the hide is complete. The bool stays true throughout, and the
    // count of 1 shows that the transition does not re-enter its own state.
    rig.host.RunFor(0.5);
    EXPECT_EQ(rig.animator.currentState(), "Hidden");
    EXPECT_NEAR(rig.gunner.transform().localPosition().y, -1.0f, 1e-4f);
    EXPECT_EQ(std::count(rig.states.begin(), rig.states.end(), "Hidden"), 1);
    rig.animator.SetBool("Hide", false);
    rig.host.RunFor(0.5);
    EXPECT_EQ(rig.animator.currentState(), "Idle");
    EXPECT_NEAR(rig.gunner.transform().localPosition().y, 0.0f, 1e-4f);

    struct Case {
        int variant;
        const char* state;
    };
    // The variant is clamped to the list: 7 gives the last state, Hit1, and -3 the first, Hit0.
    // Only one frame passes per case, so a new hit need not wait for the previous one to end.
    for (const Case c : {Case{0, "Hit0"}, Case{1, "Hit1"}, Case{7, "Hit1"}, Case{-3, "Hit0"}}) {
        rig.animator.SetInteger("HitVariant", c.variant);
        rig.animator.SetTrigger("Hit");
        rig.host.RunFrames(1);
        EXPECT_EQ(rig.animator.currentState(), c.state) << c.variant;
    }
}

TEST(AnimatorTest, ADeathIsFinalAndADisabledAnimatorTakesNoTransition) {
    Rig rig;
    // The variant is set before the trigger so that it is in place when the transition is taken.
    rig.animator.SetInteger("DeathVariant", 1);
    rig.animator.SetTrigger("Died");
    rig.host.RunFrames(1);
    EXPECT_EQ(rig.animator.currentState(), "Death1");
    // A trigger and a bool that would both apply from any ordinary state must not move the
    // animator out of a final one.
    rig.animator.SetTrigger("Hit");
    rig.animator.SetBool("Hide", true);
    rig.host.RunFrames(3);
    EXPECT_EQ(rig.animator.currentState(), "Death1");

    Rig other;
    other.animator.SetEnabled(false);
    // A disabled animator still accepts parameters. It just does not evaluate transitions, so the
    // trigger stays set.
    other.animator.SetTrigger("Fire");
    other.host.RunFrames(3);
    EXPECT_EQ(other.animator.currentState(), "Idle");
    EXPECT_TRUE(other.animator.IsTriggerSet(Animator::StringToHash("Fire"))); // kept for later
}

TEST(AnimatorTest, WithoutATweenEngineAClipEndsAtOnceWithItsEventsInOrder) {
    // Neither a tween engine nor a tween runner is created, and the gunner has no Weapon child,
    // yet the clip must still finish.
    TestHost host;
    GameObject& gunner = host.world().CreateGameObject("Gunner");
    auto& animator = gunner.AddComponent<Animator>();
    auto& log = gunner.AddComponent<EventLog>();
    animator.SetController(GunnerSet());
    animator.SetTrigger("Fire");
    // A single frame covers entering Fire, sending both events and returning to Idle, though the
    // clip would otherwise take 0.2.
    host.RunFrames(1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ThrowGrenade", "EnableProjectile"}));
    EXPECT_EQ(animator.currentState(), "Idle");
}

} // namespace
} // namespace Runtime
