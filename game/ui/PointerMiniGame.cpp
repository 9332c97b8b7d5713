/*
 * Runs a timing game in which a needle swings back and forth and the angle at which it is stopped
 * picks a reward multiplier from 2 to 6. `StartGame` shows the reward, resets the labels and
 * starts an endless swing; `StopGame` freezes the needle, turns its angle into a multiplier and
 * has a routine animate the labels before the caller's callback runs. Both bind the parts first,
 * so no separate set-up call is needed. The multiplier is returned at once, while the callback
 * normally comes later.
 */
#include "game/ui/PointerMiniGame.h"

#include "game/ui/UiGeometry.h"
#include "game/ui/UiTweens.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/RectTransform.h"

#include <cmath>
#include <string>

namespace Game::UI {

void PointerMiniGame::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    if (!pointerTransform)
        pointerTransform = ChildPart<Runtime::UI::RectTransform>(root, "Pointer");
    if (!cashText)
        cashText = ChildPart<Velmora::Localization::Label>(root, "CashText");
    if (multipliers.empty())
        for (int multiplier = 2; multiplier <= 6; ++multiplier)
            multipliers.push_back(
                ChildPart<Velmora::Localization::Label>(root, "Multipliers/X" + std::to_string(multiplier)));
    // Labels are written by index, so slot 0 reads "x2" and slot 4 reads "x6"; an empty slot is
    // skipped without shifting the others.
    for (std::size_t i = 0; i < multipliers.size(); ++i)
        if (auto* label = multipliers[i].Get())
            label->SetTextDirectly("x" + std::to_string(i + 2));
}

int PointerMiniGame::MultiplierAt(float degrees) {
    // The angle is folded first because the needle may be stored as 230 rather than -130. 230
    // exceeds 180, becomes -130, lies below -104 and gives 6; 0 passes down to the test against 38
    // and gives 3. The limits are exclusive, so exactly -104 gives 5.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f)
        angle += 360.0f;
    if (angle > 180.0f)
        angle -= 360.0f;
    if (angle < threshold6)
        return 6;
    if (angle < threshold5)
        return 5;
    if (angle < threshold4)
        return 4;
    if (angle < threshold3)
        return 3;
    return 2;
}

void PointerMiniGame::StartGame(std::int64_t reward) {
    Bind();
    if (prize_)
        StopRoutine(prize_);
    prize_ = {};
    if (auto* label = cashText.Get())
        label->SetTextDirectly(std::to_string(reward));
    for (auto& multiplier : multipliers)
        if (auto* label = multiplier.Get()) {
            // A prize animation from the round before may still be scaling this label and would
            // overwrite the reset below.
            StopUiTweens(label->rectTransform());
            label->rectTransform().scale = glm::vec2(1.0f);
        }
    auto* needle = pointerTransform.Get();
    if (needle == nullptr)
        return;
    StopUiTweens(*needle);
    if (swingingSequence)
        swingingSequence->Kill();
    needle->rotationZ = pointerMaxSwing;
    // The full 260 degrees each way, not the short way round.
    auto swing = TweenUiRotation(*needle, -pointerMaxSwing, kSwingSeconds);
    if (swing)
        swing->SetRelative(false).SetEase(Runtime::Ease::InCubic).SetLoops(-1, Runtime::LoopType::Yoyo);
    swingingSequence = swing;
}

int PointerMiniGame::StopGame(std::function<void()> onComplete) {
    Bind();
    auto* needle = pointerTransform.Get();
    if (needle != nullptr)
        StopUiTweens(*needle);
    if (swingingSequence)
        swingingSequence->Kill();
    swingingSequence.reset();
    // Without a callback the call only halts the swing: no prize is presented and the neutral
    // factor 1 comes back.
    if (!onComplete)
        return 1;
    const int multiplier = MultiplierAt(needle != nullptr ? needle->rotationZ : 0.0f);
    if (prize_)
        StopRoutine(prize_);
    prize_ = {};
    // An inactive object gets no routine, so the callback then runs inside this call, before the
    // caller has the return value.
    if (gameObject().activeInHierarchy())
        prize_ = StartRoutine(PresentPrizeRoutine(multiplier, std::move(onComplete)));
    else
        onComplete();
    return multiplier;
}

Runtime::Routine PointerMiniGame::PresentPrizeRoutine(int multiplier, std::function<void()> onComplete) {
    // For a multiplier of 4, the label at index 2 shrinks to 0.8 and the others vanish.
    for (std::size_t i = 0; i < multipliers.size(); ++i)
        if (auto* label = multipliers[i].Get())
            (void)TweenUiScale(label->rectTransform(), glm::vec2(static_cast<int>(i) + 2 == multiplier ? 0.8f : 0.0f), 0.5f);
    co_await Runtime::WaitForSeconds{1.0f};
    for (auto& entry : multipliers)
        if (auto* label = entry.Get())
            (void)TweenUiScale(label->rectTransform(), glm::vec2(0.55f), 0.7f);
    co_await Runtime::WaitForSeconds{0.7f};
    // The handle is cleared before the callback, so a new round started from there does not try to
    // stop the routine it is running in.
    prize_ = {};
    onComplete();
}

} // namespace Game::UI
