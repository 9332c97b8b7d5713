#pragma once

namespace Game {

class ActorController;
class GameInput;

// What actors and the level flow ask of the in-level heads-up display. The display itself
// implements it; code that may run before one exists checks for null.
class IGameplayHud {
public:
    virtual ~IGameplayHud() = default;
    // The aim input the player's actor listens to; null before the display exists.
    [[nodiscard]] virtual GameInput* Input() = 0;
    virtual void UpdatePlayerMaxArmor(int playerMaxArmor) = 0;
    virtual void ShowArmorBar() = 0;
    virtual void UpdateHp(float currentHp, float currentArmor, bool forOpponent, bool instant) = 0;
};

} // namespace Game
