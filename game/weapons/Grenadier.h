#pragma once

#include "game/weapons/Gunner.h"

namespace Game {

// A gunner that throws: a shot only starts the throw animation, whose "ThrowGrenade" event makes
// the grenade, aimed at the target of the last shot, with the grenadier's own part as the place
// a thrown-back grenade flies to. No magazine is counted.
class Grenadier final : public Runtime::Cloneable<Grenadier, Gunner> {
public:
    Runtime::Ref<Runtime::Transform> lastTarget;

    Grenadier() = default;
    Grenadier(const Grenadier& other) : Cloneable(other) {}

    void RotateBodyToTarget(glm::vec3 target) override;
    void TryShot(std::uint32_t layerMask, Runtime::Transform* target, glm::vec3 targetPosition,
                 glm::vec3 randomOffset) override;
    // The animation event: the grenade leaves the hand. Nothing when the target is gone.
    void ThrowGrenade();

protected:
    void OnAnimationEvent(const std::string& function) override;
};

} // namespace Game
