#pragma once

#include "crosspromo/AdFilterArgs.h"

namespace Velmora::CrossPromo {

// Keeps ads off the screen, such as those of apps already on the device.
class IAdFilter {
public:
    virtual ~IAdFilter() = default;

    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    // True when the ad may be shown.
    [[nodiscard]] virtual bool CanShowAd(const AdFilterArgs& args) = 0;
};

} // namespace Velmora::CrossPromo
