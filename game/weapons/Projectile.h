#pragma once

#include "game/records/GameEnums.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Ref.h"
#include "runtime/objects/Transform.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Runtime {
class ParticleSystem;
class Rigidbody;
struct Collision;
} // namespace Runtime

namespace Game {

// Something a gunner launches instead of a hit-scan ray: a grenade or a missile.
class Projectile : public Runtime::Cloneable<Projectile> {
public:
    // The node the heads-up display marks; its own when not set.
    Runtime::Ref<Runtime::Transform> transformForUiTarget;
    // Degrees above the horizon it is thrown at (a cannon raises its barrel by it too).
    float throwAngle = 45.0f;

    Projectile() = default;
    Projectile(const Projectile& other)
        : Cloneable(other), transformForUiTarget(other.transformForUiTarget), throwAngle(other.throwAngle) {}

    virtual void SetData(float damage, glm::vec3 target, CameraType cameraType, EncounterType encounterType);

    // Game time its scene object goes away; negative while none is set.
    [[nodiscard]] double destroyTime() const { return destroyTime_; }

protected:
    void Update() override;

    // Its scene object goes `seconds` of game time from now.
    void DestroyAfter(float seconds);
    // What an explosion of a grenade and a missile does alike: the body stops (kinematic), the
    // model hides, the normal and the water effect play as asked (the water one turned to point up),
    // the sound plays on the projectile, and the object goes 5 seconds later.
    void PlayExplosion(Runtime::Rigidbody* body, Runtime::GameObject* model, Runtime::ParticleSystem* normalEffect,
                       Runtime::ParticleSystem* waterEffect, const std::string& soundKey, bool normal, bool water);

    // What a template leaves unset: the body (its own, else a new one) with a ball of `radius`
    // when there is no collider, the model (child "Model"), the normal and the water explosion
    // (children "Explosion" and "WaterExplosion") and the marked node (child "UiTarget").
    void PrepareExplosive(Runtime::Ref<Runtime::Rigidbody>& body, float radius, Runtime::Ref<Runtime::GameObject>& model,
                          Runtime::Ref<Runtime::ParticleSystem>& normalEffect,
                          Runtime::Ref<Runtime::ParticleSystem>& waterEffect);

    // The physics step tests contacts where the bodies stood before it moved them: a fast body
    // goes through a thin part between two steps, and one that chases a kinematic car meets the
    // car a step further on, so it overlaps the car without a contact. Called each physics step,
    // this sweeps the body's ball (its object's sphere collider, else one of `fallbackRadius`)
    // over the way it went in the last one (while `moving` and the body is dynamic), against the solid colliders its layer touches, not its own body's; the
    // first one in the way comes back as a contact at the point where the ball met it.
    [[nodiscard]] std::optional<Runtime::Collision> SweptContact(Runtime::Rigidbody* body, float fallbackRadius, bool moving);

    // Unset references of templates: the component on the child at `path`.
    template <typename T> [[nodiscard]] T* Child(std::string_view path) const {
        Runtime::Transform* node = transform().Find(path);
        return node != nullptr ? node->gameObject().GetComponent<T>() : nullptr;
    }

private:
    double destroyTime_ = -1.0;
    std::optional<glm::vec3> sweptFrom_;
};

// The unit vector of `v`, or `fallback` when `v` has no length (or is not finite).
[[nodiscard]] glm::vec3 NormalizedOr(glm::vec3 v, glm::vec3 fallback);

} // namespace Game
