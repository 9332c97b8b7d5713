#pragma once

#include "runtime/objects/Component.h"

#include <optional>
#include <string>

namespace Game {
class GameController;
}

namespace Game::IAP {

// The game's door to the purchase service. Added to the game controller's object once the game
// is ready. This first form has no store: it answers as the store does while it is not ready
// (no price, a buy or a restore ends in the matching message), and never grants anything.
class IAPController final : public Runtime::Cloneable<IAPController> {
public:
    // The store's price text of the product; nothing while the product is not known.
    [[nodiscard]] std::optional<std::string> GetProductPrice(const std::string& productId);
    void BuyProductId(const std::string& productId);
    void RestorePurchases();

private:
    void ShowMessage(const std::string& upperKey, const std::string& lowerKey);
};

} // namespace Game::IAP
