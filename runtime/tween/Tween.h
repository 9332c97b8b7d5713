#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/objects/Object.h"
#include "runtime/objects/Ref.h"
#include "runtime/tween/Ease.h"

namespace Runtime {

class Sequence;
class TweenEngine;

enum class LoopType : int {
    Restart = 0,     // every cycle from the start
    Yoyo = 1,        // every second cycle backwards, with the same ease played in reverse
    Incremental = 2, // every cycle goes on from where the last one ended
};

// One timed change of a value, or a sequence of them. A tween has an optional delay (once, before
// the first cycle), a cycle of `Duration()` seconds and a number of cycles (-1: endless). It runs
// on game time (stops while the time scale is 0) or, with SetUnscaled, on real frame time.
//
// A tween may be tied to a scene object: it is then killed with that object, silently, before it
// would touch it again, and `TweenEngine::Kill(object)` finds it. Setters are main thread only and
// return the tween, so settings chain: `tween->SetEase(Ease::OutCubic).SetLoops(-1, LoopType::Yoyo)`.
class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
    Tween& SetUnscaled(bool unscaled = true);
    // A finished tween is killed at once unless auto-kill is off; it can then be restarted.
    Tween& SetAutoKill(bool autoKill);
    Tween& SetTarget(const Object& target);
    // Ties the tween to something that is not a scene object: it dies when `owner` does.
    Tween& SetTarget(std::weak_ptr<const void> owner, std::uint64_t key);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // With `complete` the tween first jumps to its end and runs its completion callback.
    void Kill(bool complete = false);
    void Pause() { playing_ = false; }
    void Play() { playing_ = !killed_; }
    // Back to the start (start values are taken again) and playing.
    void Restart();
    // Jumps to the end of the last cycle (endless tweens: of the current one).
    void Complete();

    [[nodiscard]] bool IsActive() const { return !killed_; }
    [[nodiscard]] bool IsPlaying() const { return playing_ && !killed_; }
    [[nodiscard]] bool IsComplete() const { return complete_; }
    [[nodiscard]] float Duration() const { return duration_; }
    [[nodiscard]] float Delay() const { return delay_; }
    [[nodiscard]] int Loops() const { return loops_; }
    [[nodiscard]] bool IsUnscaled() const { return unscaled_; }
    // Delay plus every cycle; infinite for endless tweens.
    [[nodiscard]] float TotalDuration() const;
    [[nodiscard]] float Elapsed() const { return elapsed_; }
    [[nodiscard]] std::uint64_t TargetKey() const { return targetKey_; }
    [[nodiscard]] bool TargetAlive() const;

protected:
    explicit Tween(float duration);

    // Shows the tween `position` seconds into a cycle (already reversed for backward cycles) of
    // cycle number `loop`. `Begin` runs once before the first render: take start values there.
    virtual void Begin() {}
    virtual void Render(float position, int loop) = 0;
    [[nodiscard]] float EasedFraction(float position) const;
    [[nodiscard]] LoopType loopType() const { return loopType_; }
    void SetDuration(float duration) { duration_ = duration; }
    // Forgets the progress, so that the next render begins again.
    virtual void Rewind();

private:
    friend class Sequence;
    friend class TweenEngine;

    // Shows the tween `time` seconds after it started (delay included); true once finished.
    bool GoTo(float time);
    void Advance(float dt);
    void Finish();
    void RunKillCallbacks();

    float duration_ = 0.0f;
    float delay_ = 0.0f;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    float overshoot_ = kDefaultOvershoot;
    bool unscaled_ = false;
    bool autoKill_ = true;
    bool playing_ = true;
    bool killed_ = false;
    bool begun_ = false;
    bool complete_ = false;
    bool nested_ = false; // owned by a sequence, which drives it
    float elapsed_ = 0.0f;
    int lastLoop_ = -1;

    std::uint64_t targetKey_ = 0;
    Ref<Object> targetObject_;
    std::weak_ptr<const void> targetOwner_;
    enum class TargetKind : int { None = 0, Object = 1, Owner = 2 } targetKind_ = TargetKind::None;

    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;
    std::function<void()> onKill_;
};

// Linear interpolation that a Tweener needs of its value type.
template <typename T> [[nodiscard]] T TweenLerp(const T& from, const T& to, float fraction) {
    return from + (to - from) * fraction;
}

// Tweens a value of type T through a getter (read once, when the tween begins) and a setter.
template <typename T> class Tweener final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Tweener(Getter getter, Setter setter, T end, float duration)
        : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

    // The end value is an offset from the start value.
    Tweener& SetRelative(bool relative = true) {
        relative_ = relative;
        return *this;
    }
    // Starts from this value instead of the current one.
    Tweener& From(T start) {
        from_ = start;
        hasFrom_ = true;
        return *this;
    }
    [[nodiscard]] const T& StartValue() const { return start_; }
    [[nodiscard]] const T& EndValue() const { return target_; }

protected:
    void Begin() override {
        start_ = hasFrom_ ? from_ : getter_();
        target_ = relative_ ? start_ + end_ : end_;
    }
    void Render(float position, int loop) override {
        T from = start_;
        T to = target_;
        if (loopType() == LoopType::Incremental && loop > 0) {
            const T change = target_ - start_;
            from = start_ + change * static_cast<float>(loop);
            to = from + change;
        }
        setter_(TweenLerp(from, to, EasedFraction(position)));
    }

private:
    Getter getter_;
    Setter setter_;
    T end_;
    T from_{};
    T start_{};
    T target_{};
    bool relative_ = false;
    bool hasFrom_ = false;
};

// Tweens, intervals and callbacks on one timeline. Append puts an item after everything so far,
// Join at the start of the item appended last, Insert at a given time. A nested tween begins (takes
// its start values) when the timeline first reaches it. Nested tweens keep their own ease, delay
// and finite loops (an endless one plays once); the sequence's ease defaults to linear. Items are
// added before the sequence first plays; later additions are ignored.
class Sequence final : public Tween {
public:
    Sequence();

    Sequence& Append(const std::shared_ptr<Tween>& tween);
    Sequence& Join(const std::shared_ptr<Tween>& tween);
    Sequence& Insert(float time, const std::shared_ptr<Tween>& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

protected:
    void Render(float position, int loop) override;
    void Rewind() override;

private:
    struct Item {
        float start = 0.0f;
        float length = 0.0f;
        std::shared_ptr<Tween> tween;   // or
        std::function<void()> callback; // at `start`
    };
    void Place(float start, const std::shared_ptr<Tween>& tween);
    void Add(Item item);

    std::vector<Item> items_;
    float lastStart_ = 0.0f;
    float lastPosition_ = -1.0f;
    int lastLoop_ = -1;
};

} // namespace Runtime
