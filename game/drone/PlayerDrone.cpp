#include "game/drone/PlayerDrone.h"

namespace Game {

void PlayerDrone::OnVehicleDestroyed(VehicleController& /*vehicle*/) {}

void PlayerDrone::OnPartDestroyed(VehicleController& /*vehicle*/, DestroyablePart& /*part*/) {}

void PlayerDrone::HandleTriggerContact(Runtime::Collider& /*collider*/) {}

void PlayerDrone::Activate(Runtime::Transform* /*follow*/) {}

void PlayerDrone::SetStats(float /*rateOfFireModifier*/, float /*damageModifier*/,
                           const std::vector<WeaponData>& /*weaponsData*/) {}

void PlayerDrone::DestroyDrone() {}

void PlayerDrone::SetCameraType(CameraType /*cameraType*/, int /*cameraVariant*/) {}

void PlayerDrone::SetEnemyVehiclesList(const std::vector<VehicleController*>& /*enemies*/) {}

} // namespace Game
