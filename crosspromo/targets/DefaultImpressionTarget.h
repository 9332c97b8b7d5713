#pragma once

#include "crosspromo/IImpressionTarget.h"

namespace Velmora::CrossPromo {

// Counts an impression at the creative's own tracking address: up to three GETs, one right after
// the other; declines creatives without one.
class DefaultImpressionTarget final : public IImpressionTarget {
public:
    static constexpr int Attempts = 3;

    [[nodiscard]] int Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    void ExecuteImpression(AdUnit adUnit, DisplayedAdInfo adInfo, TargetResultCallback done) override;
};

} // namespace Velmora::CrossPromo
