#pragma once

#include "crosspromo/IImpressionTarget.h"

namespace Velmora::CrossPromo {

// One link of the click chain; the chain asks targets by priority, highest first.
class IClickTarget {
public:
    virtual ~IClickTarget() = default;

    [[nodiscard]] virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void ExecuteClick(AdUnit adUnit, DisplayedAdInfo adInfo, TargetResultCallback done) = 0;
};

} // namespace Velmora::CrossPromo
