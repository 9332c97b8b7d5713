#include "game/ui/MenuWindows.h"

#include "core/Core.h"
#include "game/GameController.h"
#include "game/records/SaveData.h"
#include "game/ui/CurrencyAnimation.h"
#include "game/ui/UIController.h"
#include "game/ui/UiTweens.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

#include <cmath>

namespace Game::UI {

void MenuHud::Show(const std::string& levelText, const std::string& worldText, const std::string& nextWorldText,
                   bool isFirstLaunch) {
    firstLaunch = isFirstLaunch;
    if (levelLabel != nullptr)
        levelLabel->text = levelText;
    if (worldLabel != nullptr)
        worldLabel->text = nextWorldText.empty() ? worldText : worldText + "  >  " + nextWorldText;
    UIWindow::Show();
}

namespace {

void PlayInterfaceSound(const char* key) {
    if (auto* audio = Velmora::Core::Audio(); audio != nullptr && audio->IsInitialized())
        audio->Play(key);
}

} // namespace

void TopBarHud::UpdateCurrency(std::int64_t coins) {
    lastDisplayedValue = coins;
    if (coinsLabel != nullptr)
        coinsLabel->text = std::to_string(coins);
}

void TopBarHud::ClearCoinsSequence() {
    if (auto running = std::move(counterSequence))
        running->Kill();
}

void TopBarHud::OnDestroy() { ClearCoinsSequence(); }

void TopBarHud::UpdateWithAnimation(float delay) {
    const auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    if (game == nullptr || !game->saveData)
        return;
    const std::int64_t target = game->saveData->currencyCount;
    if (target == lastDisplayedValue)
        return;
    const std::int64_t from = lastDisplayedValue;
    lastDisplayedValue = target;
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (auto* icon = coinIcon.Get())
        icon->scale = glm::vec2(1.0f);
    if (engine == nullptr) {
        if (coinsLabel != nullptr)
            coinsLabel->text = std::to_string(target);
        return;
    }
    // The wait, then the count replaces whatever count was running; the icon pulses meanwhile.
    Runtime::Ref<TopBarHud> self(this);
    auto sequence = engine->DelayedCall(delay, [self, from, target] {
        auto* bar = self.Get();
        if (bar == nullptr)
            return;
        bar->ClearCoinsSequence();
        auto* engine = Runtime::TweenEngine::TryCurrent();
        if (engine == nullptr)
            return;
        if (target > from)
            if (auto* particles = bar->coinsParticles.Get())
                particles->Play();
        PlayInterfaceSound("coin_counter2");
        auto count = engine->CreateSequence();
        auto digits = engine->Value(0.0f, 1.0f, 1.0f, [self, from, target](float t) {
            if (auto* live = self.Get(); live != nullptr && live->coinsLabel != nullptr)
                live->coinsLabel->text = std::to_string(
                    from + static_cast<std::int64_t>(std::llround(static_cast<double>(target - from) * t)));
        });
        digits->SetEase(Runtime::Ease::OutCubic);
        count->Append(digits);
        if (auto* icon = bar->coinIcon.Get()) {
            float at = 0.0f;
            for (int pulse = 0; pulse < 6; ++pulse, at += 0.2f) {
                if (auto grow = TweenUiScale(*icon, glm::vec2(1.2f), 0.1f)) {
                    grow->SetEase(Runtime::Ease::InOutCubic);
                    count->Insert(at, grow);
                }
                if (auto shrink = TweenUiScale(*icon, glm::vec2(1.0f), 0.1f)) {
                    shrink->SetEase(Runtime::Ease::InOutCubic);
                    count->Insert(at + 0.1f, shrink);
                }
            }
        }
        count->SetTarget(bar->gameObject());
        bar->counterSequence = count;
    });
    sequence->SetTarget(gameObject());
}

void TopBarHud::PlayCurrencyParticlesAndUpdateCounter(glm::vec3 startPosition, std::int64_t currencyAmount,
                                                      float startScale) {
    PlayInterfaceSound("double_coins_click");
    PlayInterfaceSound("coins_flying");
    const float flight = currencyParticlesController != nullptr
                             ? currencyParticlesController->Play(startPosition, currencyAmount, 0.0f, startScale)
                             : 0.0f;
    UpdateWithAnimation(flight - 0.1f);
}

void NewCarUnlockedHud::TryShow(const std::string& vehicleName) {
    if (nameLabel != nullptr)
        nameLabel->text = vehicleName;
    UIWindow::TryShow();
}

} // namespace Game::UI
