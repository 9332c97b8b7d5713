#pragma once

#include "crosspromo/WaterfallEntry.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::CrossPromo {

class IAd;

// The ads of one unit: a queue per placement, filled by the waterfall source.
class IAdUnitController {
public:
    virtual ~IAdUnitController() = default;

    // False until the first waterfall arrived.
    [[nodiscard]] virtual bool IsAvailable() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    // A new ad object for the placement's next ready creative, or null.
    [[nodiscard]] virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
    virtual void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) = 0;
    [[nodiscard]] virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
    virtual void AdvanceQueue(const std::string& placement) = 0;
};

} // namespace Velmora::CrossPromo
