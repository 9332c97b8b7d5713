#pragma once

#include "crosspromo/AdUnit.h"
#include "crosspromo/DisplayedAdInfo.h"

#include <functional>

namespace Velmora::CrossPromo {

// Called once, with true when the target handled the event.
using TargetResultCallback = std::function<void(bool handled)>;

// One link of the impression chain; the chain asks targets by priority, highest first.
class IImpressionTarget {
public:
    virtual ~IImpressionTarget() = default;

    [[nodiscard]] virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void ExecuteImpression(AdUnit adUnit, DisplayedAdInfo adInfo, TargetResultCallback done) = 0;
};

} // namespace Velmora::CrossPromo
