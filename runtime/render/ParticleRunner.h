#pragma once

#include "runtime/objects/Component.h"

#include <vector>

namespace Runtime {

class GameObject;
class ParticleSystem;
class World;

// Moves every playing particle system of its world on by the game frame time, first thing in
// LateUpdate: after the frame's Update moved the emitters, before anything is drawn.
// `CreateParticleRunner` puts one on an object of its own, kept across scene loads; create it before
// other objects so that it comes first in LateUpdate every run.
class ParticleRunner final : public Cloneable<ParticleRunner> {
protected:
    void LateUpdate() override;

private:
    std::vector<ParticleSystem*> systems_; // this frame's, kept for its storage
};

GameObject& CreateParticleRunner(World& world);

} // namespace Runtime
