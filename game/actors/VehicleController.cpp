#include "game/actors/VehicleController.h"

#include "runtime/objects/Transform.h"
#include "runtime/time/Time.h"

namespace Game {

void VehicleController::UpdateLookAheadPosition(float offset) { targetPosition = transform().position().z + offset; }

void VehicleController::SetQuality(QualitySetting setting) { quality = static_cast<int>(setting); }

void VehicleController::FixedUpdate() {
    if (targetVelocity <= 0.0f || IsDestroyed())
        return;
    glm::vec3 position = transform().position();
    position.x -= targetVelocity * Runtime::Time::deltaTime();
    transform().SetPosition(position);
}

} // namespace Game
