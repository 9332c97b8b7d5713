#pragma once

#include "game/ui/UIWindow.h"
#include "runtime/objects/Ref.h"
#include "runtime/tween/Tween.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Runtime {
class ParticleSystem;
}
namespace Runtime::UI {
class Text;
class Button;
class RectTransform;
}

// The first forms of the menu's screens: panels with their texts, named by path below "Canvas"
// so tests and bots find them ("Canvas/MenuHud/TapToPlay").
namespace Game::UI {

// "Loading" over the whole screen while the game starts.
class LoadingModal final : public Runtime::Cloneable<LoadingModal, UIWindow> {};

// Level and world of the player, and the tap that starts a level.
class MenuHud final : public Runtime::Cloneable<MenuHud, UIWindow> {
public:
    void Show(const std::string& levelText, const std::string& worldText, const std::string& nextWorldText,
              bool firstLaunch);
    Runtime::UI::Text* levelLabel = nullptr;
    Runtime::UI::Text* worldLabel = nullptr;
    Runtime::UI::Button* tapToPlay = nullptr;
    bool firstLaunch = false;
};

class CurrencyAnimationController;

// The coins counter at the top. A reward's coins fly to its icon, and the count starts as the
// first of them arrives.
class TopBarHud final : public Runtime::Cloneable<TopBarHud, UIWindow> {
public:
    void UpdateCurrency(std::int64_t coins);
    // Counts up (or down) to the saved coins after `delay` seconds.
    void UpdateWithAnimation(float delay);
    void PlayCurrencyParticlesAndUpdateCounter(glm::vec3 startPosition, std::int64_t currencyAmount,
                                               float startScale);
    void ClearCoinsSequence();
    void OnDestroy() override;

    Runtime::UI::Text* coinsLabel = nullptr;
    Runtime::Ref<Runtime::UI::RectTransform> coinIcon;
    Runtime::Ref<Runtime::ParticleSystem> coinsParticles;
    CurrencyAnimationController* currencyParticlesController = nullptr;
    std::int64_t lastDisplayedValue = 0;
    std::shared_ptr<Runtime::Sequence> counterSequence;
};

// "New car!" with the vehicle's name.
class NewCarUnlockedHud final : public Runtime::Cloneable<NewCarUnlockedHud, UIWindow> {
public:
    void TryShow(const std::string& vehicleName);
    Runtime::UI::Text* nameLabel = nullptr;
};

} // namespace Game::UI
