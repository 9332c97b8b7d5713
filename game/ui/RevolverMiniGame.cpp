/*
 * Runs a round of the drum: a start spins it in an endless loop, a stop turns the angle it halted
 * at into a sector and its multiplier. The stop returns that multiplier at once, while the drum
 * eases onto the sector and a routine recolours the labels, waits and calls back. Handles for the
 * sound and the prize routine outlive a call, so a start clears them before spinning again.
 */
#include "game/ui/RevolverMiniGame.h"

#include "core/Core.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/UiTweens.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/RectTransform.h"

#include <cmath>

namespace Game::UI {

RevolverMiniGame::~RevolverMiniGame() {
    CancelSoundStart();
    StopSound();
}

void RevolverMiniGame::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    if (!cashText)
        cashText = ChildPart<Velmora::Localization::Label>(root, "CashText");
    if (!revolverTransform)
        revolverTransform = ChildPart<Runtime::UI::RectTransform>(root, "Drum");
    if (multipliers.empty())
        for (int i = 0; i < kSectors; ++i)
            multipliers.push_back(
                ChildPart<Velmora::Localization::Label>(root, "Drum/Multiplier" + std::to_string(i)));
}

float RevolverMiniGame::NormalizedAngle(float degrees) {
    // The remainder keeps the sign of its input: -400 gives -40, which the addition turns into
    // 320. Negative input is normal, as the drum turns towards negative angles.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    // A tiny negative angle comes back as 360 after the addition.
    return angle >= 360.0f ? 0.0f : angle;
}

int RevolverMiniGame::SectorOf(float degrees) {
    const float angle = NormalizedAngle(degrees);
    // Exactly 330 belongs to sector 0, so every angle has a sector and a prize.
    if (angle >= 330.0f || angle < 30.0f)
        return 0;
    // Sector i ends at 30 + 60i: 95 is not below 90 but is below 150, so it gives 2. The last
    // bound is 330, so only a NaN angle gets past the loop.
    for (int i = 1; i < kSectors; ++i)
        if (angle < 30.0f + 60.0f * static_cast<float>(i))
            return i;
    return 0;
}

void RevolverMiniGame::StartGame(std::int64_t reward) {
    Bind();
    CancelSoundStart();
    StopSound();
    // Stopping a prize routine that still waits also drops its callback.
    if (prize_)
        StopRoutine(prize_);
    prize_ = {};
    rotating = true;
    if (auto* label = cashText.Get())
        label->SetTextDirectly(std::to_string(reward));
    if (auto* drum = revolverTransform.Get()) {
        StopUiTweens(*drum);
        // Incremental loops add another -360 per turn instead of jumping back, so the angle keeps
        // falling until the stop normalizes it.
        spin_ = TweenUiRotation(*drum, -360.0f, kTurnSeconds);
        if (spin_)
            spin_->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Incremental);
    }
    for (std::size_t i = 0; i < multipliers.size(); ++i)
        if (auto* label = multipliers[i].Get()) {
            StopUiTweens(label->Element());
            label->Element().colour = {1.0f, 1.0f, 1.0f, 1.0f};
            label->SetTextDirectly("x" + std::to_string(multipliersValues[i % kSectors]));
        }
    if (auto* host = Velmora::Core::BehaviourHost()) {
        const Runtime::Ref<RevolverMiniGame> self(this);
        soundStart_ = host->InvokeAfterRealtime(
            [self] {
                auto* game = self.Get();
                if (game == nullptr)
                    return;
                game->soundStart_ = {};
                if (!game->rotating || game->audioSource)
                    return;
                if (auto* audio = Velmora::Core::Audio())
                    game->audioSource = audio->Play(game->spinSound);
            },
            kSoundDelay);
    }
}

int RevolverMiniGame::StopGame(std::function<void()> onComplete) {
    Bind();
    rotating = false;
    CancelSoundStart();
    StopSound();
    auto* drum = revolverTransform.Get();
    if (drum != nullptr)
        StopUiTweens(*drum);
    spin_.reset();
    // Without a callback this is a plain stop: no prize is presented and the neutral factor 1 is
    // returned.
    if (!onComplete)
        return 1;
    const float angle = drum != nullptr ? NormalizedAngle(drum->rotationZ) : 0.0f;
    const int index = SectorOf(angle);
    if (prize_)
        StopRoutine(prize_);
    prize_ = {};
    // On an inactive object the callback runs right here, before the caller has the returned
    // multiplier.
    if (gameObject().activeInHierarchy())
        prize_ = StartRoutine(PresentPrizeRoutine(index, std::move(onComplete)));
    else
        onComplete();
    if (drum != nullptr) {
        drum->rotationZ = angle;
        // Takes the short way round: at 340 the sector is 0, the turn of -340 becomes 20 and the
        // drum ends at 360.
        float turn = 60.0f * static_cast<float>(index) - angle;
        if (turn > 180.0f)
            turn -= 360.0f;
        else if (turn <= -180.0f)
            turn += 360.0f;
        if (!TweenUiRotation(*drum, turn, 0.3f))
            drum->rotationZ = 60.0f * static_cast<float>(index);
    }
    return multipliersValues[static_cast<std::size_t>(index)];
}

Runtime::Routine RevolverMiniGame::PresentPrizeRoutine(int index, std::function<void()> onComplete) {
    for (std::size_t i = 0; i < multipliers.size(); ++i)
        if (auto* label = multipliers[i].Get())
            (void)TweenUiColour(label->Element(),
                                static_cast<int>(i) == index ? glm::vec4(0.0f, 1.0f, 0.0f, 1.0f) : glm::vec4(0.0f),
                                0.5f);
    co_await Runtime::WaitForSeconds{1.5f};
    // Cleared first, so a callback that starts a new round does not stop the routine it is running
    // in.
    prize_ = {};
    onComplete();
}

void RevolverMiniGame::OnDisable() {
    CancelSoundStart();
    StopSound();
}

void RevolverMiniGame::CancelSoundStart() {
    if (soundStart_)
        if (auto* host = Velmora::Core::BehaviourHost())
            host->CancelInvokeAfter(soundStart_);
    soundStart_ = {};
}

void RevolverMiniGame::StopSound() {
    if (audioSource && audioSource->IsPlaying())
        audioSource->Stop();
    audioSource.reset();
}

} // namespace Game::UI
