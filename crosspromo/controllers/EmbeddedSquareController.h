#pragma once

#include "crosspromo/controllers/AdUnitControllerBase.h"

namespace Velmora::CrossPromo {

// Squares need only their video; they are not registered (the game draws them itself).
class EmbeddedSquareController final : public AdUnitControllerBase {
public:
    using AdUnitControllerBase::AdUnitControllerBase;

    [[nodiscard]] AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
    [[nodiscard]] std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

} // namespace Velmora::CrossPromo
