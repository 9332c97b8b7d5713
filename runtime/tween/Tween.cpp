/*
 * Turns elapsed time into rendered values, for one tween and for sequences of tweens. Advance adds
 * a frame's time and hands it to GoTo, which works out the cycle and the position in it, calls
 * Begin once and then Render; when GoTo reports the end, Finish runs the callbacks. A sequence is
 * itself a tween whose Render calls GoTo on its items, so nested tweens follow its position and
 * not the clock. killed_ is final: once it is set, GoTo, Restart and Complete change nothing.
 */
#include "runtime/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Runtime {

Tween::Tween(float duration) : duration_(std::max(duration, 0.0f)) {}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count becomes -1, the endless mark, and 0 becomes 1, so loops_ is either -1 or
    // at least 1.
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    ease_ = ease;
    overshoot_ = overshoot;
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const Object& target) {
    targetKind_ = TargetKind::Object;
    targetObject_ = Ref<Object>(const_cast<Object*>(&target));
    targetOwner_.reset();
    targetKey_ = target.GetInstanceID();
    return *this;
}

Tween& Tween::SetTarget(std::weak_ptr<const void> owner, std::uint64_t key) {
    targetKind_ = TargetKind::Owner;
    targetObject_ = nullptr;
    targetOwner_ = std::move(owner);
    targetKey_ = key;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    onUpdate_ = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    onKill_ = std::move(callback);
    return *this;
}

bool Tween::TargetAlive() const {
    switch (targetKind_) {
    case TargetKind::None:
        return true;
    case TargetKind::Object: {
        const Object* object = targetObject_.Get();
        // An object already being destroyed counts as gone, even while the reference still
        // resolves.
        return object != nullptr && !object->IsDestroying();
    }
    case TargetKind::Owner:
        return !targetOwner_.expired();
    }
    return true;
}

float Tween::TotalDuration() const {
    if (loops_ < 0)
        return std::numeric_limits<float>::infinity();
    return delay_ + duration_ * static_cast<float>(loops_);
}

float Tween::EasedFraction(float position) const {
    if (duration_ <= 0.0f)
        return 1.0f;
    return EaseValue(ease_, position / duration_, overshoot_);
}

void Tween::Rewind() {
    // With begun_ cleared, the next GoTo past the delay calls Begin again, so start values are
    // taken afresh.
    begun_ = false;
    complete_ = false;
    elapsed_ = 0.0f;
    lastLoop_ = -1;
}

bool Tween::GoTo(float time) {
    if (killed_)
        return true;
    if (!TargetAlive()) {
        // The target is gone: end without a word and without touching it.
        killed_ = true;
        playing_ = false;
        return true;
    }
    elapsed_ = time;
    if (time < delay_) {
        if (!begun_)
            return false;
        time = delay_; // rewound into the delay by a sequence: show the start
    }
    if (!begun_) {
        begun_ = true;
        Begin();
    }
    const float local = time - delay_;
    int loop = 0;
    float position = 0.0f;
    bool finished = false;
    if (duration_ <= 0.0f) {
        loop = std::max(loops_, 1) - 1;
        finished = loops_ >= 0;
    } else if (loops_ >= 0 && local >= duration_ * static_cast<float>(loops_)) {
        loop = loops_ - 1;
        position = duration_;
        finished = true;
    } else {
        // With delay 0.5, duration 2 and 3 loops, time 5 gives local 4.5, so loop 2 and position
        // 0.5. From local 6 on, the branch above holds loop 2 at position 2. The min keeps
        // rounding from pushing the position past the cycle.
        loop = static_cast<int>(std::floor(local / duration_));
        position = std::min(local - duration_ * static_cast<float>(loop), duration_);
    }
    auto render = [&](int cycle, float at) {
        const bool backwards = loopType_ == LoopType::Yoyo && cycle % 2 == 1;
        Render(backwards ? duration_ - at : at, cycle);
    };
    // A frame can step over the end of a cycle; without this a sequence would miss the items and
    // callbacks in its tail. Cycles skipped whole are not shown.
    if (lastLoop_ >= 0 && loop > lastLoop_)
        render(lastLoop_, duration_); // end the cycle that was left on its last value
    render(loop, position);
    lastLoop_ = loop;
    if (onUpdate_ && !killed_)
        onUpdate_();
    return finished || killed_;
}

void Tween::Advance(float dt) {
    if (!playing_ || killed_ || complete_)
        return;
    // GoTo also returns true for a killed tween, which must not run its completion callback.
    if (GoTo(elapsed_ + dt) && !killed_)
        Finish();
}

void Tween::Finish() {
    // The flags are set before the callback, so a Complete or Kill called from it does not finish
    // the tween twice. killed_ is tested afterwards because the callback may have killed the tween
    // itself.
    complete_ = true;
    playing_ = false;
    if (onComplete_)
        onComplete_();
    if (autoKill_ && !nested_ && !killed_) {
        killed_ = true;
        RunKillCallbacks();
    }
}

void Tween::RunKillCallbacks() {
    if (auto callback = std::move(onKill_))
        callback();
}

void Tween::Kill(bool complete) {
    if (killed_)
        return;
    if (complete && !complete_) {
        Complete();
        if (killed_)
            return;
    }
    killed_ = true;
    playing_ = false;
    RunKillCallbacks();
}

