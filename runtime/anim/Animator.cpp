/*
 * Runs a state set on an object: each frame Evaluate takes the first transition that holds and
 * hands its state to Enter, which builds a tween sequence from the state's clip. When the sequence
 * completes, ClipEnded enters the state named as next, if there is one. A sequence's callbacks can
 * arrive after the state has changed, so they are tied to play_: StopClip raises it, Enter stores
 * the new value in its callbacks, and a callback whose value no longer matches has no effect. Code
 * added to Enter after a call to listeners needs the same check.
 */
#include "runtime/anim/Animator.h"

#include "runtime/base/Log.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Ref.h"
#include "runtime/objects/Transform.h"
#include "runtime/tween/TransformTweens.h"
#include "runtime/tween/TweenEngine.h"

#include <algorithm>
#include <vector>

namespace Runtime {
namespace {

// Clips that end at once and chain into one another stop after this many, so a set whose states
// lead round in a circle cannot hang a frame.
constexpr int kMaxInstantChain = 16;

std::shared_ptr<Tween> TrackTween(TweenEngine& engine, Transform& node, const AnimationTrack& track) {
    switch (track.property) {
    case AnimatedProperty::LocalPosition: {
        auto tween = TweenLocalMove(node, track.to, track.duration);
        if (track.from)
            tween->From(*track.from);
        tween->SetEase(track.ease);
        return tween;
    }
    case AnimatedProperty::LocalScale: {
        auto tween = TweenScale(node, track.to, track.duration);
        if (track.from)
            tween->From(*track.from);
        tween->SetEase(track.ease);
        return tween;
    }
    case AnimatedProperty::LocalEuler:
        if (!track.from) {
            auto tween = TweenLocalRotate(node, track.to, track.duration);
            tween->SetEase(track.ease);
            return tween;
        }
        // From given angles: each angle runs straight from its start to its end.
        Ref<Transform> target(node);
        // Each angle keeps its numeric path: with a linear ease, 0 to 720 stands at 360 halfway.
        // The setter reaches the node through a Ref, so it does nothing if the node is gone before
        // the tween ends.
        auto tween = engine.To<glm::vec3>(
            [from = *track.from] { return from; },
            [target](const glm::vec3& euler) {
                if (auto* transform = target.Get())
                    transform->SetLocalRotation(EulerToQuat(euler));
            },
            track.to, track.duration);
        tween->SetTarget(node).SetEase(track.ease);
        return tween;
    }
    // Reached only by a property value outside the three cases; Enter leaves such a track out of
    // the sequence.
    return nullptr;
}

} // namespace

Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast keeps bytes of 0x80 and above from being sign-extended where char is signed;
        // 0xE9 would otherwise flip the upper 24 bits too and give another id on such platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // Hashes above the int range come out negative: an empty name gives 2166136261, which becomes
    // -2128831035.
    return static_cast<int>(hash);
}

// Everything kept for the old set is cleared before Enter, because Enter raises StateEntered and a
// listener may set parameters that a later clear would lose. With no set, or one without a default
// state, the current state stays empty.
void Animator::SetController(AnimationControllerPtr controller) {
    StopClip();
    controller_ = std::move(controller);
    triggers_.clear();
    bools_.clear();
    ints_.clear();
    floats_.clear();
    current_.clear();
    restPoses_.clear();
    if (controller_)
        if (const auto* state = controller_->DefaultState())
            Enter(*state);
}

void Animator::SetTrigger(int id) { triggers_[id] = true; }
// A trigger taken stays in the table, unset, so that setting it again makes no entry.
void Animator::ResetTrigger(int id) {
    if (const auto found = triggers_.find(id); found != triggers_.end())
        found->second = false;
}
bool Animator::IsTriggerSet(int id) const {
    const auto found = triggers_.find(id);
    return found != triggers_.end() && found->second;
}
void Animator::SetBool(int id, bool value) { bools_[id] = value; }
bool Animator::GetBool(int id) const {
    const auto found = bools_.find(id);
    return found != bools_.end() && found->second;
}
void Animator::SetInteger(int id, int value) { ints_[id] = value; }
int Animator::GetInteger(int id) const {
    const auto found = ints_.find(id);
    return found != ints_.end() ? found->second : 0;
}
void Animator::SetFloat(int id, float value) { floats_[id] = value; }
float Animator::GetFloat(int id) const {
    const auto found = floats_.find(id);
    return found != floats_.end() ? found->second : 0.0f;
}

