#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Game {

// The one writer of `Runtime::Time`'s scale and fixed step in game code. Freezes (the pause window,
// tutorials, the mid-level interstitial) are holds that nest: while any lives, game time stops.
// Slow motion is a factor under them, so a hold released in the middle of a ramp gives back the
// ramp's current value, never a stale copy. The fixed step follows the scale so physics keeps its
// proportion to game time, and stays at its last positive value while time stands still.
class TimeScaleArbiter {
public:
    // Releases its freeze when destroyed or on `Release()`; moving hands the freeze on. A hold must
    // not outlive its arbiter (the global one lives for the run).
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { Release(); }

        void Release();
        [[nodiscard]] bool active() const { return arbiter_ != nullptr; }

    private:
        friend class TimeScaleArbiter;
        Hold(TimeScaleArbiter* arbiter, std::size_t id) : arbiter_(arbiter), id_(id) {}
        TimeScaleArbiter* arbiter_ = nullptr;
        std::size_t id_ = 0;
    };

    // `fixedStepAtScaleOne` <= 0 or not finite takes the runtime's current fixed step.
    explicit TimeScaleArbiter(float fixedStepAtScaleOne = 0.0f);
    TimeScaleArbiter(const TimeScaleArbiter&) = delete;
    TimeScaleArbiter& operator=(const TimeScaleArbiter&) = delete;

    // The game's arbiter (made on first use from the runtime's fixed step at that moment).
    [[nodiscard]] static TimeScaleArbiter& Global();
    // The state of a fresh run (tests): no holds (living ones release nothing), no slow motion,
    // the runtime's current fixed step as the step at scale 1.
    static void ResetGlobal();

    [[nodiscard]] Hold Freeze(std::string owner);
    [[nodiscard]] bool isFrozen() const { return !holds_.empty(); }
    // Who holds game time, oldest first (for logs and tests).
    [[nodiscard]] std::vector<std::string> holders() const;

    // Slow motion's factor (clamped to 0..1; not finite: ignored with an error line).
    void SetSlowMotion(float factor);
    void ClearSlowMotion() { SetSlowMotion(1.0f); }
    [[nodiscard]] float slowMotion() const { return slowMotion_; }

    // What the runtime's scale is: 0 while frozen, else the slow-motion factor.
    [[nodiscard]] float scale() const { return isFrozen() ? 0.0f : slowMotion_; }
    [[nodiscard]] float fixedStepAtScaleOne() const { return fixedStepAtScaleOne_; }

private:
    struct Entry {
        std::size_t id;
        std::string owner;
    };
    void Release(std::size_t id);
    void Apply();
    void Reset(float fixedStepAtScaleOne);

    float fixedStepAtScaleOne_;
    float slowMotion_ = 1.0f;
    std::size_t nextId_ = 1;
    std::vector<Entry> holds_;
};

} // namespace Game
