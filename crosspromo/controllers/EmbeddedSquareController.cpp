#include "crosspromo/controllers/EmbeddedSquareController.h"

namespace Velmora::CrossPromo {

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string&) {
    // Squares are played by the menu's player, which is not built yet.
    return nullptr;
}

} // namespace Velmora::CrossPromo