bool Animator::Holds(const AnimatorTransition& transition) const {
    if (transition.states.empty())
        return false;
    const AnimatorState* current = controller_->FindState(current_);
    // An empty fromState means from whichever state is current, except a final one, which can then
    // be left only by a transition that names it.
    if (transition.fromState.empty() ? (current != nullptr && current->final) : transition.fromState != current_)
        return false;
    const int id = StringToHash(transition.parameter);
    switch (transition.condition) {
    case TransitionCondition::Trigger:
        return IsTriggerSet(id);
    case TransitionCondition::BoolTrue:
    case TransitionCondition::BoolFalse:
        // A bool that was never set reads as false, so a BoolFalse transition can hold before game
        // code touches the parameter.
        if (GetBool(id) != (transition.condition == TransitionCondition::BoolTrue))
            return false;
        // A bool stays set after its transition, so without this test the same state would be
        // entered again each frame. A trigger needs no such test: it is used up, and may restart
        // the current state.
        return std::find(transition.states.begin(), transition.states.end(), current_) == transition.states.end();
    }
    return false;
}

void Animator::Evaluate() {
    if (!controller_)
        return;
    // Order in the set is priority: when several transitions hold, the first one wins and the
    // others wait for a later call, their triggers still set.
    for (const auto& transition : controller_->transitions) {
        if (!Holds(transition))
            continue;
        // Taken before Enter, so a listener that sets the same trigger again while the state is
        // entered keeps it for the next frame.
        if (transition.condition == TransitionCondition::Trigger)
            ResetTrigger(StringToHash(transition.parameter));
        std::size_t index = 0;
        if (!transition.variantParameter.empty()) {
            const int variant = GetInteger(StringToHash(transition.variantParameter));
            // Out-of-range variants go to the nearest end: with three states, 7 picks index 2 and
            // -1 picks index 0. Holds has refused empty lists, so the upper bound is at least 0.
            index = static_cast<std::size_t>(
                std::clamp(variant, 0, static_cast<int>(transition.states.size()) - 1));
        }
        if (const auto* state = controller_->FindState(transition.states[index]))
            Enter(*state);
        else
            WriteLog(LogLevel::Error, "Animator on '" + name() + "': the set '" + controller_->name + "' has no state '" +
                       transition.states[index] + "'");
        return; // one transition a frame
    }
}

void Animator::Update() { Evaluate(); }

void Animator::OnDisable() { StopClip(); }

void Animator::OnDestroy() { StopClip(); }

void Animator::StopClip() {
    // Raised even when no clip is running, since Enter and its listeners also use the number to
    // notice that another state was entered meanwhile.
    ++play_;
    if (clip_) {
        // Moved out first, so clip_ is already empty if Kill leads back into this animator, while
        // the local pointer keeps the sequence alive until Kill returns.
        auto clip = std::move(clip_);
        clip->Kill();
    }
}

void Animator::CallEvent(const std::string& function) {
    EventCalled.Raise(function);
    for (const auto& component : gameObject().components())
        if (!component->IsDestroying())
            if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(component.get()))
                receiver->OnAnimationEvent(function);
}

void Animator::ClipEnded(std::uint64_t play) {
    // A number from an earlier clip means that another state was entered or the clip was stopped,
    // and its next state must not be entered.
    if (play != play_ || !controller_)
        return;
    clip_.reset();
    const auto* state = controller_->FindState(current_);
    // Without a next state the animator stays in the ended one, and only a transition moves it on.
    // A state naming itself as next loops.
    if (state != nullptr && !state->next.empty())
        if (const auto* next = controller_->FindState(state->next))
            Enter(*next);
}

