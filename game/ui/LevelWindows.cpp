#include "game/ui/LevelWindows.h"

#include "game/records/PlayerConfig.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

namespace Game::UI {

void ShopWindow::Show(const PlayerConfig& /*playerConfig*/) { UIWindow::Show(); }

void VehicleOfferWindow::Show(const PlayerVehicleData& vehicle, bool isFree) {
    vehicleId = vehicle.vehicleId;
    free = isFree;
    if (nameLabel != nullptr)
        nameLabel->text = vehicle.vehicleName;
    UIWindow::Show();
}

} // namespace Game::UI