void Tween::Restart() {
    if (killed_)
        return;
    Rewind();
    playing_ = true;
}

void Tween::Complete() {
    if (killed_ || complete_)
        return;
    const float cycles =
        loops_ >= 0 ? static_cast<float>(loops_) : static_cast<float>(std::max(lastLoop_, 0) + 1);
    const float end = delay_ + duration_ * cycles;
    if (loops_ < 0) {
        // Endless: show the end of the current cycle and stop there.
        GoTo(end - std::numeric_limits<float>::epsilon() * std::max(end, 1.0f));
        // With delay 1, duration 2 and lastLoop_ 1 the end is 5; stopping just short of it keeps
        // GoTo in cycle 1 instead of opening cycle 2. The exact edge is then rendered here, which
        // is position 0 for a backward cycle.
        const bool backwards = loopType_ == LoopType::Yoyo && lastLoop_ % 2 == 1;
        if (!killed_)
            Render(backwards ? 0.0f : duration_, lastLoop_);
    } else {
        GoTo(end);
    }
    if (!killed_)
        Finish();
}

// --- Sequence ------------------------------------------------------------------------------------

Sequence::Sequence() : Tween(0.0f) {
    SetEase(Ease::Linear);
}

void Sequence::Add(Item item) {
    // Kept in timeline order (insertion order among equal starts), the order they are shown in.
    const auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                                     [](float start, const Item& other) { return start < other.start; });
    items_.insert(at, std::move(item));
}

// Refuses null, the sequence itself, a tween that is already nested, and additions once begun.
// Appending tweens of 1 s and 2 s and then joining one of 0.5 s puts them at 0, 1 and 1, with a
// total of 3.
void Sequence::Place(float start, const std::shared_ptr<Tween>& tween) {
    if (!tween || tween.get() == this || tween->nested_ || begun_)
        return;
    if (tween->loops_ < 0)
        tween->loops_ = 1; // an endless tween would never let the sequence go on
    tween->nested_ = true;
    // The length is read once, here, so a delay or loop count set on the tween later does not
    // change its slot.
    const float length = tween->TotalDuration();
    Add({start, length, tween, {}});
    lastStart_ = start;
    SetDuration(std::max(Duration(), start + length));
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
    Place(Duration(), tween);
    return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
    Place(lastStart_, tween);
    return *this;
}

Sequence& Sequence::Insert(float time, const std::shared_ptr<Tween>& tween) {
    Place(std::max(time, 0.0f), tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!begun_)
        SetDuration(Duration() + std::max(seconds, 0.0f));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(Duration(), std::move(callback));
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (begun_)
        return *this;
    time = std::max(time, 0.0f);
    Add({time, 0.0f, nullptr, std::move(callback)});
    SetDuration(std::max(Duration(), time));
    return *this;
}

void Sequence::Rewind() {
    Tween::Rewind();
    for (auto& item : items_)
        if (item.tween)
            item.tween->Rewind();
    // -1 lies before every item's start, so a callback at time 0 counts as crossed on the first
    // render.
    lastPosition_ = -1.0f;
    // This is the sequence's own lastLoop_; the base class keeps a separate one, which
    // Tween::Rewind resets.
    lastLoop_ = -1;
}

void Sequence::Render(float position, int loop) {
    if (Duration() > 0.0f)
        position = EasedFraction(position) * Duration();
    if (loop != lastLoop_ && lastLoop_ >= 0 && loopType() != LoopType::Yoyo) {
        // A new forward cycle: everything goes back to its start, last items first.
        for (auto item = items_.rbegin(); item != items_.rend(); ++item)
            if (item->tween && item->tween->begun_)
                item->tween->GoTo(0.0f);
        lastPosition_ = -1.0f;
    }
    const bool forward = position >= lastPosition_;
    const float from = lastPosition_;
    lastPosition_ = position;
    lastLoop_ = loop;

    auto show = [&](Item& item) {
        if (item.tween) {
            Tween& tween = *item.tween;
            // Not reached yet: beginning now would take start values before earlier items have
            // changed them.
            if (position < item.start && !tween.begun_)
                return;
            const bool finished = tween.GoTo(std::clamp(position - item.start, 0.0f, item.length));
            // Completion is handled here and not in Finish, so a nested tween is not killed and
            // can be shown again. Clearing complete_ when it is moved back lets its callback run
            // on the next pass.
            if (finished && !tween.complete_ && !tween.killed_) {
                tween.complete_ = true;
                if (tween.onComplete_)
                    tween.onComplete_();
            } else if (!finished) {
                tween.complete_ = false;
            }
            return;
        }
        // One end of the interval is open so that a callback fires once per pass: with start 1, a
        // step from 0.8 to 1 fires it and the next step from 1 does not.
        const bool crossed = forward ? from < item.start && item.start <= position
                                     : position < item.start && item.start <= from;
        if (crossed && item.callback)
            item.callback();
    };
    // Items are shown in timeline direction, so later items win where they overlap.
    if (forward) {
        // A callback may kill the sequence; IsActive then ends the walk.
        for (std::size_t i = 0; i < items_.size() && IsActive(); ++i)
            show(items_[i]);
    } else {
        for (std::size_t i = items_.size(); i-- > 0 && IsActive();)
            show(items_[i]);
    }
}

} // namespace Runtime
