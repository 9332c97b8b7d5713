#pragma once

#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

namespace Runtime {
class GameObject;
class ParticleSystem;
class Transform;
} // namespace Runtime

namespace Game {

// A bullet hole on what a shot hit (or a splash on water) for `lifeTime` seconds of game time,
// then handed back to its pool. It rides on the hit node; when that node is destroyed the hole
// goes with it and leaves its pool.
class Hole final : public Runtime::Cloneable<Hole> {
public:
    float lifeTime = 1.0f;
    Runtime::Ref<Runtime::ParticleSystem> waterShootParticle;
    Runtime::Ref<Runtime::GameObject> holeObject;
    double spawnTime = 0.0;

    // Raised when its time is up, and when it is destroyed with the node it sat on.
    Runtime::Event<Hole&> destroyed;

    Hole() = default;
    Hole(const Hole& other)
        : Cloneable(other), lifeTime(other.lifeTime), waterShootParticle(other.waterShootParticle),
          holeObject(other.holeObject) {}

    void SetHole(Runtime::Transform* parent, glm::vec3 position, glm::vec3 normal, bool water);

protected:
    // Unset references take the child "Decal" and the first particle system below.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Game
