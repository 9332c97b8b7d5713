#pragma once

#include "game/ui/UIWindow.h"

#include <cstdint>
#include <string>

namespace Runtime::UI {
class Button;
class Text;
}

namespace Game {
class PlayerConfig;
struct PlayerVehicleData;
}

// First forms of the windows a level stops at, named by path below "Canvas" for tests and bots
// ("Canvas/ShopWindow/Leave"): each has the buttons that hand the player's answer back to the
// game controller, and says what it offers in text. The full windows replace their insides.
namespace Game::UI {

// The shop: "Leave" goes on with the level.
class ShopWindow final : public Runtime::Cloneable<ShopWindow, UIWindow> {
public:
    void Show(const PlayerConfig& playerConfig);
    Runtime::UI::Button* leave = nullptr;
};

// A vehicle offered with a yes and a no: what the steal and bonus-level stops share.
class VehicleOfferWindow : public Runtime::Cloneable<VehicleOfferWindow, UIWindow> {
public:
    void Show(const PlayerVehicleData& vehicle, bool free);
    std::string vehicleId;
    bool free = false;
    Runtime::UI::Text* nameLabel = nullptr;
    Runtime::UI::Button* accept = nullptr;
    Runtime::UI::Button* decline = nullptr;
};

// A vehicle to take over mid-level: "Take" or "No thanks".
class StealCarWindow final : public Runtime::Cloneable<StealCarWindow, VehicleOfferWindow> {};

// A bonus level with a vehicle of its own: "Play" or "No thanks".
class BonusLevelWindow final : public Runtime::Cloneable<BonusLevelWindow, VehicleOfferWindow> {};

} // namespace Game::UI
