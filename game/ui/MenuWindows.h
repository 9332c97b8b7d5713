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

// "New car!" with the vehicle's name.
class NewCarUnlockedHud final : public Runtime::Cloneable<NewCarUnlockedHud, UIWindow> {
public:
    void TryShow(const std::string& vehicleName);
    Runtime::UI::Text* nameLabel = nullptr;
};

} // namespace Game::UI
