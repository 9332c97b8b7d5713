#pragma once

#include "core/facade/IBehaviourHostService.h"
#include "core/facade/IAudioService.h"
#include "game/ui/IMiniGame.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"
#include "runtime/tween/Tween.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Runtime::UI {
class RectTransform;
}
namespace Velmora::Localization {
class Label;
}

namespace Game::UI {

// A drum of six multipliers that spins until the player stops it; the multiplier facing the
// pointer wins. Label i faces the pointer when the drum stands at 60 x i degrees. Its parts are
// found by name below it ("CashText", "Drum", "Drum/Multiplier0" to "Drum/Multiplier5"), see `Bind`.
//
// The spin sound starts 2 s of real time after the start, only if the drum still spins then; a
// stop, a new start or the object's deactivation cancel that pending start, so no late timer can
// start a second loop whose handle would be lost.
class RevolverMiniGame final : public Runtime::Cloneable<RevolverMiniGame>, public IMiniGame {
public:
    static constexpr int kSectors = 6;
    static constexpr float kTurnSeconds = 1.4f;
    static constexpr float kSoundDelay = 2.0f;

    Runtime::Ref<Velmora::Localization::Label> cashText;
    Runtime::Ref<Runtime::UI::RectTransform> revolverTransform;
    std::vector<Runtime::Ref<Velmora::Localization::Label>> multipliers;
    std::array<int, kSectors> multipliersValues{3, 2, 4, 2, 6, 5};
    std::string spinSound = "minigame2";
    Velmora::Audio::CoreAudioSourcePtr audioSource;
    bool rotating = false;

    RevolverMiniGame() = default;
    // A copy spins nothing of its original and finds its own parts.
    RevolverMiniGame(const RevolverMiniGame& other)
        : Cloneable(other), multipliersValues(other.multipliersValues), spinSound(other.spinSound) {}
    ~RevolverMiniGame() override;

    void Bind();
    void StartGame(std::int64_t reward) override;
    int StopGame(std::function<void()> onComplete) override;

    // The drum's angle brought into [0, 360).
    [[nodiscard]] static float NormalizedAngle(float degrees);
    // The sector facing the pointer at that angle: sector 0 is [330, 360) and [0, 30), sector k
    // is [60k - 30, 60k + 30).
    [[nodiscard]] static int SectorOf(float degrees);

protected:
    void OnDisable() override;

private:
    Runtime::Routine PresentPrizeRoutine(int index, std::function<void()> onComplete);
    void CancelSoundStart();
    void StopSound();

    std::shared_ptr<Runtime::Tween> spin_;
    Velmora::Engine::InvokeHandle soundStart_;
    Runtime::RoutineHandle prize_;
    bool bound_ = false;
};

} // namespace Game::UI
