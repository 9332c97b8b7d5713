#pragma once

#include "game/ui/IMiniGame.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"
#include "runtime/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Runtime::UI {
class RectTransform;
}
namespace Velmora::Localization {
class Label;
}

namespace Game::UI {

// A needle that swings over five multiplier zones, lingering near its ends and sweeping fastest
// through the narrow x6 end; where it stops decides the multiplier. Its parts are found by name
// below it ("CashText", "Pointer", "Multipliers/X2" to "Multipliers/X6"), see `Bind`.
class PointerMiniGame final : public Runtime::Cloneable<PointerMiniGame>, public IMiniGame {
public:
    static constexpr float pointerMaxSwing = 130.0f;
    static constexpr float threshold6 = -104.0f;
    static constexpr float threshold5 = -76.0f;
    static constexpr float threshold4 = -36.0f;
    static constexpr float threshold3 = 38.0f;
    static constexpr float kSwingSeconds = 0.4f;

    Runtime::Ref<Runtime::UI::RectTransform> pointerTransform;
    // x2, x3, x4, x5, x6: label i belongs to multiplier i + 2.
    std::vector<Runtime::Ref<Velmora::Localization::Label>> multipliers;
    Runtime::Ref<Velmora::Localization::Label> cashText;
    std::shared_ptr<Runtime::Tween> swingingSequence;

    PointerMiniGame() = default;
    // A copy swings nothing of its original and finds its own parts.
    PointerMiniGame(const PointerMiniGame& other) : Cloneable(other) {}

    void Bind();
    void StartGame(std::int64_t reward) override;
    int StopGame(std::function<void()> onComplete) override;

    // The multiplier of a needle angle, read in (-180, 180].
    [[nodiscard]] static int MultiplierAt(float degrees);

private:
    Runtime::Routine PresentPrizeRoutine(int multiplier, std::function<void()> onComplete);

    Runtime::RoutineHandle prize_;
    bool bound_ = false;
};

} // namespace Game::UI