AnimationTrack Animator::Resolved(const AnimationTrack& track, Transform& node) {
    if (!track.relative)
        return track;
    // The rest pose is taken once per path and then reused, so relative clips do not add up: a
    // move of +2 from 1 ends at 3 however often it plays, not at 5 the second time.
    auto found = restPoses_.find(track.path);
    if (found == restPoses_.end())
        found = restPoses_
                    .emplace(track.path, RestPose{node.localPosition(), QuatToEuler(node.localRotation()),
                                                  node.localScale()})
                    .first;
    const RestPose& rest = found->second;
    AnimationTrack resolved = track;
    // Positions and angles are offsets added to the rest pose, scales are factors: a rest scale of
    // 2 with a value of 1.5 gives 3.
    const auto apply = [&](glm::vec3 value) {
        switch (track.property) {
        case AnimatedProperty::LocalPosition: return rest.position + value;
        case AnimatedProperty::LocalEuler: return rest.euler + value;
        case AnimatedProperty::LocalScale: return rest.scale * value;
        }
        return value;
    };
    resolved.to = apply(track.to);
    if (track.from)
        resolved.from = apply(*track.from);
    return resolved;
}

void Animator::Enter(const AnimatorState& state) {
    StopClip();
    current_ = state.name;
    const std::uint64_t play = play_;
    StateEntered.Raise(current_);
    // The state reference may belong to a set that the listener has just replaced, so it must not
    // be read again once the number has changed.
    if (play != play_)
        return; // a listener moved on already

    TweenEngine* engine = TweenEngine::TryCurrent();
    if (engine == nullptr || !isActiveAndEnabled()) {
        // No clock to play on: the clip's end at once.
        std::vector<const AnimationEvent*> events;
        for (const auto& event : state.clip.events)
            events.push_back(&event);
        // Stable, so events at the same time keep their listed order: times 0.5, 0.2, 0.5 run as
        // 0.2, then the first 0.5, then the second.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto* a, const auto* b) { return a->time < b->time; });
        for (const auto* event : events) {
            CallEvent(event->function);
            if (play != play_)
                return;
        }
        for (const auto& track : state.clip.tracks)
            if (Transform* node = track.path.empty() ? &transform() : transform().Find(track.path)) {
                // Only the end value counts here; start values, eases and times play no part.
                const glm::vec3 to = Resolved(track, *node).to;
                switch (track.property) {
                case AnimatedProperty::LocalPosition: node->SetLocalPosition(to); break;
                case AnimatedProperty::LocalScale: node->SetLocalScale(to); break;
                case AnimatedProperty::LocalEuler: node->SetLocalRotation(EulerToQuat(to)); break;
                }
            }
        // Counts the nesting of Enter through ClipEnded. The first state runs at 0 and its
        // sixteenth follower at 16, where the chain stops and that follower stays current.
        static thread_local int chain = 0;
        if (state.next.empty() || chain >= kMaxInstantChain)
            return;
        ++chain;
        ClipEnded(play);
        --chain;
        return;
    }

    auto sequence = engine->CreateSequence();
    for (const auto& track : state.clip.tracks) {
        Transform* node = track.path.empty() ? &transform() : transform().Find(track.path);
        if (node == nullptr)
            continue; // a missing node is skipped, as a missing curve would be
        if (auto tween = TrackTween(*engine, *node, Resolved(track, *node)))
            sequence->Insert(track.start, tween);
    }
    Ref<Animator> self(this);
    for (const auto& event : state.clip.events)
        sequence->InsertCallback(event.time, [self, play, function = event.function] {
            // The number is tested here because CallEvent makes no test of its own, unlike
            // ClipEnded below.
            if (auto* animator = self.Get(); animator != nullptr && animator->play_ == play)
                animator->CallEvent(function);
        });
    const float length = state.clip.Length();
    // An empty tween over the whole clip holds the sequence open to its full length: with a length
    // of 2 and a single track ending at 0.5, completion must still come at 2.
    if (length > 0.0f)
        sequence->Insert(0.0f, engine->Value(0.0f, 1.0f, length, [](float) {}));
    sequence->SetTarget(*this);
    sequence->OnComplete([self, play] {
        if (auto* animator = self.Get())
            animator->ClipEnded(play);
    });
    clip_ = std::move(sequence);
}

} // namespace Runtime
