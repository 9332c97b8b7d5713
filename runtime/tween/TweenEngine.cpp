/*
 * Holds the tweens that run on their own and advances them on each Update, by scaled or unscaled
 * time. Killing and nesting only set flags on a tween; Prune takes it off the list after a pass.
 * Engines are chained through previous_: a new one becomes current, and destroying the current one
 * brings the earlier one back.
 */
#include "runtime/tween/TweenEngine.h"

#include <algorithm>
#include <stdexcept>

namespace Runtime {

namespace {
TweenEngine* current = nullptr;
} // namespace

TweenEngine::TweenEngine() : previous_(current) {
    current = this;
}

TweenEngine::~TweenEngine() {
    if (current == this)
        current = previous_;
}

TweenEngine& TweenEngine::Current() {
    if (current == nullptr)
        throw std::logic_error("no TweenEngine exists");
    return *current;
}

TweenEngine* TweenEngine::TryCurrent() {
    return current;
}

std::shared_ptr<Tweener<float>> TweenEngine::Value(float from, float to, float duration,
                                                   std::function<void(float)> onValue) {
    auto tween = To<float>([from] { return from; },
                           [onValue = std::move(onValue)](const float& value) {
                               if (onValue)
                                   onValue(value);
                           },
                           to, duration);
    return tween;
}

std::shared_ptr<Sequence> TweenEngine::CreateSequence() {
    auto sequence = std::make_shared<Sequence>();
    Add(sequence);
    return sequence;
}

// The callback sits at the end of the interval, so it fires when the timeline reaches `delay`;
// with a delay of 0 that is the first update.
std::shared_ptr<Sequence> TweenEngine::DelayedCall(float delay, std::function<void()> callback) {
    auto sequence = CreateSequence();
    sequence->AppendInterval(delay).AppendCallback(std::move(callback));
    return sequence;
}

void TweenEngine::Add(std::shared_ptr<Tween> tween) {
    // A tween listed twice would advance twice per frame.
    if (tween && !tween->killed_ && std::find(tweens_.begin(), tweens_.end(), tween) == tweens_.end())
        tweens_.push_back(std::move(tween));
}

void TweenEngine::Update(float deltaTime, float unscaledDeltaTime) {
    // By index over the tweens present at the start: callbacks may add tweens (they wait for the
    // next update) or kill any tween (it is skipped and pruned).
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<Tween> tween = tweens_[i];
        if (tween->nested_ || tween->killed_)
            continue;
        tween->Advance(tween->unscaled_ ? unscaledDeltaTime : deltaTime);
    }
    Prune();
}

// A nested tween leaves the list but lives on, since its sequence shares ownership of it.
void TweenEngine::Prune() {
    std::erase_if(tweens_, [](const auto& tween) { return tween->killed_ || tween->nested_; });
}

std::size_t TweenEngine::Kill(const Object& target, bool complete) {
    return Kill(target.GetInstanceID(), complete);
}

std::size_t TweenEngine::Kill(std::uint64_t targetKey, bool complete) {
    // 0 is the key of tweens without a target; without this test, a call with 0 would kill all of
    // them.
    if (targetKey == 0)
        return 0;
    std::size_t killed = 0;
    // The loop runs over a copy because completion and kill callbacks may change tweens_. killed_
    // is tested for each tween, as an earlier callback may have ended it; tweens added meanwhile
    // are left alone.
    const std::vector<std::shared_ptr<Tween>> snapshot = tweens_;
    for (const auto& tween : snapshot) {
        if (tween->killed_ || tween->nested_ || tween->targetKey_ != targetKey)
            continue;
        tween->Kill(complete);
        ++killed;
    }
    Prune();
    return killed;
}

void TweenEngine::KillAll(bool complete) {
    const std::vector<std::shared_ptr<Tween>> snapshot = tweens_;
    for (const auto& tween : snapshot)
        if (!tween->nested_)
            tween->Kill(complete);
    Prune();
}

bool TweenEngine::IsTweening(const Object& target) const {
    const std::uint64_t key = target.GetInstanceID();
    return std::any_of(tweens_.begin(), tweens_.end(), [key](const auto& tween) {
        // Paused and finished tweens do not count here, whereas ActiveCount includes them until
        // they are killed.
        return !tween->killed_ && !tween->nested_ && tween->playing_ && tween->targetKey_ == key;
    });
}

std::size_t TweenEngine::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& tween) {
        return !tween->killed_ && !tween->nested_;
    }));
}

} // namespace Runtime
