#pragma once

#include "game/ui/UIWindow.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Runtime::UI {
class Text;
class Button;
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

// The coins counter at the top.
class TopBarHud final : public Runtime::Cloneable<TopBarHud, UIWindow> {
public:
    void UpdateCurrency(std::int64_t coins);
    Runtime::UI::Text* coinsLabel = nullptr;
};

// What was earned while away, with the button that collects it.
class OfflineEarningsModal final : public Runtime::Cloneable<OfflineEarningsModal, UIWindow> {
public:
    // Shows the modal for earnings above 0.
    void TryShow(std::int64_t value);
    std::int64_t shownValue = 0;
    Runtime::UI::Text* amountLabel = nullptr;
    Runtime::UI::Button* collect = nullptr;
    // Pays the shown value.
    std::function<void(std::int64_t)> collected;
};

// The social-login offer.
class FbLoginModal final : public Runtime::Cloneable<FbLoginModal, UIWindow> {
public:
    void Show(int variant, const std::string& placement, bool fromMenu);
    int variant = 0;
    std::string placement;
};

// "New car!" with the vehicle's name.
class NewCarUnlockedHud final : public Runtime::Cloneable<NewCarUnlockedHud, UIWindow> {
public:
    void TryShow(const std::string& vehicleName);
    Runtime::UI::Text* nameLabel = nullptr;
};

} // namespace Game::UI
