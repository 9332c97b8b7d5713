#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/tween/Tween.h"

namespace Runtime {

// Runs tweens from the frame clock: `Update` once a frame with the scaled and the unscaled frame
// time. A tween created during an update first runs at the next one. The newest live engine is
// the current one, which the shortcut functions (TransformTweens.h) use. Main thread only.
class TweenEngine {
public:
    TweenEngine();
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    [[nodiscard]] static TweenEngine& Current();
    [[nodiscard]] static TweenEngine* TryCurrent();

    template <typename T>
    std::shared_ptr<Tweener<T>> To(typename Tweener<T>::Getter getter, typename Tweener<T>::Setter setter,
                                   T end, float duration) {
        auto tween = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), end, duration);
        Add(tween);
        return tween;
    }
    // A value from `from` to `to`, handed to `onValue` on every update.
    std::shared_ptr<Tweener<float>> Value(float from, float to, float duration,
                                          std::function<void(float)> onValue);
    std::shared_ptr<Sequence> CreateSequence();
    // Runs `callback` once after `delay` seconds.
    std::shared_ptr<Sequence> DelayedCall(float delay, std::function<void()> callback);
    void Add(std::shared_ptr<Tween> tween);

    void Update(float deltaTime, float unscaledDeltaTime);

    // Kills the running tweens (not those inside sequences) tied to the target; returns how many.
    std::size_t Kill(const Object& target, bool complete = false);
    std::size_t Kill(std::uint64_t targetKey, bool complete = false);
    void KillAll(bool complete = false);
    [[nodiscard]] bool IsTweening(const Object& target) const;
    [[nodiscard]] std::size_t ActiveCount() const;

private:
    void Prune();

    std::vector<std::shared_ptr<Tween>> tweens_;
    TweenEngine* previous_;
};

} // namespace Runtime
