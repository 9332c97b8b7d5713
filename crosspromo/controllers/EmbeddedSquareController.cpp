/*
 * Builds a new square on each lookup from the placement's next ready creative, or returns null
 * when there is none.
 */
#include "crosspromo/controllers/EmbeddedSquareController.h"

#include "crosspromo/CrossPromoService.h"
#include "crosspromo/ads/EmbeddedSquare.h"
#include "crosspromo/data/AdData.h"

namespace Velmora::CrossPromo {

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
    // Host content is not required, because a square plays its video without the web-view host
    // page.
    const auto creative = NextReady(placement, false, true);
    if (!creative)
        return nullptr;
    auto square = std::make_shared<EmbeddedSquare>(creative->LocalContentAssetUrl(), true, InfoOf(*creative, placement),
                                                   service_.weak_from_this());
    square->AutoExecuteImpression = true;
    square->AutoDisplayNextCreation = true;
    square->LoopCreationInManualMode = true;
    return square;
}

} // namespace Velmora::CrossPromo
