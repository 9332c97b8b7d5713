#pragma once

#include "crosspromo/AdUnit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::CrossPromo {

class IAdSignature;
class IAdUnitController;

using AdControllerLookup = std::function<IAdUnitController*(AdUnit)>;
// Called once; null when no signature could be had.
using AdSignatureCallback = std::function<void(std::shared_ptr<IAdSignature>)>;

// Where the waterfalls come from: started with a way to reach each unit's controller, it fills
// them as its lists arrive.
class IWaterfallsSource {
public:
    virtual ~IWaterfallsSource() = default;

    virtual void Initialize(AdControllerLookup getAdController) = 0;
    virtual void Deinitialize() = 0;
    virtual void GetSkAdNetworkSignatureAsync(const std::string& promotedAppId, AdUnit adUnit,
                                              std::uint16_t fidelityType, AdSignatureCallback done) = 0;
};

} // namespace Velmora::CrossPromo
