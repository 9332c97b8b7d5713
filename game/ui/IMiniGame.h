#pragma once

#include <cstdint>
#include <functional>

namespace Game::UI {

// A timing game that draws the multiplier a rewarded video pays on top of a reward. The caller
// starts it when it shows the offer and stops it when the player presses the multiplier button:
// the multiplier comes back at once, `onComplete` (when given) once the prize has been presented.
class IMiniGame {
public:
    virtual ~IMiniGame() = default;
    virtual void StartGame(std::int64_t reward) = 0;
    virtual int StopGame(std::function<void()> onComplete) = 0;
};

// Stands in until the revolver exists: it always draws x1 and presents it at once.
class FixedMultiplierGame final : public IMiniGame {
public:
    void StartGame(std::int64_t reward) override { lastReward = reward; }
    int StopGame(std::function<void()> onComplete) override {
        if (onComplete)
            onComplete();
        return 1;
    }
    std::int64_t lastReward = 0;
};

} // namespace Game::UI
