/*
 * Maps each ad unit to its name; a value outside the switch yields "", which IsKnownAdUnit takes
 * as unknown, so a new unit needs its case here.
 */
#include "crosspromo/AdUnit.h"

#include "core/diagnostics/Exceptions.h"
#include "crosspromo/IAd.h"

namespace Velmora::CrossPromo {

const char* AdUnitName(AdUnit unit) {
    switch (unit) {
    case AdUnit::EmbeddedSquare: return "EmbeddedSquare";
    case AdUnit::Banner: return "Banner";
    case AdUnit::Interstitial: return "Interstitial";
    case AdUnit::Rewarded: return "Rewarded";
    }
    return "";
}

bool IsKnownAdUnit(AdUnit unit) {
    return *AdUnitName(unit) != '\0';
}

void IAd::ReportDisposed() {
    Exceptions::Throw(InvalidOperationException(DisposedMessage));
}

} // namespace Velmora::CrossPromo
