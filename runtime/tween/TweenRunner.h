#pragma once

#include "runtime/objects/Component.h"

namespace Runtime {

class GameObject;
class World;

// Advances the current TweenEngine once a frame, in its Update, by the scaled and the unscaled
// frame time. `CreateTweenRunner` puts one on a hidden object kept across scene loads; create it
// before other objects so that their tweens see this frame's time in the same order every run.
class TweenRunner final : public Cloneable<TweenRunner> {
protected:
    void Update() override;
};

GameObject& CreateTweenRunner(World& world);

} // namespace Runtime
