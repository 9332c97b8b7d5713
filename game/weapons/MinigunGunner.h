#pragma once

#include "game/weapons/Gunner.h"

namespace Game {

// A spinning-barrel gun: it aims with pitch, shoots along its turning node, and its barrel turns
// once per shot interval (never faster than once per physics step).
class MinigunGunner final : public Runtime::Cloneable<MinigunGunner, Gunner> {
public:
    Runtime::Ref<Runtime::Transform> barrelTransform;
    std::string barrelTransformPath;

    MinigunGunner() = default;
    MinigunGunner(const MinigunGunner& other)
        : Cloneable(other), barrelTransform(other.barrelTransform), barrelTransformPath(other.barrelTransformPath) {}

    void Initialize() override;
    void RotateBodyToTarget(glm::vec3 target) override;
    [[nodiscard]] glm::vec3 GetShotDirection(glm::vec3 from, glm::vec3 target, glm::vec3 offset) override;
    // Degrees per second of the barrel's spin.
    [[nodiscard]] float SpinSpeed() const;

protected:
    void Update() override;
};

} // namespace Game
