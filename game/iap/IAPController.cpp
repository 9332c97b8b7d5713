#include "game/iap/IAPController.h"

#include "core/logging/Log.h"
#include "game/GameController.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "runtime/objects/GameObject.h"

namespace Game::IAP {

std::optional<std::string> IAPController::GetProductPrice(const std::string& /*productId*/) {
    Velmora::Log::Info("get product price");
    return std::nullopt;
}

void IAPController::BuyProductId(const std::string& productId) {
    Velmora::Log::Info("The store is not ready; '" + productId + "' cannot be bought now.");
    ShowMessage("googlePlayAlert", "itemPurchaseFailed");
}

void IAPController::RestorePurchases() {
    Velmora::Log::Info("restore purchases");
    ShowMessage("restore", "NoInternetPopupText");
}

void IAPController::ShowMessage(const std::string& upperKey, const std::string& lowerKey) {
    auto* game = gameObject().GetComponent<GameController>();
    if (game != nullptr && game->uiController != nullptr && game->uiController->messageModal != nullptr)
        game->uiController->messageModal->Show(upperKey, lowerKey);
}

} // namespace Game::IAP
